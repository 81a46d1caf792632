'use strict';
// Pages of large trees and selections in chromium: the work behind each answer must not grow
// faster than the tree, a large map is laid out off the page's thread, and the table and map show
// the same as on a small page.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { writeReport, launchBrowser, openFramed, waitForFrame } = require('./harness');
const { writeSnapshot, syntheticTree } = require('./synthetic');

let browser;
const pages = {};

before(async () => {
  pages.small = writeReport('small', writeSnapshot('small', syntheticTree(40)));
  pages.large = writeReport('large', writeSnapshot('large', syntheticTree(1500)));
  pages.warned = writeReport('warned', writeSnapshot('warned', syntheticTree(501)));
  // 520 files in folders of non-ASCII names, whose ids make an address of about 80 KiB.
  pages.named = writeReport('named', writeSnapshot('named', syntheticTree(520, 'ディレクトリ/'.repeat(2))));
  browser = await launchBrowser();
});
after(() => browser?.close());

// A bound far above the few milliseconds the answer takes, and far below the minutes that work
// growing with the square of the selection would take.
function withinSeconds(seconds, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer within ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A selection of a few hundred short ids stays in the address; one of thousands, which would make
// every load of the page slower, goes to the history entry.
test('the Prompt Generator writes a selection of 500 ids into the address and one of 10,000 into the history entry, each in one piece', async () => {
  for (const [count, where] of [[500, 'address'], [10000, 'entry']]) {
    const page = await openFramed(browser, pages.small);
    const ids = await page.evaluate((n) => {
      const list = Array.from({ length: n }, (_, i) => `{target}/m${i} & n.js`);
      _ntSelected.files = new Set(list);
      return list;
    }, count);
    const [address, held] = await withinSeconds(20, (async () => {
      await page.click('#nav-prompt-btn');
      await page.fill('.exp-rec-count', '7');
      return page.evaluate(() => [location.search, history.state.epsel]);
    })());
    const params = new URLSearchParams(address);
    assert.deepEqual([...params.keys()].slice(0, 4), ['ep', 'epsrc', 'epn', 'epsort'], where);
    assert.deepEqual([params.get('epn'), params.get('epsrc')], ['7', 'rec'], where);
    if (where === 'address') {
      assert.deepEqual([params.getAll('epsel'), held], [ids, undefined]);
    } else {
      assert.deepEqual([params.getAll('epsel'), params.get('epselcount'), held], [[], '10000', ids]);
    }
    assert.deepEqual(page.errors, [], where);
  }
});

// What the Prompt Generator shows and what it works on.
function generatorState(page) {
  return page.evaluate(() => (notice => ({
    shown: document.getElementById('export-popup-overlay')?.style.display,
    markdown: document.getElementById('export-textarea').value,
    count: document.querySelector('.exp-rec-count').value,
    sort: document.querySelector('.exp-sort-select').value,
    source: document.querySelector('input[name="exp-source"]:checked').value,
    conns: [...document.querySelectorAll('.exp-mode-cb input:checked')].map(cb => cb.value),
    selected: _ntSelected.files?.size ?? 0,
    allTicked: document.querySelector('.node-table-wrap .nt-sel-th .nt-cb').checked,
    notice: notice && !notice.hidden ? notice.textContent : null,
  }))(document.querySelector('.exp-notice')));
}

// Waits for a page that was loaded again (not kept whole by the browser) to reopen the generator,
// which its start-up does once Graphviz is loaded, however long that takes.
async function reopened(page) {
  await page.waitForFunction(() => document.getElementById('export-popup-overlay')?.style.display === 'flex',
    null, { timeout: 0 });
  assert.equal(await page.evaluate(() => window.__before), undefined);
  await page.evaluate(() => { window.__before = true; });
}

// A selection that would make the address long enough to slow every load (Chromium could still
// keep it: it drops addresses past 2 MiB) travels with the history entry and comes back wherever
// the entry does.
test('the Prompt Generator comes back with a selection too long for the address on reload, back and forward', async () => {
  const page = await openFramed(browser, pages.named);
  await page.click('.node-table-wrap .node-table-title');
  await page.click('.node-table-wrap .nt-sel-th .nt-cb');
  await page.click('#nav-prompt-btn');
  await page.fill('.exp-rec-count', '7');
  await page.check('.exp-mode-cb input[value="conn-out"]');
  const state = await generatorState(page);
  assert.deepEqual([state.selected, state.count, state.source, state.conns, state.notice],
    [520, '7', 'recommended', ['conn-out'], null]);
  const address = new URL(page.url());
  const ids = await page.evaluate(() => [..._ntSelected.files]);
  const withIds = address.href.length + new URLSearchParams(ids.map(id => ['epsel', id])).toString().length;
  assert.ok(withIds > 64 * 1024 && withIds < 128 * 1024, `${withIds} characters with the ids`);
  assert.deepEqual([...address.searchParams], [['ep', 'files'], ['epsrc', 'rec'], ['epn', '7'], ['epsort', 'hk'],
    ['epconn', 'conn-out'], ['epselcount', '520']]);
  await page.evaluate(() => { window.__before = true; });

  await page.reload();
  await reopened(page);
  assert.deepEqual(await generatorState(page), state);
  assert.equal(page.url(), address.href);

  await page.goto('about:blank');
  await page.goBack();
  await reopened(page);
  assert.deepEqual(await generatorState(page), state);
  await page.goBack();
  await page.goForward();
  await reopened(page);
  assert.deepEqual(await generatorState(page), state);
  assert.deepEqual(await page.evaluate(() => [..._ntSelected.files]), ids);

  // The address alone (a copied link) brings all but the selection, and says so.
  const copied = await openFramed(browser, pages.named, { query: address.search });
  await reopened(copied);
  assert.deepEqual(await generatorState(copied), {
    ...state, selected: 0, allTicked: false,
    notice: 'The selection of 520 files was too long for the page\'s address and did not come with it: select the files again.',
  });

  // Closing takes the selection out of the entry as well as the address.
  await page.click('#export-popup-close');
  assert.deepEqual([new URL(page.url()).search, await page.evaluate(() => 'epsel' in history.state)], ['', false]);
  assert.deepEqual([...page.errors, ...copied.errors], []);
});

test('a selection too long for the address and the history entry is not kept, and the Prompt Generator says so', async () => {
  const page = await openFramed(browser, pages.small);
  await page.evaluate(() => {
    _ntSelected.files = new Set(Array.from({ length: 14000 }, (_, i) => `{target}/src/${'folder/'.repeat(140)}m${i}.js`));
  });
  await page.click('#nav-prompt-btn');
  await page.fill('.exp-rec-count', '3');
  assert.equal((await generatorState(page)).notice,
    'The selection of 14000 files is too long for the page\'s address and its history: a reload will not restore it.');
  assert.deepEqual([...new URL(page.url()).searchParams].slice(-3), [['epn', '3'], ['epsort', 'hk'], ['epselcount', '14000']]);
  await page.reload();
  await reopened(page);
  const { count, source, selected, notice } = await generatorState(page);
  assert.deepEqual([count, source, selected, notice], ['3', 'recommended', 0,
    'The selection of 14000 files was too long for the page\'s address and did not come with it: select the files again.']);
  assert.deepEqual(page.errors, []);
});

// Rows far from the visible part of the table's box stand outside the table; scrolling brings
// them in, and what the table says about all listed rows holds for those too.
test('a table of 1,500 files scrolls to every row and selects rows it does not hold yet', async () => {
  const page = await openFramed(browser, pages.large);
  await page.click('.node-table-wrap .node-table-title');
  await page.click('.node-table-wrap th[data-col="name"]');
  const table = () => page.evaluate(() => {
    const rows = [...document.querySelectorAll('.node-table-wrap tbody tr[data-node-id]')];
    return {
      badge: document.querySelector('.node-table-badge').textContent,
      footer: document.querySelector('.nt-foot td:nth-child(2)').textContent,
      held: rows.length,
      names: rows.map(r => r.querySelector('td[data-col="name"]').textContent),
      selected: rows.filter(r => r.classList.contains('row-selected') && r.querySelector('.nt-cb').checked).length,
      all: document.querySelector('.nt-sel-th .nt-cb').checked,
      indeterminate: document.querySelector('.nt-sel-th .nt-cb').indeterminate,
    };
  });
  const top = await table();
  assert.equal(top.badge, '1500');
  assert.equal(top.footer, '1500');
  assert.ok(top.held < 400, `${top.held} rows held`);
  assert.equal(top.names[0], 'src/d0/f0.js');

  // The box is as high as all rows; its end shows the last rows in order.
  const extent = await page.$eval('.node-table-container', box => {
    box.scrollTop = box.scrollHeight;
    const [, second, third] = box.querySelectorAll('tbody tr[data-node-id]');
    return { height: box.scrollHeight, row: third.getBoundingClientRect().top - second.getBoundingClientRect().top };
  });
  assert.ok(extent.height >= 1500 * extent.row, `${extent.height} px for rows of ${extent.row} px`);
  const expected = Array.from({ length: 1500 }, (_, i) => `src/d${Math.floor(i / 25)}/f${i}.js`)
    .sort(new Intl.Collator().compare);
  await page.waitForFunction((last) => {
    const names = [...document.querySelectorAll('.node-table-wrap tbody td[data-col="name"]')].map(td => td.textContent);
    return names[names.length - 1] === last;
  }, expected[1499]);
  const bottom = await table();
  assert.deepEqual(bottom.names, expected.slice(1500 - bottom.names.length));

  await page.click('.node-table-wrap .nt-sel-th .nt-cb');
  assert.equal(await page.evaluate(() => _ntSelected.files.size), 1500);
  await page.$eval('.node-table-container', box => { box.scrollTop = 0; });
  await page.waitForFunction(() => document.querySelector('.node-table-wrap tbody td[data-col="name"]').textContent === 'src/d0/f0.js');
  const back = await table();
  assert.equal(back.selected, back.held);
  assert.equal(back.all, true);

  // A click on a row held from the start deselects it: the box then counts 1,499 of 1,500.
  await page.click('.node-table-wrap tbody tr[data-node-id]:nth-child(2) .nt-cb');
  const one = await table();
  assert.equal(one.indeterminate, true);
  assert.equal(await page.evaluate(() => _ntSelected.files.size), 1499);
  assert.deepEqual(page.errors, []);
});

// The names of the large page's files, in the table's order when sorted by name.
function largeTableNames() {
  return Array.from({ length: 1500 }, (_, i) => `src/d${Math.floor(i / 25)}/f${i}.js`).sort(new Intl.Collator().compare);
}

// Each keystroke lists the matches from the top, though most of them never had a row yet.
test('a search in a table of 1,500 files lists its matches, keystroke after keystroke', async () => {
  const page = await openFramed(browser, pages.large);
  await page.click('.node-table-wrap .node-table-title');
  await page.click('.node-table-wrap th[data-col="name"]');
  const names = largeTableNames();
  await page.click('.nt-search-input');
  for (const text of ['1', '12', '1']) {
    await page.fill('.nt-search-input', text);
    const shown = await page.evaluate(() => ({
      badge: document.querySelector('.node-table-badge').textContent,
      names: [...document.querySelectorAll('.node-table-wrap tbody td[data-col="name"]')].map(td => td.textContent),
    }));
    const matches = names.filter(name => name.includes(text));
    assert.equal(shown.badge, String(matches.length));
    assert.deepEqual(shown.names, matches.slice(0, shown.names.length));
    assert.ok(shown.names.length >= 30, `${shown.names.length} rows held for "${text}"`);
  }
  assert.deepEqual(page.errors, []);
});

// The first answer to a keystroke holds the visible rows only; the rest of the window follows,
// and scrolling reaches the last match.
test('after a search the table holds its full window and scrolls to the last match', async () => {
  const page = await openFramed(browser, pages.large);
  await page.click('.node-table-wrap .node-table-title');
  await page.click('.node-table-wrap th[data-col="name"]');
  const matches = largeTableNames().filter(name => name.includes('1'));
  await page.click('.nt-search-input');
  await page.fill('.nt-search-input', '1');
  const held = () => page.$$eval('.node-table-wrap tbody td[data-col="name"]', cells => cells.map(td => td.textContent));
  await page.waitForFunction(() => document.querySelectorAll('.node-table-wrap tbody tr[data-node-id]').length > 80);
  const top = await held();
  assert.deepEqual(top, matches.slice(0, top.length));
  await page.$eval('.node-table-container', box => { box.scrollTop = box.scrollHeight; });
  await page.waitForFunction((last) => {
    const names = [...document.querySelectorAll('.node-table-wrap tbody td[data-col="name"]')].map(td => td.textContent);
    return names[names.length - 1] === last;
  }, matches[matches.length - 1]);
  const bottom = await held();
  assert.deepEqual(bottom, matches.slice(matches.length - bottom.length));
  assert.deepEqual(page.errors, []);
});

// What the preview must show in the end: the markdown parsed in one piece, links kept only for
// http(s) and mailto, images as their alt text.
function wholePreview(markdown) {
  const template = document.createElement('template');
  template.innerHTML = previewMarkup(markdown);
  for (const img of template.content.querySelectorAll('img')) img.replaceWith(img.getAttribute('alt') || '');
  for (const a of template.content.querySelectorAll('a')) {
    if (/^(https?|mailto):/i.test(a.getAttribute('href'))) Object.assign(a, { target: '_blank', rel: 'noopener noreferrer' });
    else a.replaceWith(...a.childNodes);
  }
  const box = document.createElement('div');
  box.append(template.content);
  return box.innerHTML;
}

// A preview of thousands of items is put in over several frames; in the end it is the same as
// the markdown parsed at once, and a rebuild keeps the reader's place.
test('the Prompt Generator previews 1,500 modules and their connections whole, and keeps the reader\'s place', async () => {
  const page = await openFramed(browser, pages.large);
  await page.click('.node-table-wrap .node-table-title');
  await page.click('.node-table-wrap .nt-sel-th .nt-cb');
  await page.click('#nav-prompt-btn');
  const whole = async () => {
    const markdown = await page.$eval('#export-textarea', t => t.value);
    const items = markdown.split('\n').filter(line => line.startsWith('- ')).length;
    await page.waitForFunction(n => document.querySelectorAll('#export-preview li').length === n, items, { timeout: 0 });
    assert.equal(await page.$eval('#export-preview', el => el.innerHTML), await page.evaluate(wholePreview, markdown));
    return items;
  };
  assert.equal(await whole(), 1500);
  await page.check('.exp-mode-cb input[value="conn-common"]');
  const withEdges = await whole();
  assert.ok(withEdges > 2000, `${withEdges} items`);

  const topItem = () => page.$eval('#export-preview', el => {
    const box = el.getBoundingClientRect();
    return document.elementFromPoint(box.left + 80, box.top + 30).closest('li').textContent;
  });
  await page.$eval('#export-preview li:nth-of-type(900)', li => li.scrollIntoView());
  const reading = await topItem();
  await page.uncheck('.exp-mode-cb input[value="conn-common"]');
  assert.equal(await topItem(), reading);
  assert.equal(await whole(), 1500);
  assert.equal(await topItem(), reading);
  assert.deepEqual(page.errors, []);
});

// Puts `markdown` into a preview of its own and returns what the preview holds once its last piece
// is in, however long the pieces take: then it holds as many list items as the whole markup.
async function filledPreview(page, markdown, expected) {
  const items = await page.evaluate(html => {
    const template = document.createElement('template');
    template.innerHTML = html;
    return template.content.querySelectorAll('li').length;
  }, expected);
  await page.evaluate(md => {
    window.__preview = document.createElement('div');
    renderPromptPreview(window.__preview, md);
  }, markdown);
  await page.waitForFunction(n => window.__preview.getElementsByTagName('li').length >= n, items, { timeout: 0 });
  return page.evaluate(() => window.__preview.innerHTML);
}

// Markup is cut between list items only where its tags nest; where markdown emphasis runs from
// one item into the next, the parser mends it across items, so such markup goes in whole.
test('a long preview put in piece by piece equals the whole markup, whatever the markdown', async () => {
  const page = await openFramed(browser, pages.small);
  const items = (count, line) => Array.from({ length: count }, (_, i) => line(i)).join('\n');
  const samples = [
    `# P *open\n\n[a [b](https://b.example)](https://a.example) > - q\n\n> - quoted\n\n1. one\n2. two\n\n## Modules\n\n${items(700, i => `- \`src/m${i}.js\` (HK: ${i})`)}\n\n## Connections — in\n\n${items(650, i => `- \`a${i}\` → \`b\` (uses)`)}`,
    `## Modules\n\n${items(900, i => `- \`m${i}\` (k${i % 3 ? '' : '*'}nd) [x](javascript:alert(1)) ![i](https://x/i.png)`)}`,
    `## Modules\n\n${items(900, i => `- \`m${i}\` __a${i % 7 ? '' : '_'}__`)}\n\ntrailing **text`,
    `## Modules\n\n${items(900, i => `- \`m${i}\` *k${i}* [doc](https://d.example/${i}) ![i](x.png)`)}\n\n# End`,
  ];
  for (const markdown of samples) {
    const expected = await page.evaluate(wholePreview, markdown);
    assert.equal(await filledPreview(page, markdown, expected), expected);
  }
  assert.deepEqual(page.errors, []);
});

// The first frame of a long preview is drawn from the markup of the prompt's first lines; text
// further down can change that markup (a link defined at the end), and the top is then put in
// again from the whole.
test('a long preview whose end changes its top ends as the whole markup', async () => {
  const page = await openFramed(browser, pages.small);
  const items = Array.from({ length: 900 }, (_, i) => `- \`m${i}\``).join('\n');
  const markdown = `Read [the doc] first.\n\n## Modules\n\n${items}\n\n[the doc]: https://d.example/doc`;
  const expected = await page.evaluate(wholePreview, markdown);
  assert.match(expected, /<a href="https:\/\/d\.example\/doc"/);
  assert.equal(await filledPreview(page, markdown, expected), expected);
  assert.deepEqual(page.errors, []);
});

async function drawnNodes(page) {
  return page.$$eval('.svg-frame g.node[data-node-id]', groups => groups.length);
}

test('a map drawn at once is laid out on the page\'s thread; one behind the warning gets a worker while it is read', async () => {
  const small = await openFramed(browser, pages.small);
  assert.equal(await drawnNodes(small), 40);
  assert.equal(await small.evaluate(() => mapWorker), undefined);
  const warned = await openFramed(browser, pages.warned);
  await warned.waitForSelector('.map-warning-btn');
  assert.equal(await warned.evaluate(() => mapWorker instanceof Worker), true);
  assert.deepEqual([...small.errors, ...warned.errors], []);
});

// Opens the large page, waits for the start-up to show the map's warning, and draws the map past
// it. The view is marked "rendered" once the warning shows and again once the map is drawn, so
// the mark is taken off in between; the layout takes as long as the machine lets it.
async function drawnPastWarning(file, options) {
  const page = await openFramed(browser, file, options);
  await page.evaluate(() => { document.querySelector('.view.active').dataset.rendered = 'pending'; });
  await page.click('.map-warning-btn');
  await waitForFrame(page);
  return page;
}

test('without workers the map is laid out on the page\'s thread, as drawn by the worker', async () => {
  const page = await drawnPastWarning(pages.warned, { init: () => { delete window.Worker; } });
  assert.equal(await page.evaluate(() => mapWorker), null);
  const onPage = await page.$eval('.svg-frame', frame => frame.innerHTML);
  const worker = await drawnPastWarning(pages.warned);
  assert.equal(await worker.evaluate(() => mapWorker instanceof Worker), true);
  assert.equal(await worker.$eval('.svg-frame', frame => frame.innerHTML), onPage);
  assert.equal(await drawnNodes(page), 501);
  assert.deepEqual([...page.errors, ...worker.errors], []);
  await Promise.all([page.context().close(), worker.context().close()]);
});

// The synthetic comparison of 5,000 files recurses in Graphviz deeper than a worker's stack
// allows (after minutes of layout), though the page's own stack holds it; here the worker's
// Graphviz recurses without end, so its stack runs out at once.
test('a map whose layout runs out of the worker\'s stack is laid out on the page\'s thread', async () => {
  const page = await drawnPastWarning(pages.warned, { init: () => {
    const NativeBlob = Blob;
    window.Blob = function (parts, options) {
      if (parts.length === 2 && String(parts[1]).includes('mapWorkerMain')) {
        const bottomless = `;(() => {
          const library = self['@hpcc-js/wasm/graphviz'].Graphviz;
          const load = library.load.bind(library);
          const deeper = (depth) => deeper(depth + 1) + 1;
          library.load = () => load().then(() => ({ dot: () => deeper(0) }));
        })();`;
        return new NativeBlob([parts[0], bottomless, parts[1]], options);
      }
      return new NativeBlob(parts, options);
    };
  } });
  assert.deepEqual(await page.$$eval('.svg-frame .map-error', shown => shown.map(e => e.textContent)), []);
  assert.equal(await drawnNodes(page), 501);
  assert.equal(await page.evaluate(() => mapWorker), null);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
