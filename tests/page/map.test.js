'use strict';
// The file map in chromium, on pages written by the built binary: drawing, side display,
// the large-graph guard, hostile names, navigation gestures and the hover tooltip.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { fixtureDir, tempPath, writeReport, launchBrowser, openPage, waitForFrame, openFramed } = require('./harness');
const { fileNode, uses, writeSnapshot, syntheticTree } = require('./synthetic');

const FRAME = '#frame-files';
const TOOLTIP_DELAY_MS = 300;
const ORIGIN = 'git@gitlab.example.org:group/proj.git';
const HOSTILE = {
  img: '{target}/src/<img src=x onerror="window.__pwned=1">.js',
  trailing: '{target}/src/tail.js ',
  leading: ' {target}/lead.js',
  quoted: '{target}/src/back\\slash"]; x -> y; ".js',
  entity: '{target}/src/&lt;b&gt;.js',
};

// Every character XML cannot hold, each in a file name of its own; the first two names differ in
// nothing else.
const UNFIT = [...'\u0001\u0002', ...Array.from({ length: 31 }, (_, i) => String.fromCharCode(i + 1))
  .filter((c) => !'\t\n\r'.includes(c)), '\ufffe', '\uffff'];
const UNFIT_NAMES = UNFIT.map((c, i) => (i < 2 ? `p${c}.js` : `n${c.charCodeAt(0).toString(16)}${c}x.js`));

// A JavaScript tree whose index imports every file named above.
function unfitTree() {
  const root = tempPath('unfit');
  fs.mkdirSync(path.join(root, 'src'), { recursive: true });
  fs.writeFileSync(path.join(root, 'package.json'), '{"name":"unfit"}');
  for (const name of UNFIT_NAMES) fs.writeFileSync(path.join(root, 'src', name), 'export const v = 1;\n');
  fs.writeFileSync(path.join(root, 'src', 'index.js'),
    UNFIT_NAMES.map((name, i) => `import { v as v${i} } from './${name}';\n`).join(''));
  return root;
}

const pages = {};
let browser;

before(async () => {
  pages.review = writeReport('review', path.join(fixtureDir, 'javascript-modules'),
    { args: ['--git.origin', ORIGIN] });

  const a = '{target}/src/a.js';
  const b = '{target}/src/b.js';
  const baseline = writeSnapshot('baseline', {
    nodes: [fileNode(a, { sloc: 100 }), fileNode(b, { sloc: 50 }), fileNode('{target}/gone.js')],
    edges: [uses(a, b), uses(b, a), uses(a, '{target}/gone.js')],
    cycles: [{ kind: 'mutual', nodes: [a, b] }],
  });
  const current = writeSnapshot('current', {
    nodes: [fileNode(a, { sloc: 400 }), fileNode(b, { sloc: 50 }), fileNode('{target}/new.js')],
    edges: [uses(a, b), uses(a, '{target}/new.js')],
  });
  pages.diff = writeReport('diff', current, { baseline });

  const hostileIds = Object.values(HOSTILE);
  pages.hostile = writeReport('hostile', writeSnapshot('hostile', {
    nodes: hostileIds.map((id) => ({ ...fileNode(id), name: id.includes('img') ? '<script>window.__pwned=2</script>' : id.trim() })),
    edges: hostileIds.slice(1).map((id) => uses(hostileIds[0], id)),
  }));
  pages.nul = writeReport('nul', writeSnapshot('nul', { nodes: [fileNode('{target}/a\u0000b.js')] }));
  pages.large = writeReport('large', writeSnapshot('large', syntheticTree(501)));
  pages.unfit = writeReport('unfit', unfitTree());
  browser = await launchBrowser();
});
after(() => browser?.close());

// The centre of a map node on screen, found by its own id.
async function nodeCentre(page, id) {
  return page.evaluate(({ frame, nodeId }) => {
    const group = document.querySelector(frame).closest('.view')._gNodeMap.get(nodeId);
    const box = group.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, { frame: FRAME, nodeId: id });
}

async function viewBox(page) {
  return page.$eval(`${FRAME} svg`, (svg) => svg.getAttribute('viewBox').split(/\s+/).map(Number));
}

// Waits until no view-box animation is running.
async function settled(page) {
  await page.waitForFunction((frame) => !document.querySelector(frame)._pzAnimation, FRAME);
  return viewBox(page);
}

async function shapeStroke(page, id) {
  return page.evaluate(({ frame, nodeId }) => {
    const group = document.querySelector(frame).closest('.view')._gNodeMap.get(nodeId);
    const style = getComputedStyle(group.querySelector('polygon, ellipse'));
    return `${style.stroke} ${style.strokeWidth}`;
  }, { frame: FRAME, nodeId: id });
}

async function isShown(page, id) {
  return page.evaluate(({ frame, nodeId }) => {
    const group = document.querySelector(frame).closest('.view')._gNodeMap.get(nodeId);
    return getComputedStyle(group).display !== 'none';
  }, { frame: FRAME, nodeId: id });
}

test('the map of a real tree: clusters, boxes, classes, edges and the legend', async () => {
  const page = await openFramed(browser, pages.review);
  const map = await page.evaluate((frame) => {
    const snap = JSON.parse(document.getElementById('qx-current').textContent);
    const internal = snap.graphs.files.nodes.filter((node) => !node.external).map((node) => node.id);
    const root = document.querySelector(frame);
    return {
      internal,
      mapped: [...root.closest('.view')._gNodeMap.keys()],
      shapes: [...root.querySelectorAll('g.node')].map((g) => g.querySelector('polygon') !== null),
      classes: root.querySelector('g.node[data-node-id$="/src/app.js"]').getAttribute('class'),
      clusters: [...root.querySelectorAll('g.cluster text')].map((text) => text.textContent).sort(),
      edges: root.querySelectorAll('g.edge').length,
      titles: root.querySelectorAll('title').length,
      frameClasses: root.className,
      legend: document.getElementById('kbd-hints').textContent,
    };
  }, FRAME);
  assert.deepEqual(map.mapped.sort(), map.internal.sort());
  assert.ok(map.shapes.every(Boolean), 'default mode draws boxes');
  assert.equal(map.classes, 'node node-file status-unchanged cycle-status-both');
  assert.deepEqual(map.clusters, ['src', 'src/lib']);
  assert.ok(map.edges > 0);
  assert.equal(map.titles, 0);
  assert.equal(map.frameClasses, 'svg-frame side-current');
  assert.equal(map.legend, '⇧ Shift + click — select node' + 'Ctrl + click — view source' + 't — toggle baseline/current');
  // Cycles are red in review: every member is on "both" sides.
  assert.equal(await shapeStroke(page, '{target}/src/app.js'), 'rgb(204, 0, 0) 3px');
  assert.deepEqual(page.errors, []);
});

test('map node clicks: open-source key, Shift selection, a drag opens nothing, a plain click opens the dialog', async () => {
  const page = await openFramed(browser, pages.review);
  await page.evaluate(() => {
    window.opened = [];
    window.open = (...args) => window.opened.push(args);
  });
  const app = '{target}/src/app.js';
  const centre = await nodeCentre(page, app);
  await page.keyboard.down('Control');
  assert.ok(await page.evaluate(() => document.body.classList.contains('ctrl-link')));
  await page.mouse.click(centre.x, centre.y);
  await page.keyboard.up('Control');
  assert.deepEqual(await page.evaluate(() => window.opened), [[
    'https://gitlab.example.org/group/proj/-/blob/0123456789abcdef/src/app.js', '_blank', 'noopener']]);

  const selected = () => page.evaluate(({ frame, id }) => [
    document.querySelector(frame).closest('.view')._gNodeMap.get(id).classList.contains('node-selected'),
    _ntSelected.files.has(id),
  ], { frame: FRAME, id: app });
  await page.keyboard.down('Shift');
  await page.mouse.click(centre.x, centre.y);
  assert.deepEqual(await selected(), [true, true]);
  await page.mouse.click(centre.x, centre.y);
  assert.deepEqual(await selected(), [false, false]);
  await page.keyboard.up('Shift');
  assert.equal(await page.evaluate(() => document.getElementById('node-modal-overlay')?.style.display || 'none'), 'none');

  // A drag that starts and ends on the node moves the map and opens nothing.
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await page.mouse.move(centre.x + 40, centre.y + 10, { steps: 4 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => document.getElementById('node-modal-overlay')?.style.display || 'none'), 'none');
  const moved = await nodeCentre(page, app);
  assert.ok(Math.abs(moved.x - centre.x - 40) < 1, 'the node followed the pointer');

  await page.mouse.click(moved.x, moved.y);
  await page.waitForFunction(() => document.getElementById('node-modal-overlay')?.style.display === 'flex');
  const query = new URL(page.url()).searchParams;
  assert.deepEqual([query.get('level'), query.get('side'), query.get('node')], ['files', 'current', app]);
  assert.deepEqual(page.errors, []);
});

test('modifier cursors: the map background and a node, at rest and with Shift or Ctrl held', async () => {
  const page = await openFramed(browser, pages.review);
  const centre = await nodeCentre(page, '{target}/src/app.js');
  const frame = await page.locator(FRAME).boundingBox();
  const cursors = () => page.evaluate(([node, background]) => [node, background]
    .map(({ x, y }) => getComputedStyle(document.elementFromPoint(x, y)).cursor),
  [centre, { x: frame.x + 4, y: frame.y + 4 }]);
  assert.deepEqual(await cursors(), ['pointer', 'grab']);
  for (const [key, expected] of [['Shift', ['copy', 'crosshair']], ['Control', ['alias', 'default']]]) {
    await page.keyboard.down(key);
    assert.deepEqual(await cursors(), expected, key);
    await page.keyboard.up(key);
  }
  assert.deepEqual(await cursors(), ['pointer', 'grab']);
  assert.deepEqual(page.errors, []);
});

test('a comparison: statuses, side visibility, cycles by side and circles resized in place', async () => {
  const page = await openFramed(browser, pages.diff);
  const classOf = (id) => page.evaluate(({ frame, nodeId }) =>
    document.querySelector(frame).closest('.view')._gNodeMap.get(nodeId).getAttribute('class'), { frame: FRAME, nodeId: id });
  assert.equal(await classOf('{target}/new.js'), 'node node-file status-added cycle-status-none');
  assert.equal(await classOf('{target}/gone.js'), 'node node-file status-removed cycle-status-none');
  assert.equal(await classOf('{target}/src/a.js'), 'node node-file status-affected cycle-status-baseline-only');

  const a = '{target}/src/a.js';
  const sides = async () => ({
    added: await isShown(page, '{target}/new.js'),
    removed: await isShown(page, '{target}/gone.js'),
    cycle: await shapeStroke(page, a),
  });
  assert.deepEqual(await sides(), { added: true, removed: false, cycle: 'rgb(77, 111, 156) 1px' });
  await page.keyboard.press('t');
  assert.deepEqual(await sides(), { added: false, removed: true, cycle: 'rgb(204, 0, 0) 3px' });

  await page.hover('.frame-wrap', { position: { x: 1200, y: 40 } });
  await page.evaluate(() => { document.querySelector('.view').dataset.rendered = 'pending'; });
  await page.click('.size-mode-btn[data-size="loc"]');
  await waitForFrame(page);
  const circle = () => page.evaluate(({ frame, nodeId }) => {
    const group = document.querySelector(frame).closest('.view')._gNodeMap.get(nodeId);
    const ellipse = group.querySelector('ellipse');
    return [ellipse.getAttribute('cx'), ellipse.getAttribute('rx'), group.querySelector('text').textContent];
  }, { frame: FRAME, nodeId: a });
  const onBaseline = await circle();
  assert.deepEqual(onBaseline.slice(1), ['10.80', '100']);
  await page.keyboard.press('t');
  assert.deepEqual(await circle(), [onBaseline[0], '21.60', '400']);
  assert.deepEqual(page.errors, []);
});

test('above 500 files the map asks first, and once confirmed draws without asking again', async () => {
  // The warning is the start-up's drawing; the layout after the click is drawn again.
  const page = await openFramed(browser, pages.large);
  assert.equal(await page.textContent(`${FRAME} .map-warning-title`), 'too many nodes: 501');
  await page.evaluate(() => { document.querySelector('.view.active').dataset.rendered = 'pending'; });
  await page.click(`${FRAME} .map-warning-btn`);
  await waitForFrame(page);
  assert.equal(await page.$$eval(`${FRAME} g.node[data-node-id]`, (nodes) => nodes.length), 501);
  await page.hover('.frame-wrap', { position: { x: 1200, y: 40 } });
  await page.evaluate(() => { document.querySelector('.view').dataset.rendered = 'pending'; });
  await page.click('.size-mode-btn[data-size="hk"]');
  await waitForFrame(page);
  assert.equal(await page.$$eval(`${FRAME} g.node ellipse`, (shapes) => shapes.length), 501);
  assert.equal(await page.$(`${FRAME} .map-warning`), null);
  assert.deepEqual(page.errors, []);
});

test('hostile ids and names are drawn literally, hover and open; nothing runs', async () => {
  const page = await openFramed(browser, pages.hostile);
  const labels = await page.$$eval(`${FRAME} g.node text`, (texts) => texts.map((text) => text.textContent).sort());
  assert.deepEqual(labels, ['<script>window.__pwned=2</script>', ...Object.values(HOSTILE).slice(1).map((id) => id.trim())].sort());
  assert.deepEqual(await page.evaluate((frame) => [...document.querySelector(frame).closest('.view')._gNodeMap.keys()].sort(), FRAME),
    Object.values(HOSTILE).sort());
  assert.equal(await page.$$eval(`${FRAME} g.node`, (groups) => groups.length), 5);

  const centre = await nodeCentre(page, HOSTILE.trailing);
  await page.mouse.move(centre.x, centre.y);
  await page.waitForSelector('#tt:not([hidden])');
  assert.equal(await page.textContent('#tt .tt-title'), '{target}/src/tail.js');
  await page.mouse.click(centre.x, centre.y);
  await page.waitForFunction(() => document.getElementById('node-modal-overlay')?.style.display === 'flex');
  assert.equal(new URL(page.url()).searchParams.get('node'), HOSTILE.trailing);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(page.errors, []);

  const failed = await openFramed(browser, pages.nul);
  assert.match(await failed.textContent(`${FRAME} .map-error`), /^Graphviz could not lay out the map: /);
  assert.equal(await failed.$eval('.loading-indicator', (indicator) => indicator.classList.contains('on')), false);
});

test('names holding characters XML cannot hold are drawn, and shown as they are off the map', async () => {
  const page = await openFramed(browser, pages.unfit);
  const ids = [...UNFIT_NAMES, 'index.js'].map((name) => `{target}/src/${name}`).sort();
  assert.deepEqual(await page.$$eval(`${FRAME} .map-error`, (shown) => shown.map((e) => e.textContent.slice(0, 60))), []);
  assert.deepEqual(await page.evaluate((frame) => [...document.querySelector(frame).closest('.view')._gNodeMap.keys()].sort(), FRAME), ids);
  const labels = await page.$$eval(`${FRAME} g.node text`, (texts) => texts.map((text) => text.textContent).sort());
  assert.deepEqual(labels, [...UNFIT_NAMES.map((name) => name.replace(/[^ -~]/, '\ufffd')), 'index.js'].sort());
  assert.equal(await page.$$eval(`${FRAME} g.edge`, (edges) => edges.length), UNFIT_NAMES.length);

  await page.click('.node-table-wrap .node-table-title');
  const cells = await page.$$eval('.node-table-wrap tbody td[data-col="name"]', (tds) => tds.map((td) => td.textContent).sort());
  assert.deepEqual(cells, ids.map((id) => id.replace('{target}/', '')).sort());
  const id = `{target}/src/${UNFIT_NAMES[0]}`;
  const centre = await nodeCentre(page, id);
  await page.mouse.move(centre.x, centre.y);
  await page.waitForSelector('#tt:not([hidden])');
  assert.equal(await page.textContent('#tt .tt-title'), UNFIT_NAMES[0]);
  await page.mouse.click(centre.x, centre.y);
  await page.waitForFunction(() => document.getElementById('node-modal-overlay')?.style.display === 'flex');
  assert.equal(await page.textContent('.nm-title'), UNFIT_NAMES[0]);
  assert.deepEqual(page.errors, []);
});

test('navigation: zoom steps, fit, drag threshold, double-click, no wheel zoom, zoom kept across size modes', async () => {
  const page = await openFramed(browser, pages.review);
  const natural = await viewBox(page);
  const fitText = await page.$eval(FRAME, (frame) => frame.naturalVB);
  await page.hover('.frame-wrap', { position: { x: 1200, y: 400 } });
  assert.ok(await page.$eval('.frame-wrap', (wrap) => wrap.classList.contains('show-zoom')));

  const ratios = [];
  for (let i = 0; i < 4; i++) {
    await page.click('.zoom-btn[data-zoom="out"]');
    const [, , w, h] = await settled(page);
    ratios.push([+(w / natural[2]).toFixed(3), +(h / natural[3]).toFixed(3)]);
  }
  assert.deepEqual(ratios, [[1.5, 1.5], [2.25, 2.25], [3.375, 3.375], [4, 4]]);
  await page.click('.zoom-btn[data-zoom="fit"]');
  await settled(page);
  assert.equal(await page.$eval(`${FRAME} svg`, (svg) => svg.getAttribute('viewBox')), fitText);
  assert.equal(await page.$eval(FRAME, (frame) => frame.classList.contains('zoomed')), false);

  await page.click('.zoom-btn[data-zoom="in"]');
  const zoomed = await settled(page);
  assert.ok(Math.abs(zoomed[2] - natural[2] * 0.667) < 1e-6);
  assert.ok(Math.abs(zoomed[0] + zoomed[2] / 2 - (natural[0] + natural[2] / 2)) < 1e-6, 'zooms about the centre');

  // Dragging from an empty corner of the frame: 3 pixels do nothing, then the view follows.
  const frameBox = await page.$eval(FRAME, (frame) => frame.getBoundingClientRect().toJSON());
  const start = { x: frameBox.x + 20, y: frameBox.y + 20 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 3, start.y - 3);
  assert.deepEqual(await viewBox(page), zoomed);
  await page.mouse.move(start.x + 103, start.y + 53);
  assert.ok(await page.$eval(FRAME, (frame) => frame.classList.contains('panning')));
  await page.mouse.up();
  const scale = await page.$eval(`${FRAME} svg`, (svg) => svg.getScreenCTM().a);
  const dragged = await viewBox(page);
  assert.ok(Math.abs(dragged[0] - (zoomed[0] - 103 / scale)) < 1e-6);
  assert.ok(Math.abs(dragged[1] - (zoomed[1] - 53 / scale)) < 1e-6);
  assert.equal(dragged[2], zoomed[2]);
  assert.equal(await page.$eval(FRAME, (frame) => frame.classList.contains('panning')), false);

  await page.mouse.wheel(0, -400);
  assert.deepEqual(await viewBox(page), dragged);

  const point = await page.$eval(`${FRAME} svg`, (svg, p) => {
    const local = new DOMPoint(p.x, p.y).matrixTransform(svg.getScreenCTM().inverse());
    return [local.x, local.y];
  }, start);
  await page.mouse.dblclick(start.x, start.y);
  const closer = await settled(page);
  assert.ok(Math.abs(closer[2] - dragged[2] / 2) < 1e-6);
  assert.ok(Math.abs(closer[0] + closer[2] / 2 - point[0]) < 1e-6, 'centred on the pointer');
  assert.ok(Math.abs(closer[1] + closer[3] / 2 - point[1]) < 1e-6);

  const relative = (box, fit) => [box[2] / fit[2], (box[0] + box[2] / 2 - fit[0]) / fit[2], (box[1] + box[3] / 2 - fit[1]) / fit[3]];
  const before = relative(closer, natural);
  await page.hover('.frame-wrap', { position: { x: 1200, y: 40 } });
  await page.evaluate(() => { document.querySelector('.view').dataset.rendered = 'pending'; });
  await page.click('.size-mode-btn[data-size="hk"]');
  await waitForFrame(page);
  const hkFit = await page.$eval(FRAME, (frame) => frame.naturalVB.split(/\s+/).map(Number));
  const after = relative(await viewBox(page), hkFit);
  after.forEach((value, i) => assert.ok(Math.abs(value - before[i]) < 1e-6, `relative ${i}`));
  assert.ok(await page.$eval(FRAME, (frame) => frame.classList.contains('zoomed')));
  assert.deepEqual(page.errors, []);
});

test('the hover tooltip: delay, the data-attribute forms, table cells, hiding and flipping', async () => {
  const page = await openFramed(browser, pages.review, { viewport: { width: 900, height: 700 } });
  // The page's timers follow a paused clock, so the test alone says how long the pointer rests,
  // however slowly the browser answers.
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(60 * 60 * 1000);
  // One element per declared form, the last two at the window's bottom right corner.
  await page.evaluate(() => {
    const section = document.querySelector('.view');
    const box = document.createElement('div');
    box.innerHTML = '<span id="tip" data-tip="why `x` matters<br>really" data-tip-formula="a × b" data-tip-calc="2 × 3 = 6"> Tip title </span>' +
      '<table><tr><td>Lines</td><td id="pct" data-tt=\'{"count":4,"p1":1,"p10":2,"p50":3,"p90":1500,"p99":20000}\'>x</td></tr>' +
      '<tr data-node-id="{target}/src/app.js"><td id="hk-cell" data-col="hk">1</td><td id="name-cell" data-col="name">n</td></tr></table>';
    box.style.cssText = 'position:fixed;right:0;bottom:0;background:#fff';
    section.appendChild(box);
    window.shown = [];
    new MutationObserver(() => window.shown.push(document.querySelector('#tt .tt-title')?.textContent))
      .observe(document.getElementById('tt'), { childList: true });
  });
  const hidden = () => page.$eval('#tt', (tt) => tt.hidden);
  const centreOf = async (selector) => {
    const box = await page.$eval(selector, (element) => element.getBoundingClientRect().toJSON());
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  // Shown once the pointer has rested the whole delay on the element, not a millisecond before.
  const restOn = async (selector) => {
    const { x, y } = await centreOf(selector);
    await page.mouse.move(x, y);
    await page.clock.runFor(TOOLTIP_DELAY_MS - 1);
    assert.equal(await hidden(), true, `${selector} before the delay`);
    await page.clock.runFor(1);
    assert.equal(await hidden(), false, `${selector} after the delay`);
    return { html: await page.innerHTML('#tt'), box: await page.$eval('#tt', (tt) => tt.getBoundingClientRect().toJSON()), x, y };
  };

  const tip = await restOn('#tip');
  assert.equal(tip.html, '<div class="tt-title">Tip title</div><div class="tt-formula">a × b</div>' +
    '<div class="tt-formula tt-calc">2 × 3 = 6</div><div class="tt-desc">why <code class="tt-code">x</code> matters<br>really</div>');
  assert.ok(tip.box.right <= tip.x - 14 + 0.5 && tip.box.bottom <= tip.y - 14 + 0.5, 'flipped left and up at the corner');

  const pct = await restOn('#pct');
  assert.match(pct.html, /^<div class="tt-title">Lines <span class="tt-count">4 nodes<\/span><\/div>/);
  assert.match(pct.html, /<td>p90<\/td><td>1,500<\/td>.*<td>p99<\/td><td>20K<\/td>/);

  const cell = await restOn('#hk-cell');
  assert.match(cell.html, /^<div class="tt-title">Henry–Kafura[^<]*<\/div><div class="tt-formula">[^<]+<\/div><div class="tt-formula tt-calc">[^<]+ = \d+<\/div><div class="tt-desc">/);

  // The name column has no description: nothing new is shown, the last tooltip is hidden on leave.
  await page.evaluate(() => { window.shown = []; });
  await page.mouse.move(...Object.values(await centreOf('#name-cell')));
  assert.equal(await hidden(), true);
  await page.clock.runFor(TOOLTIP_DELAY_MS);
  assert.deepEqual([await hidden(), await page.evaluate(() => window.shown)], [true, []]);

  // A click drops a pending tooltip for good.
  await page.mouse.move(...Object.values(await centreOf('#tip')));
  await page.mouse.down();
  await page.mouse.up();
  await page.clock.runFor(TOOLTIP_DELAY_MS);
  assert.deepEqual([await hidden(), await page.evaluate(() => window.shown)], [true, []]);

  // A pointer that passes over a map node without resting the whole delay on it shows only the
  // place it rests.
  const app = await nodeCentre(page, '{target}/src/app.js');
  const helper = await nodeCentre(page, '{target}/src/lib/helper.js');
  await page.mouse.move(app.x, app.y);
  await page.clock.runFor(TOOLTIP_DELAY_MS - 1);
  await page.mouse.move(helper.x, helper.y);
  await page.clock.runFor(TOOLTIP_DELAY_MS);
  assert.deepEqual([await hidden(), await page.evaluate(() => window.shown)], [false, ['helper.js']]);
  assert.match(await page.innerHTML('#tt .tt-desc'), /^<b>path:<\/b> src\/lib\/helper\.js<br><b>hk:<\/b> \d+<br><b>sloc:<\/b> \d+$/);
  await page.mouse.click(helper.x, helper.y);
  assert.equal(await hidden(), true);
  assert.deepEqual(page.errors, []);
});

test('full screen takes the header, the dialog and the tooltip along and gives them back', async (t) => {
  const page = await openFramed(browser, pages.review);
  const dialogShown = () => page.waitForFunction(() => document.getElementById('node-modal-overlay')?.style.display === 'flex');
  const centre = await nodeCentre(page, '{target}/src/app.js');
  await page.mouse.click(centre.x, centre.y);
  await dialogShown();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('node-modal-overlay').style.display === 'none');
  await page.hover('.frame-wrap', { position: { x: 1200, y: 600 } });
  await page.click('.zoom-btn[data-zoom="fullscreen"]');
  const entered = await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 3000 })
    .then(() => true, () => false);
  if (!entered) {
    t.skip('this chromium shows nothing full screen');
    return;
  }
  const places = () => page.evaluate(() => ['header', '#node-modal-overlay', '#tt']
    .map((selector) => document.querySelector(selector).parentElement.className.split(' ')[0]));
  await page.waitForSelector('.frame-wrap > .fs-bar');
  assert.deepEqual(await places(), ['fs-bar', 'frame-wrap', 'frame-wrap']);
  const inFullscreen = await nodeCentre(page, '{target}/src/app.js');
  await page.mouse.click(inFullscreen.x, inFullscreen.y);
  await dialogShown();
  assert.ok(await page.evaluate(() => document.fullscreenElement.contains(document.getElementById('node-modal-overlay'))));
  await page.mouse.move(600, 10);
  await page.waitForSelector('.frame-wrap > .fs-bar.visible');

  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.querySelector('.frame-wrap > .fs-bar'));
  assert.deepEqual(await page.evaluate(() => ['header', '#node-modal-overlay', '#tt']
    .map((selector) => document.querySelector(selector).parentElement.tagName)), ['BODY', 'BODY', 'BODY']);
  assert.equal(await page.evaluate(() => document.querySelector('header').nextElementSibling.tagName), 'MAIN');
  assert.deepEqual(page.errors, []);
});

// Full screen and the node dialog both take the header; whichever lets go first, it ends in
// its own place once both have.
test('the header comes back whichever of the dialog and full screen lets go first', async (t) => {
  const page = await openFramed(browser, pages.diff);
  const dialog = (display) => page.waitForFunction((d) => document.getElementById('node-modal-overlay')?.style.display === d, display);
  for (const closeDialogFirst of [true, false]) {
    const centre = await nodeCentre(page, '{target}/src/a.js');
    await page.mouse.click(centre.x, centre.y);
    await dialog('flex');
    assert.equal(await page.evaluate(() => document.querySelector('header').closest('#node-modal-overlay') !== null), true);
    // The button lies under the dialog: the keyboard presses it.
    await page.focus('.zoom-btn[data-zoom="fullscreen"]');
    await page.keyboard.press('Enter');
    // The element is full screen a frame before the change event that moves the header.
    const entered = await page.waitForFunction(() => document.fullscreenElement !== null && document.querySelector('.frame-wrap > .fs-bar'),
      null, { timeout: 3000 }).then(() => true, () => false);
    if (!entered) {
      t.skip('this chromium shows nothing full screen');
      return;
    }
    assert.equal(await page.evaluate(() => document.querySelector('header').parentElement.parentElement.className), 'frame-wrap');
    if (closeDialogFirst) {
      await page.click('#node-modal-close');
      await dialog('none');
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => !document.querySelector('.frame-wrap > .fs-bar'));
    } else {
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => !document.querySelector('.frame-wrap > .fs-bar'));
      assert.equal(await page.evaluate(() => document.querySelector('header').closest('#node-modal-overlay') !== null), true);
      await page.click('#node-modal-close');
      await dialog('none');
    }
    assert.deepEqual(await page.evaluate(() => {
      const header = document.querySelector('header');
      return [header && header.parentElement.tagName, header && header.nextElementSibling.tagName,
        document.querySelectorAll('.fs-bar').length, document.getElementById('node-modal-overlay').parentElement.tagName];
    }), ['BODY', 'MAIN', 0, 'BODY'], closeDialogFirst ? 'dialog closed first' : 'full screen left first');
  }
  assert.deepEqual(page.errors, []);
});
