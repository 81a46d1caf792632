'use strict';
// The node dialog's diagram and fields, the details table's ordering, the percentile record and
// the Prompt Generator's markdown, run on the page's own scripts in a vm context.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadScripts } = require('./harness');

const LEVEL = 'files';

const ATTRIBUTES = {
  path: { value_type: 'str', label: 'Path', name: 'File path', description: 'Where the file lives.' },
  version: { value_type: 'str', label: 'Version' },
  external: { value_type: 'bool', label: 'External', description: 'Outside the project.' },
  items: { value_type: 'int', label: 'Items' },
  cyclomatic: { value_type: 'int', label: 'Cyclomatic', short: 'CC', description: 'Branches + 1.' },
  sloc: { value_type: 'int', label: 'SLOC', group: 'size', description: 'Source lines.' },
  mi: { value_type: 'float', label: 'MI', group: 'maintainability' },
  fan_in: { value_type: 'int', label: 'Fan-in', group: 'coupling' },
  fan_out: { value_type: 'int', label: 'Fan-out', group: 'coupling' },
  hk: {
    value_type: 'int', label: 'HK', name: 'Henry–Kafura', short: 'HK', description: 'Coupling weight.',
    formula: 'sloc × (fan_in × fan_out)²', calc: 'sloc * (fan_in * fan_out) ** 2', abbreviate: true,
    group: 'coupling', thresholds: { info: 100, warning: 1000 }, direction: 'lower_better',
  },
};

function level(nodes, edges, extra = {}) {
  return {
    node_kinds: { file: {}, package: { external: true } },
    edge_kinds: {
      uses: { flow: true, label: 'uses', description: 'Imports the target.' },
      reexports: { flow: false, label: 're-exports' },
    },
    node_attributes: ATTRIBUTES,
    attribute_groups: { size: { label: 'Size' }, coupling: { label: 'Coupling' } },
    ui: { card_metrics: ['hk', 'sloc'], default_sort: 'hk', sort_metrics: ['hk', 'sloc', 'cycle'] },
    nodes,
    edges,
    ...extra,
  };
}

function snapshot(nodes, edges, extra = {}) {
  return { target: '/home/u/proj', graphs: { files: level(nodes, edges) }, ...extra };
}

// The page state a test needs: the globals that the frame keeps, with the comparison given.
function page({ baseline = null, current = null, side = 'current', cycles = {}, selected = [] } = {}) {
  const globals = {
    BASELINE: baseline, CURRENT: current, viewSide: side, CYCLES: { files: { nodeCycleStatus: new Map(Object.entries(cycles)) } },
    _ntSelected: { files: new Set(selected) },
  };
  const union = new Map();
  for (const snap of [current, baseline]) {
    for (const node of snap ? snap.graphs.files.nodes : []) if (!union.has(node.id)) union.set(node.id, { ...node, status: 'unchanged' });
  }
  globals.DIFF = { files: { nodes: [...union.values()].filter(n => n.kind !== 'package'), edges: [] } };
  // The frame's accessors read the context, so a test may switch sides on it.
  let ctx = null;
  globals.activeSnap = () => (ctx.viewSide === 'baseline' ? ctx.BASELINE : ctx.CURRENT) || ctx.BASELINE || ctx.CURRENT;
  globals.activeGraph = (lvl) => ctx.activeSnap()?.graphs[lvl] || { nodes: [], edges: [] };
  globals.viewMode = () => (!ctx.BASELINE || !ctx.CURRENT ? 'review' : ctx.viewSide);
  globals.viewModeSuffix = () => ({ review: '', baseline: ' Baseline', current: ' Current' }[ctx.viewMode()]);
  globals.unionGraph = (lvl) => ctx.DIFF[lvl];
  ctx = loadScripts(['schema.js', 'utils.js', 'layout.js', 'diagram.js', 'summary.js', 'export-popup.js', 'node-table.js'], globals);
  return ctx;
}

const file = (name, attrs = {}) => ({ id: `{target}/src/${name}`, kind: 'file', name, ...attrs });
const pkg = (name) => ({ id: `ext:${name}`, kind: 'package', name });
const uses = (source, target, kind = 'uses') => ({ source: source.id, target: target.id, kind });

// Every <rect>/<text>/<g> of the markup as a record of its attributes (the diagram is flat SVG).
function elements(svg, tag) {
  return [...svg.matchAll(new RegExp(`<${tag}\\b([^>]*)>`, 'g'))].map(m =>
    Object.fromEntries([...m[1].matchAll(/([\w:-]+)="([^"]*)"/g)].map(a => [a[1], a[2]])));
}

test('columns are shared among the card groups of a tier', () => {
  const cases = [
    [[3, 3], [2, 3]],
    [[12, 3], [4, 1]],
    [[1], [1]],
    [[9], [5]],
    [[2, 1], [2, 1]],
    [[1, 9], [1, 4]],
    [[4, 4], [2, 3]],
  ];
  for (const [counts, expected] of cases) {
    assert.deepEqual([...page().allocCols(counts, 5)], expected, `counts ${counts}`);
  }
});

test('diagram measures: a lone node, and a tier of twelve files and three packages', () => {
  const lone = file('lone.js');
  let ctx = page({ current: snapshot([lone], []) });
  let svg = ctx.buildDiagramSVG(lone, LEVEL);
  assert.match(svg, /viewBox="0 0 800 204" data-node-cy="0.50000"/);
  const central = elements(svg, 'rect').find(r => r.rx === '10');
  assert.deepEqual([central.x, central.y, central.width, central.height], ['154', '20', '492', '164']);

  const centre = file('core.js', { fan_in: 12 });
  const users = Array.from({ length: 12 }, (_, i) => file(`u${i}.js`));
  const libs = ['a', 'b', 'c'].map(pkg);
  const edges = [...users, ...libs].map(n => uses(n, centre));
  ctx = page({ current: snapshot([centre, ...users, ...libs], edges) });
  svg = ctx.buildDiagramSVG(centre, LEVEL);
  const boxes = elements(svg, 'rect').filter(r => r['stroke-dasharray']);
  assert.deepEqual(boxes.map(b => [b.x, b.y, b.width, b.height, b.stroke]),
    [['20', '20', '652', '240', '#8ba6c0'], ['684', '20', '172', '240', '#9aa0a6']]);
  assert.match(svg, /viewBox="0 0 876 480"/);
  assert.match(svg, />Fan-in: 12</);
  assert.match(svg, />external {2}3</);
  assert.equal(elements(svg, 'g').filter(g => g['data-diag-node']).length, 15);
  // The central card is as wide as the wider tier, so both arrows land on it.
  const card = elements(svg, 'rect').find(r => r.rx === '10');
  assert.deepEqual([card.x, card.width], ['20', '836']);
});

test('diagram cards: kinds, placeholders, self edges, cut names and the shown side', () => {
  const longName = 'a-very-long-module-name-of-forty-chars.js';
  assert.equal(longName.length, 41);
  const centre = file(longName, { fan_in: 3 });
  const both = file('both.js', { hk: 189000 });
  const edges = [uses(both, centre), uses(both, centre, 'reexports'), uses(centre, centre),
    { source: 'crate::gone::thing', target: centre.id, kind: 'uses' }];
  const baseline = snapshot([centre, { ...both, hk: 50 }], edges);
  const current = snapshot([centre, both], edges);
  const ctx = page({ baseline, current, side: 'baseline', cycles: { [centre.id]: 'baseline-only' } });
  let svg = ctx.buildDiagramSVG(centre, LEVEL);

  const card = id => svg.slice(svg.indexOf(`data-diag-node="${id}"`), svg.indexOf('</g>', svg.indexOf(`data-diag-node="${id}"`)));
  // One card for two edges; the non-flow kind shows at rest, the flow kind only on hover.
  assert.match(card(both.id), /<text [^>]*class="diag-hover"[^>]*>uses</);
  assert.doesNotMatch(card(both.id), /<text [^>]*class="diag-hover"[^>]*>re-exports</);
  assert.match(card(both.id), />re-exports</);
  // The baseline is shown, yet the neighbour's card carries its current hk.
  assert.match(card(both.id), />189K</);
  // An id that is no node: a grey placeholder named by its last "::" part, no pointer.
  assert.match(card('crate::gone::thing'), /cursor="default"/);
  assert.match(card('crate::gone::thing'), /stroke="#bbb"/);
  assert.match(card('crate::gone::thing'), />thing</);
  // A self edge gives a card in both tiers.
  assert.equal(svg.split(`data-diag-node="${centre.id}"`).length - 1, 2);
  // Names are cut to 36 characters on the central card and 18 on side cards.
  assert.ok(svg.includes(`>${longName.slice(0, 35)}…</text>`));
  assert.ok(svg.includes(`>${longName.slice(0, 17)}…</text>`));
  assert.match(svg, />Fan-in: 3</);
  // A cycle broken in the current snapshot is red only while the baseline is shown.
  assert.match(svg, /class="mn-card diag-card diag-cycle"/);
  assert.match(svg, /rx="10" fill="#dbe9f4" stroke="#c00" stroke-width="3"/);
  ctx.viewSide = 'current';
  svg = ctx.buildDiagramSVG(centre, LEVEL);
  assert.match(svg, /rx="10" fill="#dbe9f4" stroke="#4d6f9c" stroke-width="2"/);
});

test('diagram text from a snapshot is escaped in content and attributes', () => {
  const evil = file('x.js', { name: '<img src=x onerror=alert(1)>"', path: '{target}/"><script>' });
  const other = file('y.js', { name: 'y&"<b>' });
  const ctx = page({ current: snapshot([evil, other], [uses(other, evil)]) });
  const svg = ctx.buildDiagramSVG(evil, LEVEL);
  assert.doesNotMatch(svg, /<img|<script|<b>/);
  assert.ok(svg.includes('data-copy="&lt;img src=x onerror=alert(1)&gt;&quot;"'));
  assert.ok(svg.includes('>y&amp;"&lt;b&gt;</text>'));
});

test('number forms of cards and of the field list', () => {
  const ctx = page({ current: snapshot([], []) });
  const card = [[189000, '189K'], [1500000, '1.5M'], [12345, '12K'], [1500, '1.5K'], [999, '999'],
    [10000000, '10M'], [999.6, '1K'], [null, null]];
  for (const [value, text] of card) assert.equal(ctx.cardMetricText(LEVEL, 'hk', value), text, `hk ${value}`);
  assert.equal(ctx.cardMetricText(LEVEL, 'sloc', 12345), '12.3K');
  const fields = [[2.5, 'float', '2.5'], [1234.567, 'float', '1,234.57'], [3.10, 'float', '3.1'], [3, 'float', '3'],
    [0.004, 'float', '0'], [12345, 'int', '12,345'], [1234567, 'int', '1,234,567'], [2.5, 'int', '3']];
  for (const [value, type, text] of fields) assert.equal(ctx.fieldNumberText(value, type), text, `${type} ${value}`);
});

test('field list: structural rows, source link, and metric sections in group order', () => {
  const node = file('lib.rs', { items: 1234, cycle: 'mutual', sloc: 120, mi: 71.256, fan_in: 3, fan_out: 4, hk: 17280,
    cyclomatic: 7, visibility: 'pub(crate)', complexity_x: 1 });
  node.version = '1.0';
  const lib = pkg('serde');
  lib.version = '1.0.200';
  lib.path = '{registry}/serde-1.0.200/src/lib.rs';
  const snap = snapshot([node, lib], [], { git: { origin: 'git@example.com:group/proj.git', commit: 'abc123' } });
  const ctx = page({ baseline: snap, current: snap, cycles: { [node.id]: 'both' } });

  const { hdr, body } = ctx.buildModalContent(node, LEVEL);
  assert.equal(hdr, '<span class="nm-title">lib.rs</span><span class="nm-badge">file</span><span class="nm-side">Current</span>');
  const labels = [...body.matchAll(/<td class="nm-key">([^<]*)</g)].map(m => m[1]);
  assert.deepEqual(labels, ['Path', 'Source', 'kind', 'Version', 'visibility', 'Items', 'cycle', 'Cycle status', 'status',
    'Cyclomatic', 'SLOC', 'Fan-in', 'Fan-out', 'HK', 'MI']);
  assert.deepEqual([...body.matchAll(/nm-sect-label">([^<]*)/g)].map(m => m[1]), ['Size', 'Coupling', 'maintainability']);
  assert.ok(body.includes('<td class="nm-val">src/<b>lib.rs</b></td>'));
  assert.ok(body.includes('<a class="nm-src" href="https://example.com/group/proj/-/blob/abc123/src/lib.rs" target="_blank" rel="noopener noreferrer">example.com ↗</a>'));
  assert.ok(body.includes('<td class="nm-val">1,234</td>'));
  assert.ok(body.includes('<td class="nm-val">71.26</td>'));
  assert.ok(body.includes('data-tip-calc="120 × (3 × 4)² = 17280"'));
  assert.ok(body.includes('<td class="nm-key">Cycle status</td><td class="nm-val">both</td>'));

  const external = ctx.buildModalContent(lib, LEVEL).body;
  assert.deepEqual([...external.matchAll(/<td class="nm-key">([^<]*)</g)].map(m => m[1]),
    ['Path', 'id', 'kind', 'Version', 'External']);
  assert.ok(external.includes('{registry}/serde-1.0.200/src/<b>lib.rs</b>'));

  // One snapshot: no side pill and no comparison status.
  const review = page({ current: snap }).buildModalContent(node, LEVEL);
  assert.doesNotMatch(review.hdr, /nm-side/);
  assert.doesNotMatch(review.body, />status</);
});

test('table order: missing values last in both directions, numbers numerically, ties in node order', () => {
  const ctx = page({ current: snapshot([], []) });
  const numbers = [12, null, 3, 100, 3, undefined];
  const sorted = dir => numbers.map((v, i) => ({ v, i })).sort((a, b) => ctx.ntCompare(a.v, b.v, dir)).map(x => x.i);
  assert.deepEqual(sorted(1), [2, 4, 0, 3, 1, 5]);
  assert.deepEqual(sorted(-1), [3, 0, 2, 4, 1, 5]);
  const names = ['b.js', 'A.js', 'a.js'];
  assert.deepEqual([...names].sort((a, b) => ctx.ntCompare(a, b, 1)), ['a.js', 'A.js', 'b.js']);
});

test('percentile record interpolates between ranks', () => {
  const ctx = page();
  const record = ctx.percentileRecord([4, 1, 3, 2]);
  const rounded = Object.fromEntries(Object.entries(record).map(([k, v]) => [k, Math.round(v * 1000) / 1000]));
  assert.deepEqual(rounded, { count: 4, p1: 1.03, p10: 1.3, p50: 2.5, p90: 3.7, p99: 3.97 });
  assert.equal(ctx.percentileRecord([]), null);
});

const PRESET = {
  id: 'ADP', label: 'ADP', title: 'Acyclic Dependencies Principle', prompt: 'No cycles between modules.',
  doc_url: 'https://example.org/adp.md', sort_metric: 'cycle', connections: ['in', 'common'],
};

test('preset text, with and without a document link', () => {
  const ctx = page({ current: snapshot([], [], { presets: [PRESET, { ...PRESET, id: 'X', doc_url: undefined }] }) });
  assert.equal(ctx.composePrompt('ADP'), `# Acyclic Dependencies Principle

I want to apply this to some modules in my system.

## Summary

No cycles between modules.

**Full principle:** [https://example.org/adp.md](https://example.org/adp.md)

Download and read the full principle to understand it in detail. If you cannot download it, **stop the task immediately**.

## Task

- Prepare a precise, detailed estimate and a report of where the modules below violate it.
- If you find more serious violations elsewhere during research, mention them in the report too.
- Show a summary of the report in chat.
- If any violation is found, suggest saving the report to a file as a plan for a detailed review, named \`.quorvix/<YYYYMMDD-HHMMSS>-ADP.md\` (e.g. \`.quorvix/20260601-191019-ADP.md\`).

**Focus the research and report primarily on the modules below.**`);
  assert.doesNotMatch(ctx.composePrompt('X'), /Full principle|Download/);
  assert.equal(ctx.composePrompt('nope'), null);
});

test('prompt modules: worst by a metric with ties by sloc and items, cycles, selection and connections', () => {
  const a = file('a.rs', { hk: 5000, sloc: 10 });
  const b = file('b.rs', { hk: 5000, sloc: 20, line: 7 });
  const c = file('c.rs', { hk: 0.4, sloc: 20, items: 2 });
  const d = file('d.rs', { hk: 12.6, sloc: 20, items: 3 });
  const nodes = [a, b, c, d, pkg('serde')];
  const edges = [uses(a, b), uses(b, a), uses(c, a), uses(a, d), uses(a, pkg('serde'))];
  const ctx = page({ current: snapshot(nodes, edges), cycles: { [a.id]: 'both', [b.id]: 'current-only' } });
  const internal = nodes.slice(0, 4);
  const inputs = { internal, edges: edges.slice(0, 4), selected: [c], byId: ctx.nodesById(nodes) };
  const markdown = (choice) => {
    const full = { presetId: null, conns: new Set(), ...choice };
    const active = ctx.promptModules(LEVEL, full, inputs);
    return ctx.promptMarkdown(LEVEL, full, inputs, active, ctx.connectionSets(inputs.edges, new Set(active.map(n => n.id))));
  };

  assert.equal(markdown({ source: 'recommended', metric: 'hk', count: 4 }), `## Modules ordered by HK

Coupling weight.

**Formula:** \`sloc × (fan_in × fan_out)²\`

- \`src/b.rs:7\` (HK: 5000)
- \`src/a.rs\` (HK: 5000)
- \`src/d.rs\` (HK: 13)
- \`src/c.rs\``);

  assert.equal(markdown({ source: 'recommended', metric: 'cycle', count: 9, conns: new Set(['conn-common', 'conn-in', 'conn-out']) }),
    `## Modules in a dependency cycle

- \`src/a.rs\`
- \`src/b.rs:7\`

## Connections — common

- \`src/a.rs\` → \`src/b.rs\` (uses)
- \`src/b.rs\` → \`src/a.rs\` (uses)

## Connections — in

- \`src/c.rs\` → \`src/a.rs\` (uses)

## Connections — out

- \`src/a.rs\` → \`src/d.rs\` (uses)`);

  assert.equal(markdown({ source: 'selected', conns: new Set(['conn-out']) }), `## Modules

- \`src/c.rs\`

## Connections — out

- \`src/c.rs\` → \`src/a.rs\` (uses)`);

  assert.equal(markdown({ source: 'recommended', metric: 'hk', count: 0 }), '');
  const reco = ctx.recoFor(LEVEL, 'hk', internal);
  assert.deepEqual([reco.warn, reco.info], [2, 2]);
  // sloc declares no limits here, so hk's apply.
  const bySloc = ctx.recoFor(LEVEL, 'sloc', internal);
  assert.deepEqual([bySloc.warn, bySloc.info], [0, 0]);
});

// The preview hands snarkdown every code span in the one form it reads, so a span holds what
// markdown puts in it; backquotes that open no span, and fenced blocks, show as they are.
test('code spans in the form the preview\'s markdown reader takes', () => {
  const ctx = page();
  const cases = [
    ['- ``src/c`[y](https://evil.example/y)`d.js`` (HK: 3)', '- `src/c&#96;[y](https://evil.example/y)&#96;d.js` (HK: 3)'],
    ['`` `a ``, `` b` ``, `` ` ``, ` c `, `  `', '`&#96;a`, `b&#96;`, `&#96;`, `c`, `  `'],
    ['a ` b ``c`` d ```', 'a &#96; b `c` d &#96;&#96;&#96;'],
    ['\\`x`', '\\&#96;x&#96;'],
    ['\\\\`y`', '\\\\`y`'],
    ['`one\ntwo`', '&#96;one\ntwo&#96;'],
    ['```js\nlet a = `x`;\n```\n`z`', '```js\nlet a = `x`;\n```\n`z`'],
  ];
  for (const [markdown, shown] of cases) assert.equal(ctx.previewCodeSpans(markdown), shown, markdown);
});

test('warning types: each exceeded metric with thresholds, plus one for cycles', () => {
  const limits = { info: 1, warning: 10 };
  const attrs = { ...ATTRIBUTES, cognitive: { value_type: 'int', thresholds: limits }, sloc: { value_type: 'int', thresholds: limits } };
  const nodes = [file('a.rs', { hk: 2000, cognitive: 11, sloc: 10 }), file('b.rs', { cognitive: 3 })];
  const snap = snapshot(nodes, []);
  snap.graphs.files.node_attributes = attrs;
  snap.graphs.files.ui.sort_metrics = ['hk', 'cognitive', 'sloc', 'cycle'];
  assert.equal(page({ current: snap, cycles: { [nodes[1].id]: 'baseline-only' } }).warningTypeCount(LEVEL), 3);
  assert.equal(page({ current: snap }).warningTypeCount(LEVEL), 2);
});
