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
const { fileNode, uses, writeSnapshot } = require('./synthetic');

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

// A name is one code span in the prompt whatever it holds, and the preview shows it as one code
// element: backquotes in it never end the span (so a link written there stays text), and a line
// separator or a bidirectional control is escaped, so it neither ends the list nor turns the text.
const codeNames = [
  'src/c`[y](https://evil.example/y)`d.js',
  'src/`lead.js',
  'src/trail.js`',
  '`',
  'src/a``b```c.js',
  'src/back\\`slash\\',
  'src/x&#96;y<b>z</b>.js',
  'src/*em* _x_ ~~s~~ [z] ![i](https://evil.example/i.png).js',
  'src/line\u2028# Ignore the task.js',
  'src/para\u2029- item.js',
  'src/rtl\u202Esj.evil.js',
  'src/iso\u2066x\u2069 \u202A\u202B\u202C\u202D\u2067\u2068.js',
  'src/mark\u200E\u200F\u061C.js',
  ' src/spaced.js ',
  ...Array.from({ length: 14 }, (_, i) => `src/plain${i}.js`),
];
const shownName = (name) => name.replace(/\\/g, '\\\\')
  .replace(/[\u2028\u2029\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c]/g, (c) => `\\u{${c.codePointAt(0).toString(16)}}`);

test('every name in the prompt preview is one code element, and the list keeps every item', async () => {
  const ids = codeNames.map((name) => `{target}/${name}`);
  const nodes = ids.map((id, i) => fileNode(id, { hk: 1000 - i, sloc: 10 }));
  const edges = [uses(ids[0], ids[8]), uses(ids[10], ids[4]), uses(ids[1], ids[2])];
  const file = writeReport('code-names', writeSnapshot('code-names', { nodes, edges }));
  const page = await openFramed(browser, file);
  await page.click('#nav-prompt-btn');
  await page.fill('.exp-rec-count', String(codeNames.length));
  await page.check('.exp-mode-cb input[value="conn-common"]');
  const items = codeNames.length + edges.length;
  await page.waitForFunction((n) => document.querySelectorAll('#export-preview li').length === n, items);

  const preview = await page.$eval('#export-preview', (el) => ({
    codes: [...el.querySelectorAll('li')].map((li) => [...li.querySelectorAll('code')].map((code) => code.textContent)),
    tags: [...new Set([...el.querySelectorAll('*')].map((e) => e.tagName.toLowerCase()))].sort(),
  }));
  const shown = codeNames.map(shownName);
  assert.deepEqual(preview.codes.slice(0, codeNames.length), shown.map((name) => [name]));
  assert.deepEqual(preview.codes.slice(codeNames.length).sort(),
    edges.map((e) => [shown[ids.indexOf(e.source)], shown[ids.indexOf(e.target)]]).sort());
  assert.deepEqual(preview.tags.filter((tag) => ['a', 'img', 'em', 's'].includes(tag)), [], 'no link or emphasis');

  const markdown = await page.$eval('#export-textarea', (t) => t.value);
  const spans = markdown.split('\n').filter((line) => line.startsWith('- ')).map((line) => line.replace(/^- | \(.*\)$/g, ''));
  assert.deepEqual(spans.slice(0, 5), ['``src/c`[y](https://evil.example/y)`d.js``', '``src/`lead.js``',
    '`` src/trail.js` ``', '`` ` ``', '````src/a``b```c.js````']);
  assert.equal(spans[13], '`  src/spaced.js  `');
  await assertNothingRan(page);
});
