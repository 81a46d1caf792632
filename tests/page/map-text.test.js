'use strict';
// The file map's DOT text and size rules, the source links and the tooltip markup, run on the
// page's own scripts in a vm context.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadScripts } = require('./harness');

const LEVEL = 'files';

function snapshot(nodes, edges, extra = {}) {
  return {
    target: '/home/u/proj',
    roots: { registry: '/home/u/.cargo/registry' },
    graphs: {
      files: {
        node_kinds: { file: { fill: '#eef', stroke: '#223' }, package: { external: true, plural: 'Packages' } },
        edge_kinds: { uses: { flow: true }, reexports: { flow: true }, contains: { flow: false } },
        node_attributes: { crate: { value_type: 'str', label: 'Crate' } },
        ui: {},
        nodes,
        edges,
        ...extra,
      },
    },
  };
}

function page(state) {
  const globals = {
    BASELINE: null, CURRENT: null, DIFF: {}, CYCLES: {}, viewSide: 'current', nodeSizeMode: 'default',
    ...state,
  };
  globals.activeSnap = () => (globals.viewSide === 'baseline' ? globals.BASELINE : globals.CURRENT)
    || globals.BASELINE || globals.CURRENT;
  globals.activeGraph = (level) => {
    const snap = globals.activeSnap();
    return (snap && snap.graphs[level]) || { nodes: [], edges: [] };
  };
  return loadScripts(['schema.js', 'utils.js', 'diff.js', 'layout.js', 'diagram.js', 'node-table.js'], globals);
}

function cyclesOf(members) {
  return {
    files: {
      nodeCycleStatus: new Map(members.map((id) => [id, 'both'])),
      edgeCycleStatus: (source, target) => (members.includes(source) && members.includes(target) ? 'both' : 'none'),
    },
  };
}

test('DOT text in the default mode: clusters, colours, classes, one arrow per pair, flow only', () => {
  const nodes = [
    { id: '{target}/src/a.js', kind: 'file', name: 'a.js', status: 'unchanged' },
    { id: '{target}/src/b.js', kind: 'module', name: 'say "hi" \\ & &lt;b&gt;', status: 'added' },
    { id: '{target}/main.js', name: 'main.js', status: 'affected' },
  ];
  const edges = [
    { source: '{target}/src/a.js', target: '{target}/src/b.js', kind: 'uses', status: 'added' },
    { source: '{target}/src/a.js', target: '{target}/src/b.js', kind: 'reexports', status: 'added' },
    { source: '{target}/main.js', target: '{target}/src/a.js', kind: 'contains', status: 'unchanged' },
    { source: '{target}/main.js', target: '{target}/src/a.js', kind: 'plugin-kind', status: 'unchanged' },
  ];
  const snap = snapshot(nodes, edges);
  const ctx = page({ CURRENT: snap, CYCLES: cyclesOf(['{target}/src/a.js', '{target}/src/b.js']) });
  assert.equal(ctx.buildDOT(nodes, edges, LEVEL), String.raw`digraph G {
  rankdir=LR;
  graph [bgcolor="white", fontname="Helvetica", pad="0.5", nodesep="0.25", ranksep="1.0"];
  node [shape=box, style=filled, fontname="Helvetica", fontsize=11];
  subgraph "cluster_0" {
    label="src"; color="#cccccc"; fontcolor="#666666";
    "{target}/src/a.js" [id="map-node-0", label="a.js", fillcolor="#eef", color="#223", class="node-file status-unchanged cycle-status-both"];
    "{target}/src/b.js" [id="map-node-1", label="say \"hi\" \\ &amp; &amp;lt;b&amp;gt;", fillcolor="#dbe9f4", color="#4d6f9c", class="node-module status-added cycle-status-both"];
  }
  subgraph "cluster_1" {
    label="_root"; color="#cccccc"; fontcolor="#666666";
    "{target}/main.js" [id="map-node-2", label="main.js", fillcolor="#dbe9f4", color="#4d6f9c", class="node-unknown status-affected cycle-status-none"];
  }
  "{target}/src/a.js" -> "{target}/src/b.js" [color="#4d6f9c", style="solid", class="edge-uses status-added cycle-status-both"];
  "{target}/main.js" -> "{target}/src/a.js" [color="#4d6f9c", style="solid", class="edge-plugin-kind status-unchanged cycle-status-none"];
}`);
});

test('DOT text in a metric mode: circles laid out at the larger side, labelled with the shown node', () => {
  const grown = (sloc) => [{ id: '{target}/g.py', kind: 'file', name: 'g.py', sloc }];
  const union = [{ ...grown(400)[0], status: 'unchanged' }];
  const ctx = page({ BASELINE: snapshot(grown(100), []), CURRENT: snapshot(grown(400), []), nodeSizeMode: 'loc' });
  assert.equal(ctx.buildDOT(union, [], LEVEL), String.raw`digraph G {
  rankdir=LR;
  graph [bgcolor="white", fontname="Helvetica", pad="0.5", nodesep="0.25", ranksep="1.0"];
  node [shape=circle, style=filled, fixedsize=true, width=0.3];
  subgraph "cluster_0" {
    label="_root"; color="#cccccc"; fontcolor="#666666";
    "{target}/g.py" [id="map-node-0", label="400", fontsize=16, fontcolor="#333", fillcolor="#eef", color="#223", width=0.6, class="node-file status-unchanged cycle-status-none"];
  }
}`);
});

test('size rules: diameters, short labels and font sizes', () => {
  const ctx = page({});
  const cases = [
    ['loc', { sloc: 250 }, 0.474, '250', 12],
    ['loc', { loc: 50 }, 0.3, '50', 8],
    ['loc', {}, 0.3, '', 8],
    ['loc', { sloc: 10000 }, 3, '10K', 78],
    ['loc', { sloc: 'many' }, 0.3, '', 8],
    ['hk', { hk: 4000 }, 0.6, '4K', 16],
    ['hk', { hk: 250 }, 0.3, '250', 8],
    ['hk', {}, 0.3, '', 8],
    ['default', { sloc: 900 }, 0, '', 6],
  ];
  for (const [mode, node, diameter, label, font] of cases) {
    const d = ctx.metricNodeDiam(node, mode);
    assert.deepEqual([d, ctx.metricLabel(node, mode), ctx.metricFontSize(d)], [diameter, label, font],
      `${mode} ${JSON.stringify(node)}`);
  }
  assert.deepEqual([1499, 1500, 999999, 1000000, 2.4].map(ctx.fmtMetricShort), ['1K', '2K', '1000K', '1M', '2']);
});

test('cluster of a node: grouping key, folder or root', () => {
  const cases = [
    [{ key: 'crate' }, { id: '{target}/src/a.rs', crate: 'core' }, 'core'],
    [{ key: 'crate' }, { id: '{target}/src/a.rs' }, '(none)'],
    [{ key: 'crate' }, { id: '{target}/src/a.rs', crate: '' }, '(none)'],
    [undefined, { id: '{target}/main.py' }, '_root'],
    [undefined, { id: '{target}/src/a/b.rs' }, 'src/a'],
    [{ function: 'other' }, { id: '/abs/dir/x.js' }, '/abs/dir'],
    [undefined, { id: 'ext:left-pad', kind: 'package' }, 'packages'],
    [undefined, { id: 'ext:x', external: true }, 'external'],
  ];
  for (const [grouping, node, group] of cases) {
    const ctx = page({ CURRENT: snapshot([], [], { ui: grouping ? { grouping } : {} }) });
    assert.equal(ctx.mapGroupName(node, LEVEL), group, node.id);
  }
});

test('web base of a git remote', () => {
  const ctx = page({});
  const cases = [
    ['git@gitlab.example.org:group/proj.git', 'https://gitlab.example.org/group/proj'],
    ['  https://user:secret@gitlab.example.org/group/proj.git/ ', 'https://gitlab.example.org/group/proj'],
    ['HTTP://token@github.com/o/r.GIT', 'HTTP://github.com/o/r'],
    ['https://host/a@b/c', 'https://host/a@b/c'],
    ['ssh://git@host.example:2222/g/p.git', 'https://host.example/g/p'],
    ['ssh://host.example/g/p/', 'https://host.example/g/p'],
    ['host.example:g/p', 'https://host.example/g/p'],
    ['file:///srv/git/p.git', null],
    ['git://host.example/g/p.git', null],
    ['/home/u/repos/proj', null],
    ['', null],
    [undefined, null],
  ];
  for (const [origin, base] of cases) assert.equal(ctx.gitWebBase(origin), base, String(origin));
});

test('addresses of files and nodes', () => {
  const git = (extra) => ({ origin: 'git@gitlab.example.org:group/proj.git', ...extra });
  const ctx = page({
    CURRENT: { ...snapshot([], []), git: { origin: 'https://github.com/o/r', commit: 'abc123' } },
  });
  const cases = [
    [git({ commit: 'abc123', branch: 'main' }), 'src/net/http.rs', undefined,
      'https://gitlab.example.org/group/proj/-/blob/abc123/src/net/http.rs'],
    [git({ branch: 'main' }), 'src/a b.rs', 7, 'https://gitlab.example.org/group/proj/-/blob/main/src/a%20b.rs#L7'],
    [git({}), 'dir/ü#?.rs', Infinity, 'https://gitlab.example.org/group/proj/-/blob/HEAD/dir/%C3%BC%23%3F.rs'],
    [{ origin: 'https://GitHub.com/o/r', commit: 'c1' }, 'x.js', 3, 'https://GitHub.com/o/r/blob/c1/x.js#L3'],
    [{ origin: 'https://notgithub.com/o/r', commit: 'c1' }, 'x.js', null, 'https://notgithub.com/o/r/-/blob/c1/x.js'],
    [git({}), '', 1, null],
    [git({}), 'bad\ud800.js', 1, null],
    [{ origin: '/home/u/proj' }, 'x.js', 1, null],
    [undefined, 'x.js', 1, null],
  ];
  for (const [g, rel, line, url] of cases) assert.equal(ctx.gitSourceUrl(g, rel, line), url, rel);

  assert.equal(ctx.nodeSourceUrl({ id: '{target}/src/x.js', kind: 'file' }, LEVEL, 9),
    'https://github.com/o/r/blob/abc123/src/x.js#L9');
  assert.equal(ctx.nodeSourceUrl({ id: '{target}/', kind: 'file' }, LEVEL), null);
  assert.equal(ctx.nodeSourceUrl({ id: 'ext:lodash', kind: 'package' }, LEVEL), null);
  assert.equal(ctx.nodeSourceUrl({ id: 'vendor/x.js', external: true }), null);
  assert.equal(ctx.nodeSourceUrl(null, LEVEL), null);
});

test('absolute path of an id or a path', () => {
  const ctx = page({ CURRENT: snapshot([], []) });
  const cases = [
    ['{target}/src/a.rs', '/home/u/proj/src/a.rs'],
    ['{registry}/x/Cargo.toml', '/home/u/.cargo/registry/x/Cargo.toml'],
    ['{__proto__}/x', '{__proto__}/x'],
    ['{nowhere}/x', '{nowhere}/x'],
    ['src/a.rs', 'src/a.rs'],
    [null, ''],
  ];
  for (const [input, output] of cases) assert.equal(ctx.absPath(input), output, String(input));
});

test('line of a neighbour: the first flow edge, else the largest line', () => {
  const central = '{target}/c.js';
  const edge = (kind, line, source = '{target}/n.js') => ({ source, target: central, kind, line });
  const cases = [
    [[edge('contains', 12), edge('uses', 30), edge('uses', 5)], 30],
    [[edge('contains', 12), edge('contains', 40)], 40],
    [[edge('uses'), edge('uses', 8, '{target}/other.js')], null],
    [[], null],
  ];
  for (const [edges, line] of cases) {
    const ctx = page({ CURRENT: snapshot([], edges) });
    assert.equal(ctx.connSourceLine('{target}/n.js', central, LEVEL), line);
  }
});

test('tooltip markup keeps snapshot text literal', () => {
  const ctx = page({
    CURRENT: snapshot([], [], { ui: { grouping: { key: 'crate' } } }),
  });
  assert.equal(ctx.renderDescTooltip('a<b', 'one<br/>two <BR > `x<y` <img src=x onerror=alert(1)>', 'f & g', 'f = 1'),
    '<div class="tt-title">a&lt;b</div><div class="tt-formula">f &amp; g</div>' +
    '<div class="tt-formula tt-calc">f = 1</div>' +
    '<div class="tt-desc">one<br>two <br> <code class="tt-code">x&lt;y</code> &lt;img src=x onerror=alert(1)&gt;</div>');
  assert.equal(ctx.renderNodeTooltip({ id: '{target}/src/<i>.rs', name: '<b>x</b>', crate: 'core', hk: 4000, sloc: 12 }, LEVEL),
    '<div class="tt-title">&lt;b&gt;x&lt;/b&gt;</div><div class="tt-desc"><b>path:</b> src/&lt;i&gt;.rs<br>' +
    '<b>crate:</b> core<br><b>hk:</b> 4000<br><b>sloc:</b> 12</div>');
  assert.equal(ctx.renderNodeTooltip({ id: '{target}/', name: '' }, LEVEL), '<div class="tt-title">{target}/</div>');
  assert.match(ctx.renderTooltip('<sloc>', '{"count":3,"p1":1,"p10":2,"p50":3,"p90":4,"p99":5}'),
    /^<div class="tt-title">&lt;sloc&gt; <span class="tt-count">3 nodes<\/span><\/div><table class="tt-tbl">.*<td>p99<\/td><td>5<\/td>/);
});
