'use strict';
// Details table and node dialog speed in chromium on a real tree: the time to sort the table by
// each kind of column and the time to open a node's dialog, each until the next frame is drawn.
//
//   cmake --build build --target quorvix && node bench/page-panels.js <tree or snapshot.json> [plugin]
//
// The page is written by the built binary (QUORVIX_BIN, else build/cli/quorvix). Pick a tree
// of a few thousand files no one here wrote, for example a copy of the JavaScript sources
// under an installed toolchain or package directory (without "node_modules" in its path).
const fs = require('node:fs');
const path = require('node:path');
const { launchBrowser, openPage, writeReport } = require('../tests/page/harness');

const [input, plugin = 'javascript'] = process.argv.slice(2);
if (!input) {
  console.error('usage: node bench/page-panels.js <tree or snapshot.json> [plugin]');
  process.exit(2);
}
const ROUNDS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Every page is ready for the table and the dialog once its start-up has built the table; the
// map itself is not needed (above 500 files it waits for a confirmation).
async function readyPage(browser, file) {
  const page = await openPage(browser, file, { viewport: { width: 1600, height: 1000 } });
  await page.waitForFunction(() => typeof gv !== 'undefined' && gv && document.getElementById('nav-prompt-btn'));
  await page.click('.node-table-wrap .node-table-title');
  return page;
}

function timeSort(page, column) {
  return page.evaluate(async (col) => {
    const th = document.querySelector(`.node-table-wrap th[data-col="${col}"]`);
    const t0 = performance.now();
    th.click();
    const t1 = performance.now();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return { script: t1 - t0, total: performance.now() - t0 };
  }, column);
}

function timeOpen(page, id) {
  return page.evaluate(async (nodeId) => {
    closeModalSilent();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const t0 = performance.now();
    openModalForNode(nodeId, 'files');
    const t1 = performance.now();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return { script: t1 - t0, total: performance.now() - t0 };
  }, id);
}

(async () => {
  const isSnapshot = fs.statSync(input).isFile();
  const file = writeReport('bench-panels', path.resolve(input), { args: isSnapshot ? [] : ['--plugin', plugin] });
  const browser = await launchBrowser();
  const page = await readyPage(browser, file);
  const facts = await page.evaluate(() => {
    const graph = activeGraph('files');
    const fanIn = new Map();
    for (const e of graph.edges) fanIn.set(e.target, (fanIn.get(e.target) || 0) + 1);
    const internal = graph.nodes.filter((n) => !isExternalNode(n, 'files'));
    const busiest = [...fanIn].filter(([id]) => internal.some((n) => n.id === id)).sort((a, b) => b[1] - a[1])[0];
    return {
      nodes: graph.nodes.length,
      internal: internal.length,
      edges: graph.edges.length,
      rows: document.querySelectorAll('.node-table-wrap tbody tr[data-node-id]').length,
      columns: (levelUi('files').columns || []).length + 1,
      busiest: busiest ? busiest[0] : internal[0].id,
      busiestFanIn: busiest ? busiest[1] : 0,
      sample: internal.filter((_, i) => i % Math.max(1, Math.floor(internal.length / 20)) === 0).map((n) => n.id),
    };
  });
  console.log(`${facts.nodes} nodes (${facts.internal} files, ${facts.rows} table rows, ${facts.columns} columns), ${facts.edges} edges`);

  const fmt = (label, runs) => `${label}: median ${median(runs.map((r) => r.total)).toFixed(1)} ms to the next frame `
    + `(script ${median(runs.map((r) => r.script)).toFixed(1)} ms), worst ${Math.max(...runs.map((r) => r.total)).toFixed(1)} ms`;
  for (const column of ['name', 'hk', 'kind']) {
    const runs = [];
    for (let i = 0; i < ROUNDS; i++) runs.push(await timeSort(page, column));
    console.log(fmt(`sort by ${column}`, runs));
  }
  const busiest = [];
  for (let i = 0; i < ROUNDS; i++) busiest.push(await timeOpen(page, facts.busiest));
  console.log(fmt(`open the dialog of the file with most dependants (${facts.busiestFanIn})`, busiest));
  const sample = [];
  for (const id of facts.sample) sample.push(await timeOpen(page, id));
  console.log(fmt(`open the dialog of ${sample.length} files across the table`, sample));
  await browser.close();
})();
