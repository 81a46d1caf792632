'use strict';
// How fast the report page answers on large comparisons, in chromium: the time from opening the
// page to the Details table answering a click, and then for each user action (unfold, search
// keystroke, sort, select all, side switch, the Prompt Generator and its count field, the map's
// layout) the time from the input event to the next drawn frame and the longest task it caused.
//
//   cmake --build build --target quorvix && node bench/page-speed.js [sizes…] [--tree DIR PLUGIN]
//
// Pages are written by the built binary (QUORVIX_BIN, else build/cli/quorvix). Each synthetic
// size is a comparison: the baseline tree of tests/page/synthetic.js and a current side with 2 %
// of the files removed, 2 % added and the metrics of every tenth file changed. `--tree` adds a
// page of one real tree (a snapshot of it compared with itself). Timings come from the page's
// own clock (the input event's time stamp, or for the first click the start of the navigation,
// to the second animation frame after it) and from PerformanceObserver long-task entries;
// absolute figures move with the machine's load, so compare builds within one run
// (QUORVIX_BIN_BEFORE adds a second column, each page measured right after its twin). The
// first click is measured twice: as a person makes it, in a browser no driver has set up
// (first-click.js), and as the driver makes it, once its checks pass. The driver's session
// slows the page's loading (Chromium decodes the whole page text once more when it has arrived)
// and its checks wait for each start-up task, so its figure is the later one.
const path = require('node:path');
const { launchBrowser, writeReport } = require('../tests/page/harness');
const { writeSnapshot, syntheticTree, fileNode } = require('../tests/page/synthetic');
const { pathToFileURL } = require('node:url');
const { medianFirstClick } = require('./first-click');

const argv = process.argv.slice(2);
const treeAt = argv.indexOf('--tree');
const tree = treeAt >= 0 ? { dir: argv[treeAt + 1], plugin: argv[treeAt + 2] || 'python' } : null;
const sizes = argv.filter((a, i) => treeAt < 0 || i < treeAt).map(Number).filter(Boolean);
const MAP_LIMIT = Number(process.env.MAP_LIMIT || 5000);
const BARE_ROUNDS = 5;
const BARE_CLICK_ROW = `open → table answers a person's click (no driver, median of ${BARE_ROUNDS})`;

function comparisonFiles(count, label) {
  const base = syntheticTree(count);
  const removed = new Set(base.nodes.filter((_, i) => i % 50 === 7).map((n) => n.id));
  const nodes = base.nodes.filter((n) => !removed.has(n.id)).map((n, i) =>
    (i % 10 === 3 ? { ...n, sloc: n.sloc + 40, hk: n.hk * 2 } : n));
  const added = Array.from({ length: Math.round(count / 50) }, (_, i) =>
    fileNode(`{target}/src/new${Math.floor(i / 25)}/n${i}.js`, { sloc: 50 + i, hk: 100 * i, fan_in: 0 }));
  const edges = base.edges.filter((e) => !removed.has(e.source) && !removed.has(e.target));
  added.forEach((n, i) => edges.push({ source: n.id, target: nodes[(i * 37) % nodes.length].id, kind: 'uses', line: 1 }));
  const baseline = writeSnapshot(`speed-${count}-base`, base);
  const current = writeSnapshot(`speed-${count}-cur`, { nodes: [...nodes, ...added], edges });
  return writeReport(`speed-${count}-${label}`, current, { baseline });
}

const INIT = () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: 'longtask', buffered: true });
  // The next input event of a type: from its time stamp (when the input arrived) to the second
  // animation frame after its handlers ran, that is to a frame that shows the answer; `end` is
  // that frame's time from the start of the page's navigation.
  window.__arm = (type) => {
    window.__answer = new Promise((resolve) => {
      document.addEventListener(type, (event) => {
        const start = event.timeStamp;
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const end = performance.now();
          const tasks = window.__longTasks.filter((t) => t.start + t.duration >= start);
          resolve({ ms: end - start, end, longest: Math.max(0, ...tasks.map((t) => t.duration)) });
        }));
      }, { capture: true, once: true });
    });
  };
  // The page's first click, which the bench makes as soon as the table can take it.
  window.__arm('click');
};

// With TASK_CPU=1 each action is traced as well, and its longest task on the page's main thread
// is also given as the CPU time that thread spent in it, which a loaded machine moves far less.
const TASK_CPU = process.env.TASK_CPU === '1';

async function answered(page, type, act) {
  const browser = page.context().browser();
  if (TASK_CPU) await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await page.evaluate((t) => window.__arm(t), type);
  await act();
  const result = await page.evaluate(() => window.__answer);
  // Work the answer left for later (timers, idle callbacks) counts against the action.
  await page.waitForTimeout(400);
  const late = await page.evaluate(() => Math.max(0, ...window.__longTasks.map((t) => t.duration)));
  await page.evaluate(() => { window.__longTasks = []; });
  const cpu = TASK_CPU ? longestTaskCpu(JSON.parse(await browser.stopTracing())) : NaN;
  return { ...result, longest: Math.max(result.longest, late), cpu };
}

function longestTaskCpu(trace) {
  const events = trace.traceEvents || trace;
  const mainThreads = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'RunTask' && mainThreads.has(`${e.pid}:${e.tid}`));
  return Math.max(0, ...tasks.map((e) => (e.tdur || 0) / 1000));
}

async function measurePage(browser, file, { map }) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 }, timezoneId: 'UTC', locale: 'en-US' });
  await context.route(/^(?!file:)/, (route) => route.abort());
  await context.addInitScript(INIT);
  const page = await context.newPage();
  // A loaded machine or the old page can take minutes for one answer; every step waits.
  page.setDefaultTimeout(0);
  const rows = {};
  await page.goto(pathToFileURL(file).href, { waitUntil: 'commit' });
  await page.click('.node-table-wrap .node-table-title', { timeout: 0 });
  // On the page's own clock, as every answer below: the driver's own round trips after the click
  // would wait for whatever the page does next.
  const first = await page.evaluate(() => window.__answer);
  await page.waitForFunction(() => !document.querySelector('.node-table-wrap').classList.contains('collapsed'));
  rows['open → table answers the driver\'s click'] = { ms: first.end, longest: NaN };
  await page.waitForFunction(() => typeof gv !== 'undefined' && gv && document.querySelector('.view').dataset.rendered !== undefined);
  await page.waitForFunction(() => document.querySelector('.map-warning-btn, .svg-frame svg'), null, { timeout: 0 });
  await page.waitForTimeout(500);
  rows['start-up, longest task'] = { ms: NaN, longest: await page.evaluate(() => Math.max(0, ...window.__longTasks.map((t) => t.duration))) };
  await page.evaluate(() => { window.__longTasks = []; });
  const count = await page.$$eval('.node-table-wrap tbody tr[data-node-id]', (r) => r.length);

  const title = '.node-table-wrap .node-table-title';
  rows['fold the table'] = await answered(page, 'click', () => page.click(title));
  rows['unfold the table'] = await answered(page, 'click', () => page.click(title));
  const th = (col) => `.node-table-wrap th[data-col="${col}"]`;
  rows['sort by hk'] = await answered(page, 'click', () => page.click(th('hk')));
  rows['sort by hk, reversed'] = await answered(page, 'click', () => page.click(th('hk')));
  rows['sort by name'] = await answered(page, 'click', () => page.click(th('name')));
  await page.focus('.nt-search-input');
  rows['search keystroke "1"'] = await answered(page, 'keydown', () => page.keyboard.press('1'));
  rows['search keystroke "2"'] = await answered(page, 'keydown', () => page.keyboard.press('2'));
  rows['search cleared'] = await answered(page, 'keydown', () => page.keyboard.press('Backspace'));
  await page.keyboard.press('Backspace');
  await page.waitForTimeout(300);
  await page.evaluate(() => { window.__longTasks = []; });
  rows['select all'] = await answered(page, 'click', () => page.click('.node-table-wrap .nt-sel-th .nt-cb'));
  await page.focus('body');
  await page.evaluate(() => document.activeElement.blur());
  rows['side switch (t)'] = await answered(page, 'keydown', () => page.keyboard.press('t'));
  rows['open a row\'s dialog'] = await answered(page, 'click', () => page.click('.node-table-wrap tbody tr[data-node-id]:nth-child(3) td[data-col="name"]'));
  rows['close the dialog (Escape)'] = await answered(page, 'keydown', () => page.keyboard.press('Escape'));
  rows['open the Prompt Generator (all selected)'] = await answered(page, 'click', () => page.click('#nav-prompt-btn'));
  await page.click('.exp-rec-count');
  rows['Prompt Generator count keystroke'] = await answered(page, 'keydown', () => page.keyboard.press('5'));
  rows['Prompt Generator back to Selected'] = await answered(page, 'click', () => page.click('.exp-src-selected input'));
  rows['Prompt Generator tick "common" (all selected)'] = await answered(page, 'click', () => page.click('.exp-mode-cb input[value="conn-common"]'));
  // Unticking once the preview holds every connection takes the most out of it.
  await page.waitForFunction(() => document.querySelectorAll('#export-preview li').length
    === document.getElementById('export-textarea').value.split('\n').filter((line) => line.startsWith('- ')).length, null, { polling: 250 });
  rows['Prompt Generator untick "common", preview filled'] = await answered(page, 'click', () => page.click('.exp-mode-cb input[value="conn-common"]'));
  await page.click('#export-popup-close');
  if (map) {
    await page.evaluate(() => { window.__longTasks = []; });
    const started = Date.now();
    await page.click('.map-warning-btn');
    // While the map is laid out the header must keep answering.
    await page.waitForTimeout(300);
    const during = await answered(page, 'click', () => page.click('.header-title'));
    await page.waitForFunction(() => document.querySelector('.view').dataset.rendered === 'true'
      && document.querySelector('.svg-frame svg'), null, { timeout: 0 });
    const layoutMs = Date.now() - started;
    await page.waitForTimeout(300);
    const longest = await page.evaluate(() => Math.max(0, ...window.__longTasks.map((t) => t.duration)));
    rows['"Render diagram" until drawn'] = { ms: layoutMs, longest };
    rows['a click while the map is laid out'] = during;
  }
  await context.close();
  return { count, rows };
}

function table(columns) {
  const labels = [...new Set(columns.flatMap((c) => Object.keys(c.rows)))];
  const cpu = (r) => (r.cpu === undefined || Number.isNaN(r.cpu) ? '' : `, CPU ${Math.round(r.cpu)}`);
  const cell = (r) => (r ? `${Number.isNaN(r.ms) ? '' : Math.round(r.ms) + ' ms'}${Number.isNaN(r.longest) ? '' : ` (longest task ${Math.round(r.longest)}${cpu(r)})`}` : '');
  const lines = [`| action | ${columns.map((c) => c.name).join(' | ')} |`, `|---|${columns.map(() => '---|').join('')}`];
  for (const label of labels) lines.push(`| ${label} | ${columns.map((c) => cell(c.rows[label])).join(' | ')} |`);
  return lines.join('\n');
}

async function pagesFor(binary, label) {
  process.env.QUORVIX_BIN = binary;
  const pages = [];
  for (const count of sizes.length || tree ? sizes : [5000, 20000]) pages.push({ name: `${count} files`, file: comparisonFiles(count, label), map: count <= MAP_LIMIT });
  if (tree) {
    const file = writeReport(`speed-tree-${label}`, path.resolve(tree.dir), { args: ['--plugin', tree.plugin] });
    pages.push({ name: path.basename(tree.dir), file, map: false });
  }
  return pages;
}

(async () => {
  const builds = [['after', process.env.QUORVIX_BIN || path.join(__dirname, '..', 'build', 'cli', 'quorvix')]];
  if (process.env.QUORVIX_BIN_BEFORE) builds.unshift(['before', process.env.QUORVIX_BIN_BEFORE]);
  const browser = await launchBrowser();
  const pages = [];
  for (const [label, binary] of builds) pages.push((await pagesFor(binary, label)).map((page) => ({ ...page, label })));
  // Each page of the builds in turn, so that a change in the machine's load falls on both.
  const columns = [];
  for (let i = 0; i < pages[0].length; i++) {
    for (const { name, file, map, label } of pages.map((ofBuild) => ofBuild[i])) {
      const result = await measurePage(browser, file, { map });
      result.rows = { [BARE_CLICK_ROW]: { ms: await medianFirstClick(file, BARE_ROUNDS), longest: NaN }, ...result.rows };
      columns.push({ name: `${name} (${result.count} rows), ${label}`, rows: result.rows });
      console.error(`measured ${name}, ${label}`);
    }
  }
  console.log(table(columns));
  await browser.close();
})();
