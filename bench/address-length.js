'use strict';
// What a long page address costs Chromium, to choose the length past which the Prompt Generator
// keeps a selection in the history entry instead of the address. A report page of 600 files
// (past the large-graph limit, so it starts its layout worker as a page of thousands does) is
// reloaded with the generator open on a selection that makes an address of each length: once
// with the selection in the address, once with the same selection in the history entry and only
// its size in the address. Each reload is timed from its start to the second animation frame
// after the generator is shown again, with the longest task of the page's thread until then.
// A chromium no driver has set up is used (bare-chromium.js). Each round measures every case in
// turn, so a change in the machine's load falls on all of them; medians of the rounds are given,
// and only figures of one run compare.
//
//   cmake --build build --target quorvix && node bench/address-length.js [rounds] [lengths in KiB…]
//
// Pages are written by the built binary (QUORVIX_BIN, else build/cli/quorvix).
const { pathToFileURL } = require('node:url');
const { writeReport } = require('../tests/page/harness');
const { writeSnapshot, syntheticTree } = require('../tests/page/synthetic');
const { launchBare, inNewTab, evaluate } = require('./bare-chromium');

const [rounds = 3, ...kib] = process.argv.slice(2).map(Number);
const lengths = (kib.length ? kib : [16, 64, 256, 1024, 2000]).map((k) => k * 1024);
// Ids of this length, so that the selection's size in ids stays small and the address's length
// is what differs.
const ID_LENGTH = 1000;

// Put in before any script of the page: `window.__shown` gives the time of the second animation
// frame after the generator is shown and the longest task until then.
const SHOWN = `window.__tasks = [];
new PerformanceObserver((list) => window.__tasks.push(...list.getEntries().map((e) => e.duration)))
  .observe({ type: 'longtask', buffered: true });
window.__shown = new Promise((resolve) => {
  const shown = () => document.getElementById('export-popup-overlay')?.style.display === 'flex';
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const at = performance.now();
      setTimeout(() => resolve({ at, longest: Math.max(0, ...window.__tasks) }));
    }));
  });
  observer.observe(document, { subtree: true, attributes: true, attributeFilter: ['style'] });
});`;

// The generator's part of the address for a selection that makes the page's address about
// `length` characters long, and for the same selection held in the history entry.
const PLACE_SELECTION = (length, inEntry) => `(() => {
  const head = 'ep=files&epsrc=sel';
  const room = ${length} - location.href.length - head.length - 2;
  const ids = [];
  for (let used = 0; used < room; ) {
    const id = '{target}/src/' + String(ids.length).padStart(6, '0') + '/' + 'x'.repeat(${ID_LENGTH});
    used += 'epsel='.length + encodeURIComponent(id).length + 1;
    ids.push(id);
  }
  const selection = new URLSearchParams(ids.map((id) => ['epsel', id])).toString();
  if (${inEntry}) history.replaceState({ level: 'files', node: null, epsel: ids }, '', '?' + head + '&epselcount=' + ids.length);
  else history.replaceState({ level: 'files', node: null }, '', '?' + head + '&' + selection);
  return location.href.length + (${inEntry} ? selection.length + 1 : 0);
})()`;

// The page reloaded with the selection placed; its figures once its document has replaced the
// one before, and the address's length with the selection in it.
async function reloaded(send, file, length, inEntry) {
  await send('Page.enable');
  await send('Page.addScriptToEvaluateOnNewDocument', { source: SHOWN });
  await send('Page.navigate', { url: pathToFileURL(file).href });
  // The page's start-up has written its own history state.
  while (!(await evaluate(send, 'Boolean(history.state && history.state.level)').catch(() => false))) await pause();
  const address = await evaluate(send, PLACE_SELECTION(length, inEntry));
  await evaluate(send, 'window.__before = true');
  await send('Page.reload');
  for (;;) {
    const shown = await evaluate(send, 'window.__before ? null : window.__shown').catch(() => null);
    if (shown) return { ...shown, address };
    await pause();
  }
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const page = writeReport('address', writeSnapshot('address', syntheticTree(600)));
  const cases = lengths.map((length) => ({ length, address: 0, rows: { address: [], entry: [] } }));
  const browser = launchBare();
  try {
    for (let round = 0; round < rounds; round++) {
      for (const row of cases) {
        for (const inEntry of [false, true]) {
          const { at, longest, address } = await inNewTab(browser, (send) => reloaded(send, page, row.length, inEntry));
          row.address = address;
          row.rows[inEntry ? 'entry' : 'address'].push({ at, longest });
        }
      }
    }
  } finally {
    await browser.close();
  }
  const ms = (values, key) => `${Math.round(median(values.map((value) => value[key])))} ms`;
  console.log(`medians of ${rounds} rounds; ids of ${ID_LENGTH} characters\n`);
  console.log('| address with the selection | in the address: reload | longest task | in the entry: reload | longest task |');
  console.log('|---|---|---|---|---|');
  for (const { address, rows } of cases) {
    console.log(`| ${address.toLocaleString('en')} | ${ms(rows.address, 'at')} | ${ms(rows.address, 'longest')} | ${ms(rows.entry, 'at')} | ${ms(rows.entry, 'longest')} |`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
