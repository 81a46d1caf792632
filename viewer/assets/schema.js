'use strict';
// The one module that knows the snapshot's shape. Every lookup by a key that comes from the
// snapshot or the address goes through ownValue, so a key such as "__proto__" or
// "constructor" reads as absent instead of reaching Object.prototype.

function ownValue(obj, key) {
  if (obj === null || typeof obj !== 'object') return undefined;
  return Object.prototype.hasOwnProperty.call(obj, key) ? obj[key] : undefined;
}

function ownObject(obj, key) {
  const value = ownValue(obj, key);
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

function specSnap() {
  const preferred = viewSide === 'baseline' ? BASELINE : CURRENT;
  return preferred || (viewSide === 'baseline' ? CURRENT : BASELINE) || null;
}

function levelSpec(level) {
  return ownObject(ownObject(specSnap(), 'graphs'), level);
}

function attrSpec(level, key) {
  return ownObject(ownObject(levelSpec(level), 'node_attributes'), key);
}

// The first field that is set (not absent, null, false, zero or empty), else the fallback.
function firstSet(spec, fields, fallback) {
  for (const field of fields) {
    const value = ownValue(spec, field);
    if (value) return value;
  }
  return fallback;
}

function attrLabel(level, key) { return firstSet(attrSpec(level, key), ['label'], key); }
function attrName(level, key) { return firstSet(attrSpec(level, key), ['name', 'label'], key); }
function attrShort(level, key) { return firstSet(attrSpec(level, key), ['short', 'label'], key); }
function attrDesc(level, key) { return firstSet(attrSpec(level, key), ['description'], ''); }
function attrFormula(level, key) { return firstSet(attrSpec(level, key), ['formula'], ''); }
function attrType(level, key) { return firstSet(attrSpec(level, key), ['value_type'], 'str'); }
function attrGroup(level, key) { return firstSet(attrSpec(level, key), ['group'], null); }
function attrThresholds(level, key) { return firstSet(attrSpec(level, key), ['thresholds'], null); }
function attrAbbrev(level, key) { return ownValue(attrSpec(level, key), 'abbreviate') === true; }
function attrDirection(level, key) { return firstSet(attrSpec(level, key), ['direction'], null); }

function numericAttrKeys(level) {
  const attributes = ownObject(levelSpec(level), 'node_attributes');
  return Object.keys(attributes).filter((key) => {
    const type = ownValue(attributes[key], 'value_type');
    return type === 'int' || type === 'float';
  });
}

function nodeKindSpec(level, kind) {
  return ownObject(ownObject(levelSpec(level), 'node_kinds'), kind);
}

function isExternalNode(node, level) {
  if (!node || typeof node !== 'object') return false;
  if (ownValue(node, 'external') === true) return true;
  return ownValue(nodeKindSpec(level, ownValue(node, 'kind')), 'external') === true;
}

function externalIdSet(graph, level) {
  const ids = new Set();
  for (const node of graphList(graph, 'nodes')) {
    if (isExternalNode(node, level)) ids.add(node.id);
  }
  return ids;
}

function edgeKindSpec(level, kind) {
  return ownValue(ownObject(levelSpec(level), 'edge_kinds'), kind);
}

function edgeIsFlow(level, kind) {
  const spec = edgeKindSpec(level, kind);
  return spec === undefined || ownValue(spec, 'flow') !== false;
}

function edgeKindLabel(level, kind) { return firstSet(edgeKindSpec(level, kind), ['label'], kind); }
function edgeKindDesc(level, kind) { return firstSet(edgeKindSpec(level, kind), ['description'], ''); }

function cycleKindLabel(level, kind) {
  return firstSet(ownObject(ownObject(levelSpec(level), 'cycle_kinds'), kind), ['label'], kind);
}

function levelUi(level) { return ownObject(levelSpec(level), 'ui'); }
function attributeGroups(level) { return ownObject(levelSpec(level), 'attribute_groups'); }

function snapshotPresets() {
  const presets = ownValue(specSnap(), 'presets');
  return Array.isArray(presets) ? presets : [];
}

function nodeAttr(node, key) {
  const value = ownValue(node, key);
  return value === undefined ? null : value;
}

// A graph's node or edge list; anything that is not a list (a hand-made snapshot may hold
// a text there) reads as empty.
function graphList(graph, key) {
  const list = ownValue(graph, key);
  return Array.isArray(list) ? list.filter((item) => item !== null && typeof item === 'object') : [];
}

function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function isAbsentOr(value, test) {
  return value === undefined || value === null || test(value);
}

function isRecordList(value, itemTest = () => true) {
  return Array.isArray(value) && value.every((item) => isRecord(item) && itemTest(item));
}

function isLevelShaped(level) {
  if (!isRecord(level)) return false;
  const dictionaries = ['node_attributes', 'edge_kinds', 'node_kinds', 'cycle_kinds', 'attribute_groups', 'ui'];
  return dictionaries.every((key) => isAbsentOr(ownValue(level, key), isRecord))
    && isAbsentOr(ownValue(level, 'nodes'), (nodes) => isRecordList(nodes, (node) => typeof node.id === 'string'))
    && isAbsentOr(ownValue(level, 'edges'), (edges) => isRecordList(edges,
      (edge) => typeof edge.source === 'string' && typeof edge.target === 'string'))
    && isAbsentOr(ownValue(level, 'cycles'), (cycles) => isRecordList(cycles,
      (cycle) => isAbsentOr(ownValue(cycle, 'nodes'), Array.isArray)));
}

// Whether a value read from a file can stand as a snapshot: the parts the page walks have
// the types it expects. Missing parts are fine; they read as empty.
function isSnapshotShaped(snap) {
  return isRecord(snap)
    && isAbsentOr(ownValue(snap, 'graphs'), (graphs) => isRecord(graphs) && Object.values(graphs).every(isLevelShaped))
    && isAbsentOr(ownValue(snap, 'git'), isRecord)
    && isAbsentOr(ownValue(snap, 'timings'), isRecordList)
    && isAbsentOr(ownValue(snap, 'presets'), isRecordList);
}

// ---- calc expressions: parsed and evaluated here, never run as script ----

const CALC_TOKEN = /\s*(?:(\d+(?:\.\d+)?)|(Math\.log2)|([A-Za-z_][A-Za-z0-9_]*)|(\*\*|[-+*\/()]))\s*/y;

function calcTokens(text) {
  const tokens = [];
  CALC_TOKEN.lastIndex = 0;
  while (CALC_TOKEN.lastIndex < text.length) {
    const match = CALC_TOKEN.exec(text);
    if (!match) throw new Error('unexpected character');
    if (match[1] !== undefined) tokens.push({ type: 'num', value: Number(match[1]) });
    else if (match[2] !== undefined) tokens.push({ type: 'log2' });
    else if (match[3] !== undefined) tokens.push({ type: 'id', value: match[3] });
    else if (match[4] !== undefined) tokens.push({ type: 'op', value: match[4] });
  }
  return tokens;
}

// The value of a node's attribute inside a calc: numbers as they are, absent or null as 0,
// anything else as a non-number.
function calcValue(node, key) {
  const value = nodeAttr(node, key);
  if (value === null) return 0;
  return typeof value === 'number' ? value : NaN;
}

// Recursive descent over the grammar sum > term > factor > power > primary. Each parse
// function returns the value; `factor` also says whether it was a bare power using "**",
// which a unary minus may not precede.
function calcParser(tokens, node, keys) {
  let pos = 0;
  const peekOp = (op) => pos < tokens.length && tokens[pos].type === 'op' && tokens[pos].value === op;
  const expectOp = (op) => {
    if (!peekOp(op)) throw new Error(`expected ${op}`);
    pos += 1;
  };

  function primary() {
    const token = tokens[pos];
    if (!token) throw new Error('unexpected end');
    pos += 1;
    if (token.type === 'num') return token.value;
    if (token.type === 'id') {
      if (!keys.includes(token.value)) throw new Error(`unknown name ${token.value}`);
      return calcValue(node, token.value);
    }
    if (token.type === 'log2') {
      expectOp('(');
      const inner = sum();
      expectOp(')');
      return Math.log2(inner);
    }
    if (token.value === '(') {
      const inner = sum();
      expectOp(')');
      return inner;
    }
    throw new Error(`unexpected ${token.value}`);
  }

  function power() {
    const base = primary();
    if (!peekOp('**')) return { value: base, usesPower: false };
    pos += 1;
    return { value: base ** factor().value, usesPower: true };
  }

  function factor() {
    if (!peekOp('-')) return power();
    pos += 1;
    const operand = factor();
    if (operand.usesPower) throw new Error('unary minus before **');
    return { value: -operand.value, usesPower: false };
  }

  function term() {
    let value = factor().value;
    while (peekOp('*') || peekOp('/')) {
      const op = tokens[pos].value;
      pos += 1;
      const right = factor().value;
      value = op === '*' ? value * right : value / right;
    }
    return value;
  }

  function sum() {
    let value = term();
    while (peekOp('+') || peekOp('-')) {
      const op = tokens[pos].value;
      pos += 1;
      const right = term();
      value = op === '+' ? value + right : value - right;
    }
    return value;
  }

  return () => {
    const value = sum();
    if (pos !== tokens.length) throw new Error('text left over');
    return value;
  };
}

function evalCalc(calc, node, keys) {
  try {
    const value = calcParser(calcTokens(String(calc)), node, keys)();
    return Number.isFinite(value) ? value : null;
  } catch (error) {
    return null;
  }
}

function calcNum(v) {
  if (typeof v !== 'number' || !Number.isFinite(v) || Number.isInteger(v)) return String(v);
  // Shifting by the decimal exponent rounds the written decimal, not its binary neighbour.
  const text = String(v);
  const rounded = text.includes('e') ? Math.round(v * 1000) / 1000
    : Number(`${Math.round(Number(`${text}e3`))}e-3`);
  return String(rounded);
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function calcDisplay(level, key, node) {
  const spec = attrSpec(level, key);
  const calc = ownValue(spec, 'calc');
  if (typeof calc !== 'string' || calc === '') return '';
  const keys = numericAttrKeys(level);
  const result = evalCalc(calc, node, keys);
  if (result === null) return '';
  let shown = attrFormula(level, key) || calc;
  for (const name of keys) {
    const word = new RegExp(`(?<![A-Za-z0-9_])${escapeRegExp(name)}(?![A-Za-z0-9_])`, 'g');
    const value = calcNum(calcValue(node, name));
    shown = shown.replace(word, () => value);
  }
  return `${shown} = ${calcNum(result)}`;
}
