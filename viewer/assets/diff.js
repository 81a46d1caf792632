'use strict';
// Compares the baseline and the current snapshot once per snapshot change: the union graph
// with presence statuses (DIFF), the cycle membership of both sides (CYCLES) and the header
// facts (META). Results are keyed by level in objects without a prototype, and by id in
// Maps, so no id or level name can reach Object.prototype.

const DIFF_LEVELS = ['files'];

function levelGraphOf(snap, level) {
  return ownObject(ownObject(snap, 'graphs'), level);
}

// A level is compared when it is first read: the page answers before the map, a dialog or
// the summary asks for it.
function perLevel(build) {
  const result = Object.create(null);
  for (const level of DIFF_LEVELS) {
    let built;
    Object.defineProperty(result, level, { enumerable: true, get: () => built || (built = build(level)) });
  }
  return result;
}

function internalNodeMap(graph, level) {
  const nodes = new Map();
  for (const node of graphList(graph, 'nodes')) {
    if (!isExternalNode(node, level)) nodes.set(node.id, node);
  }
  return nodes;
}

// As joining the three would write them: an absent kind as nothing.
function edgeKey(edge) {
  return edge.source + '\u0000' + edge.target + '\u0000' + (edge.kind ?? '');
}

// The edges whose two endpoints are compared nodes; a key seen twice keeps its first place
// and the later edge.
function localEdgeMap(graph, nodeStatus) {
  const edges = new Map();
  for (const edge of graphList(graph, 'edges')) {
    if (nodeStatus.has(edge.source) && nodeStatus.has(edge.target)) edges.set(edgeKey(edge), edge);
  }
  return edges;
}

// Status of every key of the current map ("unchanged" or "added"), then of the baseline-only
// keys ("removed").
function presenceStatus(baseline, current) {
  const status = new Map();
  for (const key of current.keys()) status.set(key, baseline.has(key) ? 'unchanged' : 'added');
  for (const key of baseline.keys()) {
    if (!current.has(key)) status.set(key, 'removed');
  }
  return status;
}

// Entries in the union's order: the current side's, then the baseline-only ones.
function unionEntries(baseline, current, status) {
  const entries = [];
  for (const [key, item] of current) entries.push({ ...item, status: status.get(key) });
  for (const [key, item] of baseline) {
    if (!current.has(key)) entries.push({ ...item, status: status.get(key) });
  }
  return entries;
}

function diffLevel(baseline, current, level) {
  const baseGraph = levelGraphOf(baseline, level);
  const curGraph = levelGraphOf(current, level);
  const baseNodes = internalNodeMap(baseGraph, level);
  const curNodes = internalNodeMap(curGraph, level);
  const nodeStatus = presenceStatus(baseNodes, curNodes);

  const baseEdges = localEdgeMap(baseGraph, nodeStatus);
  const curEdges = localEdgeMap(curGraph, nodeStatus);
  const edgeStatus = presenceStatus(baseEdges, curEdges);

  for (const [key, status] of edgeStatus) {
    if (status === 'unchanged') continue;
    const edge = curEdges.get(key) || baseEdges.get(key);
    for (const end of [edge.source, edge.target]) {
      if (nodeStatus.get(end) === 'unchanged') nodeStatus.set(end, 'affected');
    }
  }
  const edges = unionEntries(baseEdges, curEdges, edgeStatus);
  for (const edge of edges) {
    if (edge.status === 'unchanged'
        && (nodeStatus.get(edge.source) !== 'unchanged' || nodeStatus.get(edge.target) !== 'unchanged')) {
      edge.status = 'affected';
    }
  }
  return { nodes: unionEntries(baseNodes, curNodes, nodeStatus), edges };
}

// The number of nodes in the union of two sides, without comparing their edges.
function countUnionNodes(baseline, current, level) {
  const baseNodes = internalNodeMap(levelGraphOf(baseline, level), level);
  const curNodes = internalNodeMap(levelGraphOf(current, level), level);
  let count = curNodes.size;
  for (const id of baseNodes.keys()) {
    if (!curNodes.has(id)) count += 1;
  }
  return count;
}

function computeDiff(baseline, current) {
  return perLevel((level) => diffLevel(baseline, current, level));
}

function buildSCCOf(graph, level) {
  const internal = internalNodeMap(graph, level);
  const groupOf = new Map();
  graphList(graph, 'cycles').forEach((group, position) => {
    const members = ownValue(group, 'nodes');
    if (!Array.isArray(members)) return;
    for (const id of members) {
      if (internal.has(id)) groupOf.set(id, position);
    }
  });
  return groupOf;
}

function sideStatus(onBaseline, onCurrent) {
  if (onBaseline && onCurrent) return 'both';
  if (onBaseline) return 'baseline-only';
  return onCurrent ? 'current-only' : 'none';
}

function cyclesLevel(baseline, current, level) {
  const baseGroups = buildSCCOf(levelGraphOf(baseline, level), level);
  const curGroups = buildSCCOf(levelGraphOf(current, level), level);
  const nodeCycleStatus = new Map();
  const counts = { 'baseline-only': 0, 'current-only': 0, both: 0 };
  for (const id of [...baseGroups.keys(), ...curGroups.keys()]) {
    if (nodeCycleStatus.has(id)) continue;
    const status = sideStatus(baseGroups.has(id), curGroups.has(id));
    nodeCycleStatus.set(id, status);
    counts[status] += 1;
  }
  const sameGroup = (groups, source, target) =>
    groups.has(source) && groups.has(target) && groups.get(source) === groups.get(target);
  return {
    nodeCycleStatus,
    edgeCycleStatus: (source, target) =>
      sideStatus(sameGroup(baseGroups, source, target), sameGroup(curGroups, source, target)),
    cycleBaseline: counts['baseline-only'],
    cycleCurrent: counts['current-only'],
    cycleBoth: counts.both,
  };
}

function computeCycles(baseline, current) {
  return perLevel((level) => cyclesLevel(baseline, current, level));
}

function textField(obj, key) {
  const value = ownValue(obj, key);
  return typeof value === 'string' ? value : '';
}

function lastPathPart(text) {
  return text.slice(text.lastIndexOf('/') + 1);
}

function metaSide(snap) {
  if (!snap) return null;
  const git = ownObject(snap, 'git');
  const name = textField(git, 'branch') || lastPathPart(textField(snap, 'target')) || 'snapshot';
  return { name, commit: textField(git, 'commit').slice(0, 8) };
}

function computeMeta(baseline, current) {
  const primary = current || baseline;
  const target = textField(primary, 'target') || textField(primary, 'workspace') || 'snapshot';
  return { target: lastPathPart(target), baseline: metaSide(baseline), current: metaSide(current) };
}
