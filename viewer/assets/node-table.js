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

// Details table: one row per internal node of the shown side, sortable, searchable, with a
// footer of averages and counts, and the row checkboxes of the shared node selection.

const NT_COLLATOR = new Intl.Collator();

function ntColumns(level) {
  const columns = [{ id: 'name', label: 'Name', numeric: false }];
  const keys = levelUi(level).columns;
  for (const key of Array.isArray(keys) ? keys : []) {
    const type = attrType(level, key);
    columns.push({ id: key, label: attrShort(level, key), numeric: type === 'int' || type === 'float' });
  }
  return columns;
}

function ntValue(node, column) {
  if (column === 'name') return stripRootToken(node.id) || String(node.id);
  if (column === 'kind') return node.kind == null ? '' : node.kind;
  return nodeAttr(node, column);
}

// Rows without a value sort last in either direction; equal rows keep the snapshot's order.
function ntCompare(a, b, dir) {
  const aMissing = a == null;
  const bMissing = b == null;
  if (aMissing || bMissing) return aMissing === bMissing ? 0 : aMissing ? 1 : -1;
  const order = typeof a === 'number' && typeof b === 'number' ? a - b : NT_COLLATOR.compare(String(a), String(b));
  return order * dir;
}

function ntCellText(column, value) {
  if (value == null) return '';
  if (typeof value === 'number') return fmtNum(value);
  if (column === 'name') return value;
  return String(value).replace(/_/g, ' ');
}

function ntFooterCell(level, column, values) {
  if (column.id === 'name') return `<td>${values.length}</td>`;
  if (!column.numeric) {
    const filled = values.filter(v => v != null && v !== '').length;
    return `<td>${filled ? filled : ''}</td>`;
  }
  const finite = values.filter(v => typeof v === 'number' && Number.isFinite(v));
  const mean = finite.length ? fmtNum(finite.reduce((a, b) => a + b, 0) / finite.length) : '';
  const record = percentileRecord(finite.filter(v => v > 0));
  const tip = record
    ? ` data-tt="${escAttr(JSON.stringify(record))}" data-tip-title="${escAttr(attrName(level, column.id) || column.id)}"`
    : '';
  return `<td class="num" data-col="${escAttr(column.id)}"${tip}>${mean}</td>`;
}

function setupNodeTable(section, level) {
  const selection = levelSelection(level, true);
  const state = { sortCol: levelUi(level).default_sort || 'name', sortDir: 1, search: '', anchor: null, rows: [] };

  const wrap = document.createElement('div');
  wrap.className = 'node-table-wrap collapsed';
  wrap.innerHTML = '<div class="node-table-header"><span class="node-table-title">Details</span>'
    + '<span class="node-table-badge"></span>'
    + '<button id="nav-prompt-btn" title="Generate an AI refactoring prompt">Prompt Generator '
    + '<span class="nav-ai-letters">AI</span><span id="nav-warn-count" class="nav-warn-count"></span></button>'
    + '<input type="text" class="nt-search-input" placeholder="Search…"></div>'
    + '<div class="node-table-body"><div class="node-table-container"><table class="node-table">'
    + '<thead></thead><tbody></tbody></table></div></div>';
  const hintRow = section.querySelector('.hint-row');
  if (hintRow) hintRow.after(wrap);
  else section.appendChild(wrap);

  const header = wrap.querySelector('.node-table-header');
  const title = wrap.querySelector('.node-table-title');
  const badge = wrap.querySelector('.node-table-badge');
  const search = wrap.querySelector('.nt-search-input');
  const thead = wrap.querySelector('thead');
  const tbody = wrap.querySelector('tbody');

  header.addEventListener('click', e => {
    if (e.target.closest('#nav-prompt-btn, .nt-search-input')) return;
    wrap.classList.toggle('collapsed');
  });
  wrap.querySelector('#nav-prompt-btn').addEventListener('click', () => openExportPopup(level));
  search.addEventListener('input', () => {
    state.search = search.value.trim().toLowerCase();
    render();
  });

  const allCb = () => thead.querySelector('.nt-sel-th .nt-cb');
  const listedRows = () => [...tbody.querySelectorAll('tr[data-node-id]')];

  function updateAllCb() {
    const cb = allCb();
    if (!cb) return;
    const rows = listedRows();
    const selected = rows.filter(r => r.classList.contains('row-selected')).length;
    cb.indeterminate = selected > 0 && selected < rows.length;
    cb.checked = rows.length > 0 && selected === rows.length;
  }

  function renderHead(columns) {
    let html = '<tr><th class="nt-sel-th"><input type="checkbox" class="nt-cb" title="Select / deselect all visible"></th>';
    for (const column of columns) {
      const classes = [];
      if (column.numeric) classes.push('num');
      if (column.id === state.sortCol) classes.push(state.sortDir > 0 ? 'sort-asc' : 'sort-desc');
      let tip = '';
      if (column.id !== 'name') {
        const desc = attrDesc(level, column.id);
        const formula = attrFormula(level, column.id);
        if (desc) tip += ` data-tip="${escAttr(desc)}"`;
        if (formula) tip += ` data-tip-formula="${escAttr(formula)}"`;
        tip += ` data-tip-title="${escAttr(attrName(level, column.id))}"`;
      }
      html += `<th data-col="${escAttr(column.id)}"${classes.length ? ` class="${classes.join(' ')}"` : ''}${tip}>${escHtml(column.label)}</th>`;
    }
    thead.innerHTML = html + '</tr>';
  }

  function render() {
    const columns = ntColumns(level);
    renderHead(columns);
    title.textContent = 'Details' + viewModeSuffix();
    const rows = [];
    for (const node of activeGraph(level).nodes || []) {
      if (isExternalNode(node, level)) continue;
      if (state.search && !String(ntValue(node, 'name')).toLowerCase().includes(state.search)) continue;
      rows.push({ node, sortValue: ntValue(node, state.sortCol), values: columns.map(c => ntValue(node, c.id)) });
    }
    rows.sort((a, b) => ntCompare(a.sortValue, b.sortValue, state.sortDir));
    state.rows = rows;
    badge.textContent = rows.length;
    if (!rows.length) {
      tbody.innerHTML = `<tr><td class="nt-empty" colspan="${columns.length + 1}">${state.search ? 'No matches' : 'No nodes visible'}</td></tr>`;
      updateAllCb();
      return;
    }
    const parts = [];
    for (const row of rows) {
      const selected = selection.has(row.node.id);
      parts.push(`<tr data-node-id="${escAttr(row.node.id)}"${selected ? ' class="row-selected"' : ''}>`
        + `<td class="nt-sel-td"><input type="checkbox" class="nt-cb"${selected ? ' checked' : ''}></td>`);
      columns.forEach((column, i) => {
        parts.push(`<td data-col="${escAttr(column.id)}"${column.numeric ? ' class="num"' : ''}>${escHtml(ntCellText(column.id, row.values[i]))}</td>`);
      });
      parts.push('</tr>');
    }
    parts.push('<tr class="nt-foot"><td></td>');
    columns.forEach((column, i) => parts.push(ntFooterCell(level, column, rows.map(r => r.values[i]))));
    parts.push('</tr>');
    tbody.innerHTML = parts.join('');
    updateAllCb();
  }

  thead.addEventListener('click', e => {
    if (e.target.closest('.nt-sel-th')) return;
    const cell = e.target.closest('th[data-col]');
    if (!cell) return;
    const column = cell.dataset.col;
    if (column === state.sortCol) state.sortDir = -state.sortDir;
    else {
      state.sortCol = column;
      state.sortDir = 1;
    }
    render();
  });

  thead.addEventListener('change', e => {
    if (!e.target.closest('.nt-sel-th')) return;
    const checked = e.target.checked;
    e.target.indeterminate = false;
    for (const row of listedRows()) setNodeSelected(section, level, row.dataset.nodeId, checked);
  });

  tbody.addEventListener('click', e => {
    const row = e.target.closest('tr[data-node-id]');
    if (!row) return;
    const id = row.dataset.nodeId;
    if (!e.target.closest('.nt-sel-td')) {
      if (openModalForNode(id, level)) navPush(level, id);
      return;
    }
    const rows = listedRows();
    const clicked = rows.indexOf(row);
    const anchor = state.anchor == null ? -1 : rows.findIndex(r => r.dataset.nodeId === state.anchor);
    if (e.shiftKey && anchor >= 0) {
      const target = !selection.has(id);
      for (let i = Math.min(anchor, clicked); i <= Math.max(anchor, clicked); i++) {
        setNodeSelected(section, level, rows[i].dataset.nodeId, target);
      }
    } else {
      setNodeSelected(section, level, id, !selection.has(id));
      state.anchor = id;
    }
    updateAllCb();
  });

  tbody.addEventListener('mouseover', e => hoverRow(e, true));
  tbody.addEventListener('mouseout', e => hoverRow(e, false));
  function hoverRow(e, entering) {
    const row = e.target.closest('tr[data-node-id]');
    if (!row || (e.relatedTarget && row.contains(e.relatedTarget))) return;
    row.classList.toggle('row-hl', entering);
    const mapNode = section._gNodeMap && section._gNodeMap.get(row.dataset.nodeId);
    if (mapNode) mapNode.classList.toggle('node-hl', entering);
  }

  section._refreshNodeTable = render;
  section._updateAllCb = updateAllCb;
  render();
}

// The dialog's header checkbox, created once and rebound to the node shown.
function attachModalCheckbox(node, level, section) {
  let cb = document.getElementById('node-modal-cb');
  if (!cb) {
    const label = document.createElement('label');
    label.id = 'node-modal-cb-wrap';
    label.className = 'nm-cb-wrap';
    label.title = 'Select node';
    cb = document.createElement('input');
    cb.type = 'checkbox';
    cb.id = 'node-modal-cb';
    cb.className = 'nt-cb';
    label.appendChild(cb);
    const hdr = document.getElementById('node-modal-hdr');
    hdr.insertBefore(label, hdr.firstChild);
  }
  cb.disabled = false;
  cb.parentElement.hidden = false;
  cb.checked = !!levelSelection(level, false)?.has(node.id);
  cb.onchange = () => {
    setNodeSelected(section, level, node.id, cb.checked);
    if (section && section._updateAllCb) section._updateAllCb();
  };
}

// A node the shown side lacks cannot be selected: the checkbox, still bound to the node shown
// before, is hidden and disabled until a present node is shown again.
function detachModalCheckbox() {
  const cb = document.getElementById('node-modal-cb');
  if (!cb) return;
  cb.disabled = true;
  cb.onchange = null;
  cb.parentElement.hidden = true;
}
