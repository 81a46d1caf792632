'use strict';

// Change summary: node counts, nodes in cycles and the median of every summary metric, for one
// snapshot or side by side for a baseline and a current one.

const SUMMARY_LEVELS = [{ level: 'files', label: 'Files' }];

// Linear interpolation between the neighbouring ranks; none for an empty list. The values are
// finite numbers, which a typed array sorts in numeric order without calling a comparison.
function percentileRecord(values) {
  if (!values.length) return null;
  const sorted = Float64Array.from(values).sort();
  const at = p => {
    const i = p / 100 * (sorted.length - 1);
    const lo = Math.floor(i);
    const hi = Math.ceil(i);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (i - lo);
  };
  return { count: sorted.length, p1: at(1), p10: at(10), p50: at(50), p90: at(90), p99: at(99) };
}

// A side's internal nodes, one per id, read once for every row of the summary.
function summaryNodes(snap, level) {
  return [...snapshotLevelNodes(snap, level).values()].filter(n => !isExternalNode(n, level));
}

function nodePercentiles(nodes, getVal) {
  const values = [];
  for (const node of nodes) {
    const v = getVal(node);
    if (typeof v === 'number' && Number.isFinite(v) && v > 0) values.push(v);
  }
  return percentileRecord(values);
}

function summaryValueCell(value, record) {
  const text = typeof value === 'number' && Number.isFinite(value) ? fmtNum(value) : '';
  const tt = record ? ` data-tt="${escAttr(JSON.stringify(record))}"` : '';
  return `<td class="num"${tt}>${text}</td>`;
}

function summaryChangeCell(baseValue, currentValue, lowerBetter) {
  if (typeof baseValue !== 'number' || typeof currentValue !== 'number') return '<td class="num"></td>';
  const d = currentValue - baseValue;
  const text = d === 0 ? '0' : d > 0 ? '+' + fmtNum(d) : '−' + fmtNum(-d);
  const better = lowerBetter ? d < 0 : d > 0;
  const cls = d === 0 ? '' : better ? ' delta-good' : ' delta-bad';
  return `<td class="num${cls}">${text}</td>`;
}

function summaryLabelCell(label, tip, formula) {
  return `<td class="metric-cell"${tipAttrs(null, tip, formula)}>${escHtml(label)}</td>`;
}

function cycleBadgeCell(count) {
  return `<td class="num">${count > 0 ? `<span class="cycle-badge">${fmtNum(count)}</span>` : '0'}</td>`;
}

function cycleRowTip(snap, level) {
  const groups = [];
  const graphs = snap && snap.graphs;
  const graph = graphs && Object.hasOwn(graphs, level) ? graphs[level] : null;
  const counts = new Map();
  for (const group of (graph && graph.cycles) || []) counts.set(group.kind, (counts.get(group.kind) || 0) + 1);
  for (const [kind, count] of counts) groups.push(`${cycleKindLabel(level, kind)}: ${count}`);
  return groups.length
    ? `Nodes in at least one dependency cycle. Cycle groups by type — ${groups.join(', ')}.`
    : 'Number of nodes that participate in at least one dependency cycle.';
}

function summaryRows(level, base, current, review) {
  const row = (labelCell, baseValue, currentValue, lowerBetter, cells) => {
    const [baseCell, currentCell] = cells || [summaryValueCell(baseValue), summaryValueCell(currentValue)];
    return '<tr>' + labelCell + (review ? currentCell
      : baseCell + currentCell + summaryChangeCell(baseValue, currentValue, lowerBetter)) + '</tr>';
  };
  const baseNodes = summaryNodes(base, level);
  const currentNodes = summaryNodes(current, level);
  const rows = [row(summaryLabelCell('Nodes'), baseNodes.length, currentNodes.length, false)];

  const cycles = typeof CYCLES === 'object' && CYCLES && Object.hasOwn(CYCLES, level) ? CYCLES[level] : null;
  const { cycleBaseline = 0, cycleCurrent = 0, cycleBoth = 0 } = cycles || {};
  if (cycleBaseline + cycleCurrent + cycleBoth > 0) {
    const baseCycles = cycleBaseline + cycleBoth;
    const currentCycles = cycleCurrent + cycleBoth;
    rows.push(row(summaryLabelCell('Nodes in cycles', cycleRowTip(current, level)), baseCycles, currentCycles, true,
      [cycleBadgeCell(baseCycles), cycleBadgeCell(currentCycles)]));
  }

  const metrics = levelUi(level).summary_metrics;
  for (const key of Array.isArray(metrics) ? metrics : []) {
    const getVal = node => nodeAttr(node, key);
    const baseRecord = nodePercentiles(baseNodes, getVal);
    const currentRecord = nodePercentiles(currentNodes, getVal);
    rows.push(row(summaryLabelCell(attrName(level, key), attrDesc(level, key), attrFormula(level, key)),
      baseRecord ? baseRecord.p50 : null, currentRecord ? currentRecord.p50 : null,
      attrDirection(level, key) === 'lower_better',
      [summaryValueCell(baseRecord && baseRecord.p50, baseRecord), summaryValueCell(currentRecord && currentRecord.p50, currentRecord)]));
  }
  return rows;
}

function buildSummary() {
  const tbody = document.getElementById('summary-tbody');
  if (!tbody) return;
  const review = !BASELINE || !CURRENT;
  const base = BASELINE || CURRENT;
  const current = CURRENT || BASELINE;
  document.getElementById('summary-title').textContent = review ? 'Summary' : 'Diff summary';
  const levelHeads = SUMMARY_LEVELS.map(l => l.label);
  document.getElementById('summary-thead').innerHTML = review
    ? `<tr><th>Metric</th>${levelHeads.map(label => `<th class="num level-header">${escHtml(label)}</th>`).join('')}</tr>`
    : `<tr><th class="metric-header" rowspan="2">Metric</th>${levelHeads.map(label => `<th class="level-header" colspan="3">${escHtml(label)}</th>`).join('')}</tr>`
      + '<tr><th class="num">Baseline</th><th class="num">Current</th><th class="num">Δ</th></tr>';
  tbody.innerHTML = SUMMARY_LEVELS.flatMap(l => summaryRows(l.level, base, current, review)).join('');
}
