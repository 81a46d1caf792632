'use strict';
// The first click a person makes on a report page: in a chromium that no driver has set up, the
// click lands on the Details table's title as soon as the title is laid out, with no checks
// before it. The page is reached over a bare DevTools pipe on which no domain is enabled:
// playwright's session enables the network and page domains, routes requests and adds its own
// script world, and with them chromium keeps and decodes the whole page text once more and
// parses it more slowly (on the 5,000-file page its first click is answered 0.4–0.7 s later),
// which a person's browser does not do.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

function launchBare() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvix-bench-'));
  const child = spawn('/usr/bin/chromium', ['--headless', '--no-sandbox', '--disable-gpu',
    '--disable-background-networking', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--window-size=1600,1000', 'about:blank'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const calls = new Map();
  let nextId = 0;
  let pending = '';
  // Messages on the pipe end with a NUL character.
  child.stdio[4].on('data', (chunk) => {
    pending += chunk.toString();
    for (let end = pending.indexOf('\0'); end >= 0; end = pending.indexOf('\0')) {
      const message = JSON.parse(pending.slice(0, end));
      pending = pending.slice(end + 1);
      const call = calls.get(message.id);
      if (!call) continue;
      calls.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = ++nextId;
    calls.set(id, { method, resolve, reject });
    child.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  // /usr/bin/chromium is a wrapper script: the browser is asked to close, not the wrapper killed.
  const close = async () => {
    await send('Browser.close');
    await exited;
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { send, close };
}

// Once the title has a box: its centre, and a listener that gives, for the next click, the time
// from the start of the navigation to the second animation frame after the click's handlers, a
// frame that shows the answer.
const TITLE_PLACE = `(() => {
  const title = document.querySelector('.node-table-wrap .node-table-title');
  const box = title && title.getBoundingClientRect();
  if (!box || box.width === 0) return null;
  window.__firstClick = new Promise((resolve) => document.addEventListener('click', () =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now()))), { capture: true, once: true }));
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
})()`;

async function firstClick(browser, file) {
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  await send('Page.navigate', { url: pathToFileURL(file).href });
  let place = null;
  while (!place) place = (await send('Runtime.evaluate', { expression: TITLE_PLACE, returnByValue: true })).result.value;
  for (const type of ['mousePressed', 'mouseReleased']) {
    await send('Input.dispatchMouseEvent', { type, x: place.x, y: place.y, button: 'left', clickCount: 1 });
  }
  const answered = await send('Runtime.evaluate', { expression: 'window.__firstClick', awaitPromise: true, returnByValue: true });
  await browser.send('Target.closeTarget', { targetId });
  return answered.result.value;
}

// The median of `rounds` openings, after one that warms the browser up.
async function medianFirstClick(file, rounds) {
  const browser = launchBare();
  try {
    await firstClick(browser, file);
    const times = [];
    for (let i = 0; i < rounds; i++) times.push(await firstClick(browser, file));
    times.sort((a, b) => a - b);
    return times[Math.floor(rounds / 2)];
  } finally {
    await browser.close();
  }
}

module.exports = { medianFirstClick };
