'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { fixtureDir, writeReport, launchBrowser, openPage } = require('./harness');

let browser;
let reviewPage;
before(async () => {
  reviewPage = writeReport('review', path.join(fixtureDir, 'javascript-modules'));
  browser = await launchBrowser();
});
after(() => browser?.close());

test('a written report page opens in chromium with its snapshot embedded', async () => {
  const page = await openPage(browser, reviewPage);
  assert.equal(await page.title(), 'quorvix report');
  const embedded = await page.evaluate(() => ({
    baseline: document.getElementById('qx-baseline').textContent,
    nodes: JSON.parse(document.getElementById('qx-current').textContent).graphs.files.nodes.length,
  }));
  assert.equal(embedded.baseline, 'null');
  assert.ok(embedded.nodes > 0);
  assert.deepEqual(page.errors, []);
});
