'use strict';
// Snapshot text that looks like markup or script is shown as text and never runs: the
// snapshot's ids, names, paths, command, git facts, stage names and preset texts all carry
// payloads that set window.__pwned or open an alert if they ever reach the page as markup.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  repoRoot, tempPath, writeJson, writeReport, launchBrowser, waitForFrame, openFramed, pickFile,
} = require('./harness');

const payload = [
  '</script><script>window.__pwned="script";alert(1)</script>',
  '<img src=x onerror="window.__pwned=\'img\'">',
  '"\'><svg onload=window.__pwned=\'svg\'>',
  '`${window.__pwned="template"}`',
  'a\u2028b\u2029c',
  'x"]#y.z:w[v\\u',
  '<!--',
].join(' ');
// The title shows the target's last path part, so that part holds everything but "/".
const titlePayload = payload.replaceAll('/', '');

let browser;
let hostilePage;
let snapshot;

function hostileSnapshot(source) {
  const snap = JSON.parse(fs.readFileSync(source, 'utf8'));
  const files = snap.graphs.files;
  const renamed = new Map(files.nodes.map((node, index) => [node.id, `${node.id}#${index} ${payload}`]));
  for (const node of files.nodes) {
    node.id = renamed.get(node.id);
    node.name = `${node.name} ${payload}`;
    if (typeof node.path === 'string') node.path = `${node.path} ${payload}`;
  }
  for (const edge of files.edges) {
    edge.source = renamed.get(edge.source) ?? edge.source;
    edge.target = renamed.get(edge.target) ?? edge.target;
  }
  for (const cycle of files.cycles) cycle.nodes = cycle.nodes.map((id) => renamed.get(id) ?? id);
  for (const spec of Object.values(files.node_attributes)) {
    spec.label = `${spec.label} ${payload}`;
    spec.description = payload;
  }
  snap.command = `quorvix report ${payload}`;
  snap.target = `/home/u/${titlePayload}`;
  snap.workspace = snap.target;
  snap.git = { branch: `feature/${payload}`, commit: payload, dirty_files: 3 };
  snap.timings = [{ stage: `parse ${payload}`, ms: 12 }];
  snap.presets = (snap.presets || []).map((preset) =>
    ({ ...preset, id: payload, label: payload, title: payload, prompt: `${payload}\n**bold** [x](javascript:alert(1))` }));
  return snap;
}

before(async () => {
  writeReport('shop', path.join(repoRoot, 'examples', 'shop'), { json: true });
  snapshot = hostileSnapshot(tempPath('shop.json'));
  hostilePage = writeReport('hostile', writeJson('hostile.json', snapshot), { baseline: writeJson('hostile-base.json', snapshot) });
  browser = await launchBrowser();
});
after(() => browser?.close());

function assertNothingRan(page) {
  return page.evaluate(() => ({
    pwned: window.__pwned,
    handlers: document.querySelectorAll('[onerror], [onload]').length,
    scripts: document.querySelectorAll('script:not([type="application/json"])').length,
  })).then((state) => {
    assert.equal(state.pwned, undefined);
    assert.equal(state.handlers, 0);
    assert.equal(state.scripts, 2 + 13, 'the two libraries and the page modules, nothing more');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
  });
}

async function popupText(page, side) {
  await page.click(`.snap-group[data-snap="${side}"] .snap-edit`);
  await page.waitForSelector('#snap-popup:not([hidden])');
  return page.evaluate(() => {
    const popup = document.getElementById('snap-popup');
    return {
      command: popup.querySelector('textarea').value,
      copy: popup.querySelector('.sp-copy').dataset.copy,
      rows: [...popup.querySelectorAll('.sp-row')].map((row) => [row.querySelector('.sp-key').textContent,
        row.querySelector('.sp-val').textContent]),
    };
  });
}

test('hostile snapshot text is shown literally in the header and the popup, and nothing runs', async () => {
  const page = await openFramed(browser, hostilePage, { query: `?node=${encodeURIComponent(payload)}&level=${encodeURIComponent(payload)}` });
  assert.deepEqual(await page.evaluate(() => [
    document.getElementById('title').textContent, document.getElementById('title').title,
    document.getElementById('meta-current-name').textContent, document.getElementById('meta-current-commit').textContent,
  ]), [titlePayload, titlePayload, `feature/${payload}`, ` ${payload.slice(0, 8)}`]);

  const popup = await popupText(page, 'current');
  assert.equal(popup.command, snapshot.command);
  assert.equal(popup.copy, snapshot.command);
  assert.deepEqual(popup.rows.slice(2), [['Branch', `feature/${payload}`], ['Commit hash', payload],
    ['Dirty files', '3'], [`parse ${payload}`, '12 ms']]);
  await page.keyboard.press('Escape');
  await page.keyboard.press('t');
  await popupText(page, 'baseline');
  await assertNothingRan(page);
});

test('a hostile report page loaded from a file is read without running its scripts', async () => {
  const page = await openFramed(browser, writeReport('plain', path.join(repoRoot, 'examples', 'shop')));
  await page.click('.snap-group[data-snap="current"] .snap-edit');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Set baseline")', hostilePage);
  await page.waitForFunction(() => !document.body.classList.contains('mode-review'));
  assert.equal(await page.evaluate(() => document.getElementById('meta-baseline-name').textContent), `feature/${payload}`);
  await page.click('.snap-group[data-snap="baseline"] .meta-info');
  await waitForFrame(page);
  await assertNothingRan(page);
});
