'use strict';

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
    const mapNode = section._gNodeMap && section._gNodeMap[row.dataset.nodeId];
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
  cb.checked = !!levelSelection(level, false)?.has(node.id);
  cb.onchange = () => {
    setNodeSelected(section, level, node.id, cb.checked);
    if (section && section._updateAllCb) section._updateAllCb();
  };
}
