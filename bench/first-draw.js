'use strict';
// When a report page's map is first drawn, in a chromium no driver has set up (bare-chromium.js),
// with the page's worker and with `Worker` removed from the page:
// - a small page (a few files, drawn at once) from the start of its navigation to the second
//   animation frame after its map is in place, against a plain page of the same size (one script
//   holding a string) loaded in the same round; each round gives the ratio of the two, and the
//   median of the rounds' ratios is given, so a change in the machine's load falls on both;
// - a map behind the large-graph warning, from the click on "Render diagram", made as soon as
//   the button is shown, to the second animation frame after the map is in place.
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const { launchBare, inNewTab, evaluate } = require('./bare-chromium');

function plainPageLike(file) {
  const plain = file.replace(/\.html$/, '-plain.html');
  const filler = 'x'.repeat(Math.max(0, fs.statSync(file).size - 100));
  fs.writeFileSync(plain, `<!DOCTYPE html><html><head><script>var text = "${filler}";</script></head><body>plain</body></html>`);
  return plain;
}

// Put in before any script of the page: `window.__shown` gives the time of the second animation
// frame after the map is in place, or after the load event for a page without a map.
const SHOWN = `window.__shown = new Promise((resolve) => {
  const shown = () => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
  if (!location.pathname.endsWith('-plain.html')) {
    const drawn = () => document.querySelector('.view[data-rendered="true"] .svg-frame svg');
    const observer = new MutationObserver(() => {
      if (!drawn()) return;
      observer.disconnect();
      shown();
    });
    observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-rendered'] });
  } else {
    addEventListener('load', shown, { once: true });
  }
});`;

const CLICK_RENDER = `(() => {
  const button = document.querySelector('.map-warning-btn');
  if (!button) return null;
  const started = performance.now();
  button.click();
  return window.__shown.then((at) => at - started);
})()`;

// The page domain, which scripts put in before the page's own need, is the only one enabled.
async function opened(send, file, withWorker) {
  await send('Page.enable');
  if (!withWorker) await send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.Worker;' });
  await send('Page.addScriptToEvaluateOnNewDocument', { source: SHOWN });
  await send('Page.navigate', { url: pathToFileURL(file).href });
}

function timeShown(browser, file, withWorker = true) {
  return inNewTab(browser, async (send) => {
    await opened(send, file, withWorker);
    return evaluate(send, 'window.__shown');
  });
}

function timeRenderClick(browser, file, withWorker) {
  return inNewTab(browser, async (send) => {
    await opened(send, file, withWorker);
    let ms = null;
    while (ms === null) ms = await evaluate(send, CLICK_RENDER);
    return ms;
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// `builds` is a list of { label, small, large } page files; each round opens the plain page and
// then every build's pages in turn, once with the worker and once without.
async function firstDrawTable(builds, rounds) {
  const browser = launchBare();
  const plain = plainPageLike(builds[0].small);
  const rows = builds.flatMap(({ label, small, large }) => [true, false].map((withWorker) =>
    ({ label: `${label}, ${withWorker ? 'worker' : 'no Worker'}`, small, large, withWorker, ratios: [], small_ms: [], large_ms: [] })));
  const plainMs = [];
  try {
    await timeShown(browser, plain);
    for (let round = 0; round < rounds; round++) {
      const plainAt = await timeShown(browser, plain);
      plainMs.push(plainAt);
      for (const row of rows) {
        const at = await timeShown(browser, row.small, row.withWorker);
        row.small_ms.push(at);
        row.ratios.push(at / plainAt);
        row.large_ms.push(await timeRenderClick(browser, row.large, row.withWorker));
      }
    }
  } finally {
    await browser.close();
  }
  const lines = [`plain page of the same size loaded: median ${Math.round(median(plainMs))} ms over ${rounds} rounds`, '',
    '| build | small map drawn | ÷ plain page (median of rounds) | "Render diagram" until drawn |', '|---|---|---|---|'];
  for (const row of rows) {
    lines.push(`| ${row.label} | ${Math.round(median(row.small_ms))} ms | ${median(row.ratios).toFixed(2)} | ${Math.round(median(row.large_ms))} ms |`);
  }
  return lines.join('\n');
}

module.exports = { firstDrawTable };
