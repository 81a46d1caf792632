'use strict';
// Debian's chromium reached over a bare DevTools pipe on which no domain is enabled: playwright's
// session enables the network and page domains, routes requests and adds its own script world,
// and with them chromium keeps and decodes the whole page text once more and parses it more
// slowly (on the 5,000-file page its first click is answered 0.4–0.7 s later), which a person's
// browser does not do. The benches that time a page's loading use this one.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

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

// Runs `use` with a command sender bound to a new blank tab, and closes the tab after it.
async function inNewTab(browser, use) {
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
  try {
    return await use((method, params) => browser.send(method, params, sessionId));
  } finally {
    await browser.send('Target.closeTarget', { targetId });
  }
}

// The value of a page expression, awaited when it is a promise.
async function evaluate(send, expression) {
  return (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.value;
}

module.exports = { launchBare, inNewTab, evaluate };
