'use strict';
// Writes docs/images/shop-page.png, the README's picture of the report page for examples/shop,
// with the page tests' browser, and records which page sources and example files it shows in
// docs/images/shop-page.sha256 (tests/page/screenshot.test.js fails once they change).
// Run through scripts/page-screenshot.sh, which builds the program first.
const fs = require('node:fs');
const path = require('node:path');
const { repoRoot, writeReport, launchBrowser, openFramed } = require('../tests/page/harness');
const { screenshotSourcesDigest } = require('../tests/page/screenshot-sources');

const imageDir = path.join(repoRoot, 'docs', 'images');

async function main() {
  // Fixed git facts, so the picture changes only when the page or the example does.
  const page = writeReport('shop', path.join(repoRoot, 'examples', 'shop'),
    { branch: 'main', commit: '4f1c2a9e7b3d' });
  const browser = await launchBrowser();
  try {
    const view = await openFramed(browser, page, { viewport: { width: 1280, height: 800 } });
    if (view.errors.length) throw new Error(`the page reported errors: ${view.errors.join('; ')}`);
    await view.screenshot({ path: path.join(imageDir, 'shop-page.png') });
  } finally {
    await browser.close();
  }
  fs.writeFileSync(path.join(imageDir, 'shop-page.sha256'), `${screenshotSourcesDigest()}\n`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
