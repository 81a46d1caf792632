'use strict';
// The page's snapshot accessors, calc evaluator and text helpers, run from the asset files.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadScripts, same } = require('./harness');

const page = loadScripts(['schema.js', 'utils.js'], { BASELINE: null, CURRENT: null, viewSide: 'current' });

const level = {
  node_attributes: {
    sloc: { value_type: 'int', label: 'SLOC' },
    fan_in: { value_type: 'int', label: 'Fan-in' },
    fan_out: { value_type: 'int', label: 'Fan-out' },
    effort: { value_type: 'float', label: 'Effort' },
    length: { value_type: 'int', label: 'Length' },
    vocabulary: { value_type: 'int', label: 'Vocabulary' },
    mi: { value_type: 'float', label: 'MI' },
    mi_sei: { value_type: 'float', label: 'MI (SEI)' },
    hk: { value_type: 'int', label: 'HK', formula: 'sloc × (fan_in × fan_out)²', calc: 'sloc * (fan_in * fan_out) ** 2' },
    bugs: { value_type: 'float', label: 'Bugs', formula: 'effort^⅔ ÷ 3000', calc: 'effort ** (2/3) / 3000' },
    volume: { value_type: 'float', label: 'Volume', calc: 'length * Math.log2(vocabulary)' },
    sei: { value_type: 'float', label: 'SEI', formula: 'mi + mi_sei', calc: 'mi + mi_sei' },
    named: { value_type: 'str', label: 'Label only' },
    full: { value_type: 'str', label: 'L', name: 'Full name', short: 'S', direction: 'lower_better', abbreviate: 1 },
    bare: {},
  },
  edge_kinds: { uses: { flow: true, label: 'Uses' }, types: { flow: false }, loose: { label: 'Loose' } },
  node_kinds: { library: { external: true }, file: { label: 'File' } },
  cycle_kinds: { mutual: { label: 'Mutual' } },
};

function withSnapshot(snapshot, side = 'current') {
  page.CURRENT = side === 'current' ? snapshot : null;
  page.BASELINE = side === 'baseline' ? snapshot : null;
  page.viewSide = side;
}

test('attribute dictionary lookups fall back as documented', () => {
  withSnapshot({ graphs: { files: level } });
  const cases = [
    ['attrName', 'named', 'Label only'], ['attrShort', 'named', 'Label only'],
    ['attrName', 'bare', 'bare'], ['attrShort', 'bare', 'bare'], ['attrLabel', 'bare', 'bare'],
    ['attrName', 'full', 'Full name'], ['attrShort', 'full', 'S'],
    ['attrType', 'bare', 'str'], ['attrDesc', 'bare', ''], ['attrGroup', 'bare', null],
    ['attrDirection', 'full', 'lower_better'], ['attrAbbrev', 'full', false],
    ['attrLabel', 'missing', 'missing'],
  ];
  for (const [fn, key, expected] of cases) assert.equal(page[fn]('files', key), expected, `${fn}(${key})`);
  same([...page.numericAttrKeys('files')],
    ['sloc', 'fan_in', 'fan_out', 'effort', 'length', 'vocabulary', 'mi', 'mi_sei', 'hk', 'bugs', 'volume', 'sei']);
});

test('edge kinds without an entry or a flow flag count as flow; external comes from node or kind', () => {
  withSnapshot({ graphs: { files: level } });
  same(['uses', 'types', 'loose', 'unknown'].map((k) => page.edgeIsFlow('files', k)), [true, false, true, true]);
  assert.equal(page.edgeKindLabel('files', 'loose'), 'Loose');
  assert.equal(page.edgeKindLabel('files', 'unknown'), 'unknown');
  assert.equal(page.cycleKindLabel('files', 'mutual'), 'Mutual');
  assert.equal(page.isExternalNode({ id: 'a', kind: 'library', external: false }, 'files'), true);
  assert.equal(page.isExternalNode({ id: 'b', kind: 'file', external: true }, 'files'), true);
  assert.equal(page.isExternalNode({ id: 'c', kind: 'file', external: 'yes' }, 'files'), false);
  assert.equal(page.isExternalNode(null, 'files'), false);
});

test('missing snapshots, levels and prototype names read as empty', () => {
  withSnapshot(null);
  same({ ...page.levelSpec('files') }, {});
  same([...page.snapshotPresets()], []);
  withSnapshot({ graphs: { files: level } });
  for (const name of ['__proto__', 'constructor', 'toString', 'hasOwnProperty']) {
    same({ ...page.levelSpec(name) }, {}, name);
    same({ ...page.attrSpec('files', name) }, {}, name);
    assert.equal(page.attrLabel('files', name), name);
    assert.equal(page.isExternalNode({ id: 'x', kind: name }, 'files'), false);
    assert.equal(page.nodeAttr({ id: 'x' }, name), null);
  }
});

test('the side shown rules the dictionaries', () => {
  page.BASELINE = { graphs: { files: { node_attributes: { sloc: { label: 'Old' } } } } };
  page.CURRENT = { graphs: { files: { node_attributes: { sloc: { label: 'New' } } } } };
  page.viewSide = 'baseline';
  assert.equal(page.attrLabel('files', 'sloc'), 'Old');
  page.viewSide = 'current';
  assert.equal(page.attrLabel('files', 'sloc'), 'New');
  page.CURRENT = null;
  assert.equal(page.attrLabel('files', 'sloc'), 'Old');
});

test('calc expressions evaluate without running script', () => {
  const keys = ['a', 'b', 'zero', 'text', 'missing'];
  const node = { a: 2, b: 3, zero: 0, text: 'x', nothing: null };
  const cases = [
    ['a + b * 2', 8], ['(a + b) * 2', 10], ['a - b - 1', -2], ['12 / a / b', 2],
    ['2 ** 3 ** 2', 512], ['(-2) ** 2', 4], ['-(2 ** 2)', -4], ['-2 ** 2', null], ['- a', -2],
    ['a ** -1', 0.5], ['Math.log2(8)', 3], ['Math.log2(zero)', null], ['Math.log2(-1)', null],
    ['a / zero', null], ['missing + 1', 1], ['text + 1', null], ['1.5 * a', 3], ['  a  ', 2],
    ['alert(1)', null], ['Math.max(1,2)', null], ['a, b', null], ['constructor', null], ['a b', null],
    ['(a', null], ['a)', null], ['', null], ['a +', null], ['1.', null], ['Math.log2 8', null],
    ['a;b', null], ['this', null], ['globalThis.x = 1', null], ['`${a}`', null],
  ];
  for (const [calc, expected] of cases) assert.equal(page.evalCalc(calc, node, keys), expected, calc);
});

test('derivation lines put the node values into the formula', () => {
  withSnapshot({ graphs: { files: level } });
  const cases = [
    ['hk', { sloc: 120, fan_in: 3, fan_out: 4 }, '120 × (3 × 4)² = 17280'],
    ['bugs', { effort: 27000 }, '27000^⅔ ÷ 3000 = 0.3'],
    ['bugs', {}, '0^⅔ ÷ 3000 = 0'],
    ['volume', { length: 10, vocabulary: 0 }, ''],
    ['volume', { length: 10, vocabulary: 8 }, '10 * Math.log2(8) = 30'],
    ['sei', { mi: 1.23456, mi_sei: 2 }, '1.235 + 2 = 3.235'],
    ['named', { sloc: 1 }, ''],
  ];
  for (const [key, node, expected] of cases) assert.equal(page.calcDisplay('files', key, node), expected, key);
});

test('calcNum rounds half up to three decimals', () => {
  const cases = [[1.23456, '1.235'], [2.5, '2.5'], [17280, '17280'], [1.0005, '1.001'], [-1.2344, '-1.234'],
    [NaN, 'NaN'], [Infinity, 'Infinity'], ['x', 'x']];
  for (const [value, expected] of cases) assert.equal(page.calcNum(value), expected, String(value));
});

test('number, duration, stage-time and date formats', () => {
  const fmtNum = [[0, '0'], [999999, '1000K'], [1000000, '1M'], [1500000, '1.5M'], [2e9, '2B'], [12345, '12.3K'],
    [10000, '10K'], [9999, '9,999'], [1234, '1,234'], [0.25, '0.3'], [150.6, '151'], [42, '42'], [-1234, '-1,234']];
  for (const [value, expected] of fmtNum) assert.equal(page.fmtNum(value), expected, `fmtNum ${value}`);
  const fmtDuration = [[3725000, '1h 2m 5s'], [59999, '59s'], [0, '0s'], [300000, '5m 0s'], [7207000, '2h 0m 7s']];
  for (const [value, expected] of fmtDuration) assert.equal(page.fmtDuration(value), expected, `fmtDuration ${value}`);
  const fmtMs = [[0, '0 ms'], [999, '999 ms'], [2500, '2.5 s'], [59999, '60.0 s'], [61000, '1m 1s'], [3725000, '62m 5s']];
  for (const [value, expected] of fmtMs) assert.equal(page.fmtMs(value), expected, `fmtMs ${value}`);
  assert.equal(page.fmtDate(''), '');
  assert.equal(page.fmtDate('not a date'), '');
  const local = new Date('2026-03-04T05:06:07Z');
  const pad = (n) => String(n).padStart(2, '0');
  assert.equal(page.fmtDate('2026-03-04T05:06:07Z'),
    `${local.getFullYear()}-${pad(local.getMonth() + 1)}-${pad(local.getDate())} `
    + `${pad(local.getHours())}:${pad(local.getMinutes())}:${pad(local.getSeconds())}`);
});

test('escaping helpers', () => {
  assert.equal(page.escHtml('<a href="x">&amp;</a>'), '&lt;a href="x"&gt;&amp;amp;&lt;/a&gt;');
  assert.equal(page.escAttr('"><img src=x onerror=alert(1)>'), '&quot;&gt;&lt;img src=x onerror=alert(1)&gt;');
  assert.equal(page.escHtml(null), 'null');
  assert.equal(page.escHtml(12), '12');
});

test('a value read from a file is a snapshot only when the walked parts have their types', () => {
  const cases = [
    [{}, true], [{ graphs: {} }, true], [{ graphs: { files: { nodes: [{ id: 'a' }], edges: [] } } }, true],
    [[], false], ['text', false], [5, false],
    [{ graphs: [] }, false], [{ graphs: { files: 'x' } }, false],
    [{ graphs: { files: { nodes: 'abc' } } }, false], [{ graphs: { files: { nodes: [null] } } }, false],
    [{ graphs: { files: { nodes: [{ id: 1 }] } } }, false], [{ graphs: { files: { edges: [{ source: 'a' }] } } }, false],
    [{ graphs: { files: { cycles: [{ nodes: 'ab' }] } } }, false], [{ graphs: { files: { node_attributes: [] } } }, false],
    [{ git: 'main' }, false], [{ timings: {} }, false], [{ presets: [1] }, false],
  ];
  for (const [value, expected] of cases) assert.equal(page.isSnapshotShaped(value), expected, JSON.stringify(value));
});
