'use strict';
// File map speed in chromium: layout and drawing time for maps of 500, 2,000 and 5,000 files,
// and the frame rate while panning the largest, counted from a Chromium performance trace.
//
//   cmake --build build --target quorvix && node bench/map-render.js [sizes…]
//
// With --first-draw [rounds] it times instead when a page's map is first drawn (first-draw.js):
// a page of 3 files against a plain page of the same size, and one of 600 files from the click
// on "Render diagram"; QUORVIX_BIN_BEFORE adds a second build to the same rounds.
//
// Pages are written by the built binary (QUORVIX_BIN, else build/cli/quorvix) from synthetic
// snapshots: folders of 25 files, each file importing up to three earlier ones.
const path = require('node:path');
const { launchBrowser, openPage, writeReport } = require('../tests/page/harness');
const { writeSnapshot, syntheticTree } = require('../tests/page/synthetic');
const { firstDrawTable } = require('./first-draw');

const firstDraw = process.argv.includes('--first-draw');
const sizes = process.argv.slice(2).map(Number).filter(Boolean);
const PAN_SECONDS = 4;

// Above the node limit the page asks first; the bench answers by drawing itself (below).
async function openedPage(browser, count) {
  const file = writeReport(`bench-${count}`, writeSnapshot(`bench-${count}`, syntheticTree(count)));
  const page = await openPage(browser, file, { viewport: { width: 1600, height: 1000 } });
  await page.waitForFunction(() => typeof gv !== 'undefined' && gv, null, { timeout: 0 });
  await page.waitForFunction(() => document.querySelector('.map-warning-btn') || document.querySelector('.view').dataset.rendered === 'true');
  return page;
}

// One drawing of the union graph, split into its steps. The layout runs once, on the page's
// thread: the drawing that follows gets Graphviz's answer for the same DOT text from a cache
// (it lays out on the page's thread too, never in the worker), so "SVG into the page" is the
// drawing's own work. "paint" waits for the frame after it.
async function timeDrawing(page) {
  return page.evaluate(async () => {
    const frame = document.querySelector('.svg-frame');
    const { nodes, edges } = unionGraph('files');
    const t0 = performance.now();
    const dot = buildDOT(nodes, edges, 'files');
    const t1 = performance.now();
    const svgText = gv.dot(dot);
    const t2 = performance.now();
    const layout = gv.dot.bind(gv);
    gv.dot = (text) => (text === dot ? svgText : layout(text));
    mapWorker = null;
    await renderSVGNow(frame, nodes, edges, 'files');
    applySideVisibility(frame);
    applySideSizing(frame, 'files');
    const t3 = performance.now();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const t4 = performance.now();
    return {
      nodes: nodes.length,
      edges: frame.querySelectorAll('g.edge').length,
      dotText: t1 - t0,
      layout: t2 - t1,
      svgIntoPage: t3 - t2,
      paint: t4 - t3,
    };
  });
}

// The drag is driven from inside the page, one pointer move per animation frame for
// PAN_SECONDS, so the count of drawn frames shows what the page keeps up with rather than how
// fast the test driver sends input. Frames are counted from the trace (DrawFrame).
async function panFrameRate(browser, page) {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.frame'] });
  const moves = await page.evaluate(async (seconds) => {
    const svg = document.querySelector('.svg-frame svg');
    const box = svg.getBoundingClientRect();
    const at = (dx) => ({ bubbles: true, clientX: box.x + box.width / 2 + dx, clientY: box.y + box.height / 2 });
    svg.dispatchEvent(new MouseEvent('mousedown', at(0)));
    let count = 0;
    const started = performance.now();
    await new Promise((resolve) => {
      const step = (now) => {
        const elapsed = now - started;
        if (elapsed >= seconds * 1000) {
          resolve();
          return;
        }
        document.dispatchEvent(new MouseEvent('mousemove', at(300 * Math.sin(elapsed / 400))));
        count += 1;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    document.dispatchEvent(new MouseEvent('mouseup', at(0)));
    return count;
  }, PAN_SECONDS);
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
  const events = trace.traceEvents || trace;
  const dispatched = events.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'mousemove');
  const first = Math.min(...dispatched.map((e) => e.ts));
  const last = Math.max(...dispatched.map((e) => e.ts));
  const frames = events.filter((e) => e.name === 'DrawFrame' && e.ts >= first && e.ts <= last);
  const seconds = (last - first) / 1e6;
  return { moves, frames: frames.length, seconds, fps: frames.length / seconds };
}

async function firstDrawRun(rounds) {
  const builds = [['after', process.env.QUORVIX_BIN || path.join(__dirname, '..', 'build', 'cli', 'quorvix')]];
  if (process.env.QUORVIX_BIN_BEFORE) builds.unshift(['before', process.env.QUORVIX_BIN_BEFORE]);
  const pages = builds.map(([label, binary]) => {
    process.env.QUORVIX_BIN = binary;
    const page = (count) => writeReport(`first-draw-${count}-${label}`, writeSnapshot(`first-draw-${count}`, syntheticTree(count)));
    return { label, small: page(3), large: page(600) };
  });
  console.log(await firstDrawTable(pages, rounds));
}

async function mapRenderRun() {
  const browser = await launchBrowser();
  const list = sizes.length ? sizes : [500, 2000, 5000];
  const round = (value) => Math.round(value);
  for (const count of list) {
    const page = await openedPage(browser, count);
    const t = await timeDrawing(page);
    console.log(`${t.nodes} files, ${t.edges} edges: DOT text ${round(t.dotText)} ms, layout ${round(t.layout)} ms, ` +
      `SVG into the page ${round(t.svgIntoPage)} ms, style and paint ${round(t.paint)} ms`);
    if (count === Math.max(...list)) {
      const pan = await panFrameRate(browser, page);
      console.log(`panning ${count} files: ${pan.frames} frames in ${pan.seconds.toFixed(2)} s ` +
        `(${pan.moves} pointer moves) = ${pan.fps.toFixed(1)} frames per second`);
    }
    await page.context().close();
  }
  await browser.close();
}

(firstDraw ? firstDrawRun(sizes[0] || 7) : mapRenderRun());
