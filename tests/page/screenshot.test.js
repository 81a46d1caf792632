'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { repoRoot } = require('./harness');
const { screenshotSourcesDigest } = require('./screenshot-sources');

test("the README's picture of the page was taken from today's page and example", () => {
  const stored = fs.readFileSync(path.join(repoRoot, 'docs', 'images', 'shop-page.sha256'), 'utf8').trim();
  assert.equal(stored, screenshotSourcesDigest(),
    'the page or examples/shop changed since docs/images/shop-page.png was taken: run scripts/page-screenshot.sh');
});
