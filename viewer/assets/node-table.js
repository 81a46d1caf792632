'use strict';

// Hover tooltips: one shared element explains whatever the pointer rests on, from the data
// attributes of the element or from the snapshot's dictionaries for table cells and map nodes.

const TOOLTIP_DELAY_MS = 300;
const TOOLTIP_OFFSET_PX = 14;
const TOOLTIP_MARGIN_PX = 8;
const tooltipState = { anchor: null, timer: null, x: 0, y: 0 };

function renderTooltip(label, data) {
  let record = data;
  if (typeof data === 'string') {
    try { record = JSON.parse(data); } catch (error) { record = null; }
  }
  record = record && typeof record === 'object' ? record : {};
  const rows = ['p1', 'p10', 'p50', 'p90', 'p99']
    .map((key) => `<tr><td>${key}</td><td>${escHtml(fmtNum(Number(record[key]) || 0))}</td></tr>`).join('');
  return `<div class="tt-title">${escHtml(label)} <span class="tt-count">${escHtml(Number(record.count) || 0)} nodes</span></div>` +
    `<table class="tt-tbl"><thead><tr><th>pct</th><th>value</th></tr></thead><tbody>${rows}</tbody></table>`;
}

// Descriptions are escaped whole; only line breaks and `code` spans are given back their markup.
function renderDescTooltip(label, desc, formula, calc) {
  const description = escHtml(desc === null || desc === undefined ? '' : desc)
    .replace(/&lt;br\s*\/?\s*&gt;/gi, '<br>')
    .replace(/`([^`]+)`/g, '<code class="tt-code">$1</code>');
  return `<div class="tt-title">${escHtml(label)}</div>` +
    (formula ? `<div class="tt-formula">${escHtml(formula)}</div>` : '') +
    (calc ? `<div class="tt-formula tt-calc">${escHtml(calc)}</div>` : '') +
    `<div class="tt-desc">${description}</div>`;
}

function renderNodeTooltip(node, level) {
  const rows = [];
  const path = stripRootToken(nodeAttr(node, 'path') || node.id);
  if (path) rows.push(['path', path]);
  const groupKey = (levelUi(level).grouping || {}).key;
  const groupValue = groupKey ? nodeAttr(node, groupKey) : null;
  if (groupValue !== null && groupValue !== '') {
    const label = attrSpec(level, groupKey).label;
    rows.push([label ? String(label).toLowerCase() : groupKey, groupValue]);
  }
  for (const key of ['hk', 'sloc']) {
    if (nodeAttr(node, key) !== null) rows.push([key, nodeAttr(node, key)]);
  }
  const body = rows.map(([key, value]) => `<b>${escHtml(key)}:</b> ${escHtml(value)}`).join('<br>');
  return `<div class="tt-title">${escHtml(node.name || node.id)}</div>` +
    (body ? `<div class="tt-desc">${body}</div>` : '');
}

function tooltipLevel(element) {
  const view = element.closest('[data-view]');
  return view ? view.dataset.view : 'files';
}

function shownNode(level, id) {
  return (activeGraph(level).nodes || []).find((node) => node.id === id) || null;
}

// The first rule that applies gives the content; a rule that applies without content ends the search.
function resolveTooltip(target) {
  const mapNode = target.closest('g.node[data-node-id]');
  if (mapNode) {
    const level = tooltipLevel(mapNode);
    const node = shownNode(level, mapNode.dataset.nodeId);
    return node ? { anchor: mapNode, html: () => renderNodeTooltip(node, level) } : null;
  }
  const percentiles = target.closest('[data-tt]:not([data-tt=""])');
  if (percentiles) {
    const row = percentiles.closest('tr');
    const label = percentiles.dataset.tipTitle ||
      (row && row.cells[0] ? row.cells[0].textContent : '');
    return { anchor: percentiles, html: () => renderTooltip(label, percentiles.dataset.tt) };
  }
  const described = target.closest('[data-tip]:not([data-tip=""])');
  if (described) {
    const { tip, tipTitle, tipFormula, tipCalc } = described.dataset;
    return {
      anchor: described,
      html: () => renderDescTooltip(tipTitle || described.textContent.trim(), tip, tipFormula, tipCalc),
    };
  }
  const cell = target.closest('td[data-col]');
  if (cell) {
    const level = tooltipLevel(cell);
    const key = cell.dataset.col;
    const desc = attrDesc(level, key);
    if (!desc) return null;
    return {
      anchor: cell,
      html: () => {
        const row = cell.closest('tr[data-node-id]');
        const node = row ? shownNode(level, row.dataset.nodeId) : null;
        return renderDescTooltip(attrName(level, key) || key, desc, attrFormula(level, key),
          node ? calcDisplay(level, key, node) : '');
      },
    };
  }
  return null;
}

function placeTooltip(tooltip) {
  const { x, y } = tooltipState;
  let left = x + TOOLTIP_OFFSET_PX;
  let top = y + TOOLTIP_OFFSET_PX;
  if (left + tooltip.offsetWidth > window.innerWidth - TOOLTIP_MARGIN_PX) {
    left = x - TOOLTIP_OFFSET_PX - tooltip.offsetWidth;
  }
  if (top + tooltip.offsetHeight > window.innerHeight - TOOLTIP_MARGIN_PX) {
    top = y - TOOLTIP_OFFSET_PX - tooltip.offsetHeight;
  }
  tooltip.style.left = `${left}px`;
  tooltip.style.top = `${top}px`;
}

function hideMetricTooltip() {
  clearTimeout(tooltipState.timer);
  tooltipState.timer = null;
  tooltipState.anchor = null;
  const tooltip = document.getElementById('tt');
  if (tooltip) tooltip.hidden = true;
}

function setupTooltip() {
  const tooltip = document.getElementById('tt');
  document.addEventListener('pointerover', (event) => {
    tooltipState.x = event.clientX;
    tooltipState.y = event.clientY;
    const found = resolveTooltip(event.target);
    if (!found || found.anchor === tooltipState.anchor) return;
    clearTimeout(tooltipState.timer);
    tooltipState.anchor = found.anchor;
    tooltipState.timer = setTimeout(() => {
      tooltipState.timer = null;
      tooltip.innerHTML = found.html();
      tooltip.hidden = false;
      placeTooltip(tooltip);
    }, TOOLTIP_DELAY_MS);
  });
  document.addEventListener('pointermove', (event) => {
    tooltipState.x = event.clientX;
    tooltipState.y = event.clientY;
    if (!tooltip.hidden) placeTooltip(tooltip);
  });
  document.addEventListener('pointerout', (event) => {
    const anchor = tooltipState.anchor;
    if (!anchor || !anchor.contains(event.target)) return;
    if (event.relatedTarget && anchor.contains(event.relatedTarget)) return;
    hideMetricTooltip();
  });
  document.addEventListener('click', hideMetricTooltip, true);
}
