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

// Head labels wrap only between words: at blanks, after punctuation and before an opening
// bracket. The browser alone keeps "H.bugs" or "time(s)" whole, so each such place gets a
// break opportunity; a single word wider than its column is cut by the stylesheet.
const NT_HEAD_BREAK = /(?<=[^\p{L}\p{N}\p{Ps}\s])(?=[\p{L}\p{N}\p{Ps}])|(?<=[\p{L}\p{N}])(?=\p{Ps})/u;

function ntHeadLabelHtml(label) {
  return String(label).split(NT_HEAD_BREAK).map(escHtml).join('<wbr>');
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

// Rows are made once per shown graph and column set, then only reordered, filtered and marked.
// Only the rows near the visible part of the table's scroll box are in the table, between two
// spacer rows that stand for the rest at their height: a table of thousands of nodes is styled
// and laid out like one of a few hundred.
const NT_WINDOW_MARGIN = 60;
// A search keystroke first puts in only the visible rows and a few more, and widens the window
// to its full margin once that answer is drawn.
const NT_ANSWER_MARGIN = 8;
const NT_ROW_PX = 28;

function ntColumnsKey(columns) {
  return columns.map(column => `${column.id}\u0000${column.numeric}`).join('\u0001');
}

function ntRowShell(id) {
  const row = document.createElement('tr');
  row.dataset.nodeId = id;
  return row;
}

function ntFillRow(entry, columns) {
  const selected = entry.row.classList.contains('row-selected');
  entry.row.innerHTML = `<td class="nt-sel-td"><input type="checkbox" class="nt-cb"${selected ? ' checked' : ''}></td>`
    + columns.map(column => `<td data-col="${escAttr(column.id)}"${column.numeric ? ' class="num"' : ''}>`
      + `${escHtml(ntCellText(column.id, ntValue(entry.node, column.id)))}</td>`).join('');
  entry.filled = true;
}

function ntMarkRow(row, selected) {
  if (row.classList.contains('row-selected') !== selected) row.classList.toggle('row-selected', selected);
  const cb = row.querySelector('.nt-cb');
  if (cb && cb.checked !== selected) cb.checked = selected;
}

function ntSpacer() {
  const row = document.createElement('tr');
  row.className = 'nt-spacer';
  row.insertCell().style.cssText = 'padding: 0; border: 0;';
  return row;
}

function setupNodeTable(section, level) {
  const selection = levelSelection(level, true);
  const state = { sortCol: levelUi(level).default_sort || 'name', sortDir: 1, search: '', anchor: null, rows: [] };
  // Per node list of the shown side: the column set, the row entries in snapshot order, their
  // orders per sort, and the footer per search text.
  const tables = new WeakMap();
  let shown = null;
  let rowPx = NT_ROW_PX;
  let windowRange = { first: 0, last: 0 };
  let heldRows = [];
  // Counts the windows put in, so that a widening that a newer window overtook is dropped.
  let widening = 0;
  // Set while the table only counts its rows: from its set-up until the start-up lists them or
  // the table is unfolded, whichever comes first.
  let countOnly = false;
  const spacers = [ntSpacer(), ntSpacer()];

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
  const container = wrap.querySelector('.node-table-container');
  const thead = wrap.querySelector('thead');
  const tbody = wrap.querySelector('tbody');

  // A head cut short names itself in the browser's tooltip, unless the page's tooltip
  // already explains the column.
  thead.addEventListener('pointerover', (event) => {
    const cell = event.target.closest('th[data-col]');
    if (!cell || cell.dataset.tip) return;
    if (cell.scrollWidth > cell.clientWidth) cell.title = cell.textContent;
    else cell.removeAttribute('title');
  });
  header.addEventListener('click', e => {
    if (e.target.closest('#nav-prompt-btn, .nt-search-input')) return;
    wrap.classList.toggle('collapsed');
    if (countOnly) render();
    else renderWindow(false);
  });
  wrap.querySelector('#nav-prompt-btn').addEventListener('click', () => openExportPopup(level));
  // A search changes only the listed rows: the head, title and column set stay as they are.
  search.addEventListener('input', () => {
    state.search = search.value.trim().toLowerCase();
    if (countOnly || !shown) render();
    else listRows(NT_ANSWER_MARGIN);
  });
  let scrollPending = false;
  container.addEventListener('scroll', () => {
    if (scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      renderWindow(false);
    });
  }, { passive: true });

  const allCb = () => thead.querySelector('.nt-sel-th .nt-cb');
  const rowOf = entry => entry.row || (entry.row = ntRowShell(entry.node.id));

  // Listed rows are those of the search and side, in the table or not; a row's mark follows
  // the selection, so the count is read from the selection.
  function updateAllCb() {
    const cb = allCb();
    if (!cb) return;
    const rows = state.rows;
    const selected = rows.filter(entry => selection.has(entry.node.id)).length;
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
      html += `<th data-col="${escAttr(column.id)}"${classes.length ? ` class="${classes.join(' ')}"` : ''}${tip}>${ntHeadLabelHtml(column.label)}</th>`;
    }
    thead.innerHTML = html + '</tr>';
  }

  function tableOf(nodes, columns) {
    const key = ntColumnsKey(columns);
    const known = tables.get(nodes);
    if (known && known.key === key) return known;
    const entries = [];
    for (const node of nodes) {
      if (isExternalNode(node, level)) continue;
      entries.push({ index: entries.length, node, name: null, row: null, filled: false });
    }
    const table = { key, columns, entries, values: new Map(), orders: new Map(), footers: new Map(), searched: null };
    tables.set(nodes, table);
    return table;
  }

  // A column's values by entry, read from the nodes once per table.
  function columnValues(table, column) {
    let values = table.values.get(column);
    if (!values) {
      values = table.entries.map(entry => ntValue(entry.node, column));
      table.values.set(column, values);
    }
    return values;
  }

  // Sorting before filtering gives the same order: the sort is stable and equal rows keep the
  // snapshot's order either way. A search that extends the last one under the same order only
  // narrows its matches.
  function sortedEntries(table) {
    const orderKey = `${state.sortDir}\u0000${state.sortCol}`;
    let order = table.orders.get(orderKey);
    if (!order) {
      const values = columnValues(table, state.sortCol);
      const keyed = table.entries.map(entry => ({ entry, value: values[entry.index] }));
      keyed.sort((a, b) => ntCompare(a.value, b.value, state.sortDir));
      order = keyed.map(item => item.entry);
      table.orders.set(orderKey, order);
    }
    if (!state.search) return order;
    const last = table.searched;
    const from = last && last.orderKey === orderKey && state.search.includes(last.search) ? last.rows : order;
    const rows = from.filter(matchesSearch);
    table.searched = { orderKey, search: state.search, rows };
    return rows;
  }

  // The lower-case name is made when a search first reads it.
  function matchesSearch(entry) {
    if (entry.name === null) entry.name = String(ntValue(entry.node, 'name')).toLowerCase();
    return entry.name.includes(state.search);
  }

  // Keyed by the order too: the mean is summed in the listed order, as the rows show it.
  function footerRow(table, listed) {
    const footerKey = `${state.sortDir}\u0000${state.sortCol}\u0000${state.search}`;
    let row = table.footers.get(footerKey);
    if (!row) {
      row = document.createElement('tr');
      row.className = 'nt-foot';
      row.innerHTML = '<td></td>' + table.columns.map((column) => {
        const values = columnValues(table, column.id);
        return ntFooterCell(level, column, listed.map(entry => values[entry.index]));
      }).join('');
      table.footers.set(footerKey, row);
    }
    return row;
  }

  // The distance from one row to the next, from the rows the table holds (the first is taller
  // by half a rule); none while they are not laid out. The rows are those last put in, which a
  // new search or sort may no longer list where they stand.
  function measuredRowPitch() {
    const top = heldRows[0];
    const bottom = heldRows[heldRows.length - 1];
    if (heldRows.length < 3 || top.parentNode !== tbody || bottom.parentNode !== tbody) return 0;
    const pitch = (bottom.getBoundingClientRect().top - top.getBoundingClientRect().top) / (heldRows.length - 1);
    return pitch > 0 ? pitch : 0;
  }

  // Puts the rows from about a margin above to a margin below the visible ones into the table;
  // while scrolling, only when the visible rows come near an edge of those in the table. A
  // folded table has no geometry to read (reading it would lay the page out): it holds the rows
  // from the top, as many as a window's height shows.
  function renderWindow(force, margin = NT_WINDOW_MARGIN) {
    const rows = state.rows;
    if (!rows.length || !shown) return;
    const open = !wrap.classList.contains('collapsed');
    rowPx = (open && measuredRowPitch()) || rowPx;
    const top = open ? container.scrollTop : 0;
    const height = (open && container.clientHeight) || window.innerHeight;
    const visibleFirst = Math.floor(top / rowPx);
    const visibleLast = Math.ceil((top + height) / rowPx);
    const { first: shownFirst, last: shownLast } = windowRange;
    const nearEdge = (visibleFirst < shownFirst + NT_WINDOW_MARGIN / 3 && shownFirst > 0)
      || (visibleLast > shownLast - NT_WINDOW_MARGIN / 3 && shownLast < rows.length);
    if (!force && !nearEdge) return;
    const first = Math.max(0, Math.min(rows.length, visibleFirst - margin));
    const last = Math.max(first, Math.min(rows.length, visibleLast + margin));
    widening += 1;
    if (margin < NT_WINDOW_MARGIN) widenAfterFrame();
    windowRange = { first, last };
    const children = [];
    const spacer = (row, count) => {
      row.firstChild.colSpan = shown.columns.length + 1;
      row.firstChild.style.height = `${count * rowPx}px`;
      children.push(row);
    };
    if (first > 0) spacer(spacers[0], first);
    heldRows = [];
    for (let i = first; i < last; i++) {
      const entry = rows[i];
      const row = rowOf(entry);
      if (!entry.filled) ntFillRow(entry, shown.columns);
      ntMarkRow(row, selection.has(entry.node.id));
      heldRows.push(row);
    }
    children.push(...heldRows);
    if (last < rows.length) spacer(spacers[1], rows.length - last);
    children.push(footerRow(shown, rows));
    const current = tbody.children;
    if (current.length === children.length && children.every((row, i) => current[i] === row)) return;
    for (const row of tbody.querySelectorAll('tr.row-hl')) row.classList.remove('row-hl');
    placeRows(children);
  }

  // After the next frame is drawn, unless the window was put in anew since.
  function widenAfterFrame() {
    const pending = widening;
    afterFrameDrawn(() => {
      if (pending === widening) renderWindow(true);
    });
  }

  // Rows that stay in the table are left in place: a row taken out and put back is styled and
  // laid out anew. Under one sort every list is a subsequence of the same order, so a search or
  // a scroll moves no kept row and only inserts the rows new to the table.
  function placeRows(children) {
    const kept = new Set(children);
    for (const row of [...tbody.children]) {
      if (!kept.has(row)) row.remove();
    }
    let next = tbody.firstElementChild;
    for (const row of children) {
      if (row === next) next = next.nextElementSibling;
      else tbody.insertBefore(row, next);
    }
  }

  function render(onlyCount = false) {
    const columns = ntColumns(level);
    renderHead(columns);
    title.textContent = 'Details' + viewModeSuffix();
    const table = tableOf(activeGraph(level).nodes || [], columns);
    shown = table;
    countOnly = onlyCount;
    if (countOnly) {
      badge.textContent = table.entries.length;
      return;
    }
    listRows();
  }

  // The window is put in before the badge is written: it reads the rows' geometry, which is then
  // still laid out.
  function listRows(margin = NT_WINDOW_MARGIN) {
    const listed = sortedEntries(shown);
    state.rows = listed;
    if (listed.length) renderWindow(true, margin);
    else {
      for (const row of tbody.querySelectorAll('tr.row-hl')) row.classList.remove('row-hl');
      tbody.innerHTML = `<tr><td class="nt-empty" colspan="${shown.columns.length + 1}">${state.search ? 'No matches' : 'No nodes visible'}</td></tr>`;
    }
    badge.textContent = listed.length;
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
    for (const entry of state.rows) setNodeSelected(section, level, entry.node.id, checked, rowOf(entry));
  });

  tbody.addEventListener('click', e => {
    const row = e.target.closest('tr[data-node-id]');
    if (!row) return;
    const id = row.dataset.nodeId;
    if (!e.target.closest('.nt-sel-td')) {
      if (openModalForNode(id, level)) navPush(level, id);
      return;
    }
    const rows = state.rows;
    const clicked = rows.findIndex(entry => entry.row === row);
    const anchor = state.anchor == null ? -1 : rows.findIndex(entry => entry.node.id === state.anchor);
    if (e.shiftKey && anchor >= 0) {
      const target = !selection.has(id);
      for (let i = Math.min(anchor, clicked); i <= Math.max(anchor, clicked); i++) {
        setNodeSelected(section, level, rows[i].node.id, target, rowOf(rows[i]));
      }
    } else {
      setNodeSelected(section, level, id, !selection.has(id), row);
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

  section._refreshNodeTable = () => render();
  section._updateAllCb = updateAllCb;
  render(true);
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
