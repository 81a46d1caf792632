'use strict';
// Shared by the page tests: writes report pages with the built binary into a temporary
// directory, drives Debian's chromium through playwright-core, and loads the page's own
// scripts into a vm context for the tests of pure functions.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { pathToFileURL } = require('node:url');

const repoRoot = path.resolve(__dirname, '..', '..');
const assetDir = path.join(repoRoot, 'viewer', 'assets');
const fixtureDir = path.join(repoRoot, 'tests', 'fixtures');

function quorvixBinary() {
  const bin = process.env.QUORVIX_BIN || path.join(repoRoot, 'build', 'cli', 'quorvix');
  if (!fs.existsSync(bin)) throw new Error(`quorvix binary not found at ${bin} (set QUORVIX_BIN)`);
  return bin;
}

// One temporary directory per test file, removed when the process ends.
let workDir = null;
function tempDir() {
  if (!workDir) {
    workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvix-page-'));
    process.on('exit', () => fs.rmSync(workDir, { recursive: true, force: true }));
  }
  return workDir;
}

function tempPath(name) {
  return path.join(tempDir(), name);
}

function writeJson(name, value) {
  const file = tempPath(name);
  fs.writeFileSync(file, JSON.stringify(value));
  return file;
}

// Runs `quorvix report` on a tree or a snapshot file and returns the written page's path
// (with a baseline the program names it "…-diff.html"). A tree is copied first, so nothing
// is ever written next to the fixtures.
function writeReport(name, input, {
  baseline, json = false, branch = 'main', commit = '0123456789abcdef', args = [],
} = {}) {
  let source = input;
  if (fs.statSync(input).isDirectory()) {
    source = path.join(tempPath(`${name}-tree`), path.basename(input));
    fs.cpSync(input, source, { recursive: true });
  }
  const html = tempPath(`${name}.html`);
  const argv = ['report', source, '--output.html.path', html,
    '--git.branch', branch, '--git.commit', commit, '--git.dirty-files', '0'];
  if (json) argv.push('--output.json.path', tempPath(`${name}.json`));
  if (baseline) argv.push('--baseline', baseline);
  argv.push(...args);
  execFileSync(quorvixBinary(), argv, { stdio: ['ignore', 'ignore', 'pipe'] });
  return baseline ? html.replace(/\.html$/, '-diff.html') : html;
}

// Starting chromium, loading a page of a few megabytes and its start-up (Graphviz, then the
// map laid out on the page's thread) take as long as a loaded machine lets them: these waits
// end on the browser's and the page's own signals, bound only by the test run's limit.
const launchOptions = {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'],
  timeout: 0,
};

async function launchBrowser() {
  const { chromium } = require('playwright-core');
  return chromium.launch(launchOptions);
}

// A fresh context per page: fixed time zone and locale, no network beyond file:// addresses,
// `init` run before the page's own scripts. Script errors and dialog texts of the page are
// collected (dialogs are dismissed), so a test can assert on them. Every load of the page,
// reloads and history steps included, waits for its load event however long it takes.
async function openPage(browser, file, { query = '', viewport, init } = {}) {
  const context = await browser.newContext({
    timezoneId: 'UTC',
    locale: 'en-US',
    viewport: viewport || { width: 1280, height: 900 },
  });
  await context.route(/^(?!file:)/, (route) => route.abort());
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.setDefaultNavigationTimeout(0);
  page.errors = [];
  page.dialogs = [];
  page.on('pageerror', (error) => page.errors.push(error));
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  await page.goto(pathToFileURL(file).href + query);
  return page;
}

// Waits until the start-up, or a drawing since, has drawn the active view (its `rendered` mark
// is "true"), however long loading Graphviz and the layout take.
async function waitForFrame(page) {
  await page.waitForFunction(() => document.querySelector('.view.active')?.dataset.rendered === 'true',
    null, { timeout: 0 });
}

// Most tests start on a page whose start-up has finished drawing.
async function openFramed(browser, file, options) {
  const page = await openPage(browser, file, options);
  await waitForFrame(page);
  return page;
}

// Picks a file through the hidden input that clicking `selector` opens.
async function pickFile(page, selector, file) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(selector)]);
  await chooser.setFiles(file);
}

// The page's scripts in one vm context, as the page loads them: one shared global scope.
function loadScripts(names, globals = {}) {
  const context = vm.createContext({ console, ...globals });
  for (const name of names) {
    const file = path.join(assetDir, name);
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return context;
}

// Deep equality for values made inside a vm context, whose objects and arrays have that
// context's prototypes: compared as plain data.
function same(actual, expected, message) {
  assert.deepEqual(structuredClone(actual), expected, message);
}

module.exports = {
  repoRoot, fixtureDir, tempPath, writeJson, writeReport,
  launchBrowser, openPage, waitForFrame, openFramed, pickFile, loadScripts, same,
};
