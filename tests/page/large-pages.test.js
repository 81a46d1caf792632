'use strict';
// Pages of large trees and selections in chromium: the work behind each answer must not grow
// faster than the tree, and the table and map must show the same as on a small page.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { writeReport, launchBrowser, openFramed } = require('./harness');
const { writeSnapshot, syntheticTree } = require('./synthetic');

let browser;
const pages = {};

before(async () => {
  pages.small = writeReport('small', writeSnapshot('small', syntheticTree(40)));
  browser = await launchBrowser();
});
after(() => browser?.close());

// A bound far above the few milliseconds the answer takes, and far below the minutes that work
// growing with the square of the selection would take.
function withinSeconds(seconds, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer within ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

test('the Prompt Generator writes a selection of 10,000 ids into the address in one piece', async () => {
  const page = await openFramed(browser, pages.small);
  const ids = await page.evaluate(() => {
    const list = Array.from({ length: 10000 }, (_, i) => `{target}/m${i} & n.js`);
    _ntSelected.files = new Set(list);
    return list;
  });
  const address = await withinSeconds(20, (async () => {
    await page.click('#nav-prompt-btn');
    await page.fill('.exp-rec-count', '7');
    return page.evaluate(() => location.search);
  })());
  const params = new URLSearchParams(address);
  assert.deepEqual(params.getAll('epsel'), ids);
  assert.deepEqual([...params.keys()].slice(0, 4), ['ep', 'epsrc', 'epn', 'epsort']);
  assert.equal(params.get('epn'), '7');
  assert.equal(params.get('epsrc'), 'rec');
  assert.deepEqual(page.errors, []);
});
