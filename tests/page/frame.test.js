'use strict';
// The page frame in chromium: start-up, header, sides, address and history, the snapshot
// popup and loading snapshot files, on pages the built binary writes.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  repoRoot, fixtureDir, tempPath, writeReport, launchBrowser, waitForFrame, openFramed, pickFile,
} = require('./harness');


let browser;
const pages = {};
const files = {};

before(async () => {
  pages.review = writeReport('review', path.join(fixtureDir, 'javascript-modules'), { json: true });
  files.reviewJson = tempPath('review.json');
  pages.typescript = writeReport('typescript', path.join(fixtureDir, 'typescript-project'));
  files.baseJson = tempPath('base.json');
  writeReport('base', path.join(repoRoot, 'examples', 'shop'), { json: true, branch: 'release', commit: 'aaaabbbbccccdddd' });
  pages.diff = writeReport('shop', path.join(repoRoot, 'examples', 'shop'),
    { baseline: files.baseJson, json: true, branch: 'feature/x', commit: 'fedcba9876543210' });

  const diffText = fs.readFileSync(pages.diff, 'utf8');
  const element = (id) => new RegExp(`(<script type="application/json" id="${id}">)[^<]*(</script>)`);
  files.baselineOnlyPage = tempPath('baseline-only.html');
  fs.writeFileSync(files.baselineOnlyPage, diffText.replace(element('qx-current'), '$1null$2'));
  files.emptyPage = tempPath('empty.html');
  fs.writeFileSync(files.emptyPage, diffText.replace(element('qx-current'), '$1null$2').replace(element('qx-baseline'), '$1$2'));
  files.wrongShapePage = tempPath('wrong-shape.html');
  fs.writeFileSync(files.wrongShapePage, diffText.replace(element('qx-current'),
    '$1{"target":"/w/odd","graphs":{"files":{"nodes":"abc","edges":7}}}$2'));
  for (const [name, text] of [['invalid', '{ "graphs": '], ['wrongShape', '{"graphs":{"files":{"nodes":"abc"}}}'],
    ['noGraphs', '{"target":"/x/bare"}'],
    ['longTarget', JSON.stringify({ target: `/x/${'a-very-long-project-directory-name-'.repeat(8)}end` })], ['notHtml', 'plain text, no snapshot here']]) {
    files[name] = tempPath(`${name}.json`);
    fs.writeFileSync(files[name], text);
  }
  browser = await launchBrowser();
});
after(() => browser?.close());

function header(page) {
  return page.evaluate(() => {
    const shown = (el) => !el.hidden && getComputedStyle(el).display !== 'none';
    const control = (side) => {
      const el = document.querySelector(`.snap-group[data-snap="${side}"]`);
      return shown(el) ? document.getElementById(`meta-${side}-info`).textContent + (el.classList.contains('snap-active') ? ' *' : '') : null;
    };
    return {
      review: document.body.classList.contains('mode-review'),
      title: document.getElementById('title').textContent,
      toggle: shown(document.getElementById('meta-mode')),
      baseline: control('baseline'),
      current: control('current'),
      side: viewSide,
      address: location.search,
    };
  });
}

async function popupTexts(page, side) {
  await page.click(`.snap-group[data-snap="${side}"] .snap-edit`);
  await page.waitForSelector('#snap-popup:not([hidden])');
  return page.evaluate(() => {
    const popup = document.getElementById('snap-popup');
    return {
      side: popup.querySelector('.sp-side').textContent,
      labels: [...popup.querySelectorAll('.sp-label')].map((el) => el.textContent),
      rows: Object.fromEntries([...popup.querySelectorAll('.sp-row')].map((row) =>
        [row.querySelector('.sp-key').textContent, row.querySelector('textarea')?.value ?? row.querySelector('.sp-val').textContent])),
      actions: [...popup.querySelectorAll('.sp-action')].map((el) => el.textContent),
    };
  });
}

async function clickAction(page, label) {
  await page.click(`#snap-popup .sp-action:text-is("${label}")`);
}

test('a review page starts with the current side, no toggle, and ignores side=baseline', async () => {
  for (const [file, title] of [[pages.review, 'javascript-modules'], [pages.typescript, 'typescript-project']]) {
    const page = await openFramed(browser, file, { query: '?side=baseline' });
    assert.deepEqual(await header(page), {
      review: true, title, toggle: false, baseline: null, current: 'main 01234567 *', side: 'current', address: '?side=baseline',
    });
    await page.keyboard.press('t');
    assert.equal(await page.evaluate(() => viewSide), 'current');
    assert.equal(await page.evaluate(() => document.getElementById('title').title), title);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('a diff page shows both controls; the toggle, the key t and a control switch sides', async () => {
  const page = await openFramed(browser, pages.diff);
  assert.deepEqual(await header(page), {
    review: false, title: 'shop', toggle: true, baseline: 'release aaaabbbb', current: 'feature/x fedcba98 *', side: 'current', address: '',
  });
  await page.click('#meta-mode');
  assert.deepEqual(await page.evaluate(() => [viewSide, location.search, history.state.side]), ['baseline', '?side=baseline', 'baseline']);
  assert.equal((await header(page)).baseline, 'release aaaabbbb *');
  await page.keyboard.press('T');
  assert.equal(await page.evaluate(() => viewSide), 'current');
  await page.click('.snap-group[data-snap="baseline"] .meta-info');
  assert.equal(await page.evaluate(() => viewSide), 'baseline');
  await page.keyboard.press('Control+t');
  assert.equal(await page.evaluate(() => viewSide), 'baseline');

  await page.click('.node-table-wrap > .node-table-header');
  await page.click('.nt-search-input');
  await page.keyboard.type('tt');
  assert.deepEqual(await page.evaluate(() => [viewSide, document.querySelector('.nt-search-input').value]), ['baseline', 'tt']);

  await page.click('#summary-header');
  assert.equal(await page.evaluate(() => document.querySelector('section.summary').classList.contains('collapsed')), false);
  await page.click('#summary-header');
  assert.equal(await page.evaluate(() => document.querySelector('section.summary').classList.contains('collapsed')), true);
  assert.deepEqual(page.errors, []);
});

test('the shown side comes back on reload and through back and forward', async () => {
  const page = await openFramed(browser, pages.diff, { query: '?side=baseline' });
  assert.equal((await header(page)).side, 'baseline');
  await page.reload();
  await waitForFrame(page);
  assert.equal((await header(page)).side, 'baseline');

  await page.evaluate(() => navPush('files'));
  assert.equal(await page.evaluate(() => location.search), '?level=files&side=baseline');
  await page.click('#meta-mode');
  await page.evaluate(() => navPush('files', 'some/node.js'));
  assert.equal(await page.evaluate(() => location.search), '?level=files&side=current&node=some%2Fnode.js');
  await page.goBack();
  await page.waitForFunction(() => location.search === '?level=files&side=current');
  await page.click('#meta-mode');
  await page.goForward();
  await page.waitForFunction(() => viewSide === 'current');
  await page.goBack();
  await page.waitForFunction(() => viewSide === 'baseline');
  assert.deepEqual(page.errors, []);
});

test('the address opens a node dialog on its side, and back and forward reopen and close it', async () => {
  const id = '{target}/src/cart/cart.js';
  const page = await openFramed(browser, pages.diff, { query: `?side=baseline&node=${encodeURIComponent(id)}` });
  await page.waitForSelector('#node-modal-overlay', { state: 'visible' });
  assert.deepEqual(await page.evaluate(() => [viewSide, _modalNode.id, history.state]),
    ['baseline', id, { level: 'files', node: id }]);
  await page.click('#meta-mode');
  assert.deepEqual(await page.evaluate(() => [viewSide, _modalNode.id]), ['current', id], 'the dialog follows the side');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#node-modal-overlay', { state: 'hidden' });
  await page.goBack();
  await page.waitForSelector('#node-modal-overlay', { state: 'visible' });
  await page.goForward();
  await page.waitForSelector('#node-modal-overlay', { state: 'hidden' });
  assert.deepEqual(page.errors, []);
});

test('a prompt generator address comes back with its selection', async () => {
  const id = '{target}/src/index.js';
  const page = await openFramed(browser, pages.diff, { query: `?ep=files&epsel=${encodeURIComponent(id)}` });
  await page.waitForSelector('#export-popup-overlay', { state: 'visible' });
  assert.deepEqual(await page.evaluate(() => [..._ntSelected.files]), [id]);
  assert.deepEqual(page.errors, []);
});

test('address parameters naming no level or node leave the page working', async () => {
  const page = await openFramed(browser, pages.diff, { query: '?level=__proto__&node=%3Cimg%3E&side=constructor' });
  assert.deepEqual(await page.evaluate(() => [currentLevel(), viewSide]), ['files', 'current']);
  assert.deepEqual(page.errors, []);
});

test('the snapshot popup shows the facts of each side and toggles from its gear', async () => {
  const page = await openFramed(browser, pages.diff);
  const current = await popupTexts(page, 'current');
  assert.equal(current.side, 'Current · currently shown');
  assert.deepEqual(current.labels, ['General', 'Git', 'Duration', 'Actions']);
  assert.match(current.rows.Generated, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(diff \d+s\)$/);
  assert.match(current.rows.Command, /^quorvix report .*--baseline/);
  assert.equal(current.rows.Branch, 'feature/x');
  assert.equal(current.rows['Commit hash'], 'fedcba9876543210');
  assert.equal(current.rows['Dirty files'], '0 (clean)');
  assert.match(current.rows.complexity, /^\d+(\.\d)? m?s$/);
  assert.deepEqual(current.actions, ['↑ Replace current', '✕ Remove current']);
  assert.equal(await page.evaluate(() => viewSide), 'current', 'the gear does not switch sides');

  await page.click('.snap-group[data-snap="current"] .snap-edit');
  assert.equal(await page.isHidden('#snap-popup'), true);

  const baseline = await popupTexts(page, 'baseline');
  assert.equal(baseline.side, 'Baseline');
  assert.doesNotMatch(baseline.rows.Generated, /diff/);
  assert.deepEqual(baseline.actions, ['↑ Replace baseline', '✕ Remove baseline']);
  const box = await page.locator('#snap-popup').boundingBox();
  const control = await page.locator('.snap-group[data-snap="baseline"]').boundingBox();
  assert.ok(Math.abs(box.y - (control.y + control.height + 6)) < 1 && Math.abs(box.x - control.x) < 1);
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#snap-popup'), true);
  await popupTexts(page, 'baseline');
  await page.mouse.click(600, 600);
  assert.equal(await page.isHidden('#snap-popup'), true);
  assert.deepEqual(page.errors, []);
});

test('the popup fits a narrow window whole, and its copy button copies the command', async () => {
  let page;
  let rows;
  for (const width of [560, 420]) {
    page = await openFramed(browser, pages.diff, { viewport: { width, height: 900 } });
    ({ rows } = await popupTexts(page, 'current'));
    await page.waitForFunction(() => document.getElementById('snap-popup').style.left !== '');
    const box = await page.locator('#snap-popup').boundingBox();
    assert.ok(Math.abs(box.x + box.width - (width - 8)) < 1, `popup ends 8 px from the right edge: ${JSON.stringify(box)}`);
    const spilled = await page.evaluate(() => {
      const popup = document.getElementById('snap-popup');
      const right = popup.getBoundingClientRect().right - parseFloat(getComputedStyle(popup).paddingRight);
      return [...popup.querySelectorAll('.sp-key, .sp-val, textarea, button')]
        .filter((el) => el.getBoundingClientRect().right > right + 0.5).map((el) => el.textContent || el.tagName);
    });
    assert.deepEqual(spilled, [], `nothing sticks out of the popup at ${width} px`);
    assert.deepEqual(page.errors, []);
  }

  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#snap-popup .sp-copy');
  await page.waitForFunction(() => document.querySelector('#snap-popup .sp-copy').textContent === '✓');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), rows.Command);
  await page.waitForFunction(() => document.querySelector('#snap-popup .sp-copy').textContent === '⧉');
});

test('in a window too low for it the popup stays inside and its content scrolls', async () => {
  const page = await openFramed(browser, pages.diff, { viewport: { width: 1280, height: 330 } });
  await popupTexts(page, 'current');
  await page.waitForFunction(() => document.getElementById('snap-popup').style.top !== '');
  const popup = page.locator('#snap-popup');
  const box = await popup.boundingBox();
  const control = await page.locator('.snap-group[data-snap="current"]').boundingBox();
  assert.ok(box.y >= control.y + control.height + 6 - 1 && box.y + box.height <= 330 - 8 + 1,
    `popup below its control and inside the window: ${JSON.stringify(box)}`);
  assert.ok(await popup.evaluate((el) => el.scrollHeight > el.clientHeight), 'the content scrolls');
  await page.click('#snap-popup .sp-action:text-is("✕ Remove current")');
  assert.equal(await page.evaluate(() => CURRENT), null);
  assert.deepEqual(page.errors, []);
});

// The popup opens from the header an overlay has borrowed; Escape takes it away alone.
test('Escape closes the snapshot popup alone over the dialog and over the prompt generator', async () => {
  const page = await openFramed(browser, pages.diff);
  await page.click('.node-table-wrap > .node-table-header');
  const overlayShown = (id) => page.evaluate((overlay) => document.getElementById(overlay)?.style.display === 'flex', id);
  for (const [overlay, open] of [
    ['node-modal-overlay', () => page.click('.node-table-wrap tbody tr[data-node-id] td[data-col="name"]')],
    ['export-popup-overlay', () => page.click('#nav-prompt-btn')],
  ]) {
    await open();
    assert.equal(await overlayShown(overlay), true);
    const before = await page.evaluate(() => [history.length, location.search]);
    await page.click('.snap-group[data-snap="baseline"] .snap-edit');
    await page.waitForSelector('#snap-popup:not([hidden])');
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#snap-popup'), true);
    assert.equal(await overlayShown(overlay), true, `${overlay} stays open`);
    assert.deepEqual(await page.evaluate(() => [history.length, location.search]), before);
    await page.keyboard.press('Escape');
    assert.equal(await overlayShown(overlay), false);
  }
  assert.deepEqual(page.errors, []);
});

test('removing and setting snapshots moves between diff and review, one snapshot always remains', async () => {
  const page = await openFramed(browser, pages.diff);
  await popupTexts(page, 'baseline');
  await clickAction(page, '✕ Remove baseline');
  await page.waitForFunction(() => document.body.classList.contains('mode-review'));
  assert.deepEqual(await header(page), {
    review: true, title: 'shop', toggle: false, baseline: null, current: 'feature/x fedcba98 *', side: 'current', address: '',
  });
  assert.deepEqual((await popupTexts(page, 'current')).actions, ['↑ Replace current', '↑ Set baseline']);
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Set baseline")', files.baseJson);
  await page.waitForFunction(() => !document.body.classList.contains('mode-review'));
  assert.equal((await header(page)).baseline, 'release aaaabbbb');
  await waitForFrame(page);

  await popupTexts(page, 'current');
  await clickAction(page, '✕ Remove current');
  await page.waitForFunction(() => document.body.classList.contains('mode-review'));
  assert.deepEqual(await header(page), {
    review: true, title: 'shop', toggle: false, baseline: 'release aaaabbbb', current: null, side: 'baseline', address: '',
  });
  assert.deepEqual((await popupTexts(page, 'baseline')).actions, ['↑ Replace baseline', '↑ Set current']);
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Set current")', files.reviewJson);
  await page.waitForFunction(() => !document.body.classList.contains('mode-review'));
  assert.deepEqual(await header(page), {
    review: false, title: 'javascript-modules', toggle: true, baseline: 'release aaaabbbb *',
    current: 'main 01234567', side: 'baseline', address: '',
  });
  await waitForFrame(page);
  assert.deepEqual([page.errors, page.dialogs], [[], []]);
});

test('replacing a side with another report page takes its current, else its baseline snapshot', async () => {
  const page = await openFramed(browser, pages.review);
  await popupTexts(page, 'current');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', pages.diff);
  await page.waitForFunction(() => document.getElementById('title').textContent === 'shop');
  assert.equal((await header(page)).current, 'feature/x fedcba98 *');

  await popupTexts(page, 'current');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', files.baselineOnlyPage);
  await page.waitForFunction(() => document.getElementById('meta-current-name').textContent === 'release');
  await waitForFrame(page);
  assert.deepEqual([page.errors, page.dialogs], [[], []]);
});

test('files that hold no usable snapshot are refused with an alert and change nothing', async () => {
  const page = await openFramed(browser, pages.review);
  const before = await header(page);
  for (const file of [files.invalid, files.wrongShape, files.emptyPage, files.notHtml]) {
    await popupTexts(page, 'current');
    const dialog = page.waitForEvent('dialog');
    await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', file);
    assert.equal((await dialog).message(), 'Invalid snapshot file', path.basename(file));
    assert.deepEqual(await header(page), before);
  }
  // The same file picked again still reaches the page: the input is cleared after each pick.
  await popupTexts(page, 'current');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', files.noGraphs);
  await page.waitForFunction(() => document.getElementById('title').textContent === 'bare');
  assert.equal((await header(page)).current, 'bare *');
  await waitForFrame(page);
  assert.deepEqual(page.errors, []);
});

test('page styling: hidden floating controls, the toggle hint only in a diff, a long title cut', async () => {
  const page = await openFramed(browser, pages.diff);
  await page.mouse.move(100, 400);
  const looks = () => page.evaluate(() => ({
    controls: ['.size-controls', '.zoom-controls', '.kbd-hints'].map((selector) => {
      const style = getComputedStyle(document.querySelector(selector));
      return `${style.opacity} ${style.pointerEvents}`;
    }),
    toggleHint: getComputedStyle(document.querySelector('#kbd-hints .kbd-hint-toggle')).display,
  }));
  const diff = await looks();
  assert.deepEqual(diff.controls, ['0 none', '0 none', '0 none']);
  assert.notEqual(diff.toggleHint, 'none');
  await page.keyboard.down('Shift');
  // The controls fade in; wait for the end of the transition.
  await page.waitForFunction(() => ['.size-controls', '.zoom-controls', '.kbd-hints']
    .every((selector) => getComputedStyle(document.querySelector(selector)).opacity === '1'));
  assert.deepEqual((await looks()).controls, ['1 auto', '1 auto', '1 auto']);
  await page.keyboard.up('Shift');

  await popupTexts(page, 'baseline');
  await clickAction(page, '✕ Remove baseline');
  await page.waitForFunction(() => document.body.classList.contains('mode-review'));
  assert.equal((await looks()).toggleHint, 'none');

  await popupTexts(page, 'current');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', files.longTarget);
  await page.waitForFunction(() => document.getElementById('title').textContent.endsWith('end'));
  assert.deepEqual(await page.evaluate(() => {
    const title = document.getElementById('title');
    return [title.title === title.textContent, title.clientWidth, title.scrollWidth > title.clientWidth,
      getComputedStyle(title).textOverflow];
  }), [true, 340, true, 'ellipsis']);
  assert.deepEqual(page.errors, []);
});

test('a file without a snapshot empties a side only while the other side has one', async () => {
  const page = await openFramed(browser, pages.diff);
  await popupTexts(page, 'current');
  await pickFile(page, '#snap-popup .sp-action:text-is("↑ Replace current")', files.emptyPage);
  await page.waitForFunction(() => document.body.classList.contains('mode-review'));
  assert.deepEqual(await page.evaluate(() => [CURRENT, viewSide]), [null, 'baseline']);
  assert.deepEqual([page.errors, page.dialogs], [[], []]);
});

test('an embedded snapshot of the wrong shape starts as an empty level', async () => {
  const page = await openFramed(browser, files.wrongShapePage);
  assert.equal((await header(page)).title, 'odd');
  assert.deepEqual(await page.evaluate(() => [activeGraph('files').nodes.length,
    [...new Set(DIFF.files.nodes.map((node) => node.status))]]), [0, ['removed']]);
  assert.deepEqual(page.errors, []);
});
