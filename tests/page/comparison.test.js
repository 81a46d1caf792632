'use strict';
// The baseline/current comparison of the page, run from the asset files.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadScripts, same } = require('./harness');

const page = loadScripts(['schema.js', 'utils.js', 'diff.js'], { BASELINE: null, CURRENT: null, viewSide: 'current' });

const kinds = { node_kinds: { file: { label: 'File' }, library: { external: true } } };
const file = (id, extra = {}) => ({ id, kind: 'file', name: id, ...extra });
const edge = (source, target, extra = {}) => ({ source, target, kind: 'uses', ...extra });
const snapshot = (nodes, edges, cycles = []) => ({ graphs: { files: { ...kinds, nodes, edges, cycles } } });

function compare(baseline, current) {
  page.BASELINE = baseline;
  page.CURRENT = current;
  page.viewSide = 'current';
  return { diff: page.computeDiff(baseline, current).files, cycles: page.computeCycles(baseline, current).files };
}

const statuses = (list, key) => Object.fromEntries(list.map((item) => [key(item), item.status]));
const nodeStatuses = (diff) => statuses(diff.nodes, (n) => n.id);
const edgeStatuses = (diff) => statuses(diff.edges, (e) => `${e.source}>${e.target}:${e.kind}`);

test('a snapshot compared with itself is unchanged throughout, its cycle members on both sides', () => {
  const snap = snapshot([file('a'), file('b'), file('lib', { kind: 'library' })],
    [edge('a', 'b'), edge('b', 'a'), edge('a', 'lib')], [{ kind: 'mutual', nodes: ['a', 'b'] }]);
  const { diff, cycles } = compare(snap, snap);
  same(nodeStatuses(diff), { a: 'unchanged', b: 'unchanged' });
  same(edgeStatuses(diff), { 'a>b:uses': 'unchanged', 'b>a:uses': 'unchanged' });
  same([...cycles.nodeCycleStatus], [['a', 'both'], ['b', 'both']]);
  same([cycles.cycleBaseline, cycles.cycleCurrent, cycles.cycleBoth], [0, 0, 2]);
});

test('statuses follow presence and connections, never attribute values', () => {
  const baseline = snapshot(
    [file('kept', { sloc: 10 }), file('gone', { sloc: 5 }), file('touched'), file('quiet')],
    [edge('kept', 'gone'), edge('touched', 'quiet', { line: 3 }), edge('kept', 'touched')]);
  const current = snapshot(
    [file('kept', { sloc: 99 }), file('touched'), file('quiet'), file('new')],
    [edge('touched', 'quiet', { line: 9 }), edge('touched', 'quiet', { kind: 'types' }), edge('new', 'kept')]);
  const { diff } = compare(baseline, current);
  same(diff.nodes.map((n) => n.id), ['kept', 'touched', 'quiet', 'new', 'gone']);
  same(nodeStatuses(diff), {
    kept: 'affected', touched: 'affected', quiet: 'affected', new: 'added', gone: 'removed',
  });
  assert.equal(diff.nodes[0].sloc, 99, 'a node on both sides carries the current values');
  assert.equal(diff.nodes[4].sloc, 5, 'a removed node carries the baseline values');
  same(edgeStatuses(diff), {
    'touched>quiet:uses': 'affected', 'touched>quiet:types': 'added', 'new>kept:uses': 'added',
    'kept>gone:uses': 'removed', 'kept>touched:uses': 'removed',
  });
  assert.equal(diff.edges[0].line, 9);
  assert.equal(baseline.graphs.files.nodes[0].status, undefined, 'the snapshots are not changed');
});

test('unchanged metrics-only changes and edges to external nodes stay out of the comparison', () => {
  const baseline = snapshot([file('a', { hk: 1 }), file('b'), file('lib', { kind: 'library' })],
    [edge('a', 'b'), edge('a', 'lib')]);
  const current = snapshot([file('a', { hk: 2 }), file('b'), file('lib', { kind: 'library' }), file('ext', { external: true })],
    [edge('a', 'b'), edge('a', 'ext'), edge('b', 'nowhere')]);
  const { diff } = compare(baseline, current);
  same(nodeStatuses(diff), { a: 'unchanged', b: 'unchanged' });
  same(edgeStatuses(diff), { 'a>b:uses': 'unchanged' });
});

test('a key seen twice on one side keeps its first place and the later edge', () => {
  const snap = snapshot([file('a'), file('b'), file('c')],
    [edge('a', 'b', { line: 1 }), edge('b', 'c'), edge('a', 'b', { line: 2 })]);
  const { diff } = compare(snap, snap);
  same(diff.edges.map((e) => [e.source, e.target, e.line]), [['a', 'b', 2], ['b', 'c', undefined]]);
});

test('cycle status per node and per pair across the two sides', () => {
  const nodes = ['a', 'b', 'c', 'd', 'e'].map((id) => file(id)).concat(file('lib', { kind: 'library' }));
  const baseline = snapshot(nodes, [], [{ kind: 'mutual', nodes: ['a', 'b'] }, { kind: 'mutual', nodes: ['e', 'lib', 'ghost'] }]);
  const current = snapshot(nodes, [], [{ kind: 'chain', nodes: ['a', 'c', 'd'] }]);
  const { cycles } = compare(baseline, current);
  same(Object.fromEntries(cycles.nodeCycleStatus),
    { a: 'both', b: 'baseline-only', e: 'baseline-only', c: 'current-only', d: 'current-only' });
  same([cycles.cycleBaseline, cycles.cycleCurrent, cycles.cycleBoth], [2, 2, 1]);
  const pairs = [['a', 'b', 'baseline-only'], ['a', 'c', 'current-only'], ['c', 'd', 'current-only'],
    ['b', 'c', 'none'], ['e', 'lib', 'none'], ['a', 'a', 'both']];
  for (const [source, target, expected] of pairs) assert.equal(cycles.edgeCycleStatus(source, target), expected, `${source}-${target}`);
});

test('missing levels, lists of the wrong type and prototype names compare as empty', () => {
  const { diff, cycles } = compare({ graphs: {} }, { graphs: { files: { nodes: 'abc', edges: null, cycles: 7 } } });
  same([diff.nodes.length, diff.edges.length, cycles.nodeCycleStatus.size], [0, 0, 0]);
  const odd = snapshot([file('__proto__'), file('constructor')], [edge('__proto__', 'constructor')],
    [{ kind: 'mutual', nodes: ['__proto__', 'constructor'] }]);
  const result = compare(odd, odd);
  same(nodeStatuses(result.diff), { ['__proto__']: 'unchanged', constructor: 'unchanged' });
  assert.equal(result.cycles.nodeCycleStatus.get('__proto__'), 'both');
  assert.equal(page.computeDiff(odd, odd).__proto__, undefined, 'only the compared level is a key');
  const parsed = JSON.parse('{"id":"p","kind":"file","__proto__":{"polluted":true}}');
  const copy = compare(snapshot([parsed], []), snapshot([parsed], [])).diff.nodes[0];
  assert.equal(copy.polluted, undefined, 'an attribute named __proto__ stays an attribute');
  assert.ok(Object.hasOwn(copy, '__proto__'));
});

test('header facts name each side by branch, else by the last part of the target', () => {
  const cases = [
    [null, { target: '/home/u/proj' }, { target: 'proj', baseline: null, current: { name: 'proj', commit: '' } }],
    [{ target: '/x/old', git: { branch: 'main', commit: '0123456789ab' } }, { workspace: '/w/space', git: { branch: '', commit: 'abc' } },
      { target: 'space', baseline: { name: 'main', commit: '01234567' }, current: { name: 'snapshot', commit: 'abc' } }],
    [{ target: 7, git: 'x' }, null, { target: 'snapshot', baseline: { name: 'snapshot', commit: '' }, current: null }],
    [null, null, { target: 'snapshot', baseline: null, current: null }],
  ];
  for (const [baseline, current, expected] of cases) {
    same(page.computeMeta(baseline, current), expected);
  }
});
