'use strict';
// The page frame: page-wide state, start-up, the header with its snapshot controls and
// popup, side switching and the loading of snapshot files picked by the user.

var BASELINE = null;
var CURRENT = null;
var DIFF = Object.create(null);
var CYCLES = Object.create(null);
var META = { target: 'snapshot', baseline: null, current: null };
var viewSide;
var nodeSizeMode = 'default';
var gv;
var _ntSelected = Object.create(null);
var EMPTY = { graphs: {} };

// ---- snapshots and sides ----

function readEmbeddedSnapshot(id, doc = document) {
  const element = doc.getElementById(id);
  if (!element) return null;
  const text = element.textContent.trim();
  if (text === '' || text === 'null') return null;
  return JSON.parse(text);
}

// A page of one snapshot compares it with itself.
function comparedSides() {
  return [BASELINE || CURRENT || EMPTY, CURRENT || BASELINE || EMPTY];
}

function compareSnapshots() {
  const [baseline, current] = comparedSides();
  DIFF = computeDiff(baseline, current);
  CYCLES = computeCycles(baseline, current);
  META = computeMeta(BASELINE, CURRENT);
}

function activeSnap() {
  const shown = viewSide === 'baseline' ? BASELINE : CURRENT;
  return shown || (viewSide === 'baseline' ? CURRENT : BASELINE);
}

function viewMode() {
  if (!BASELINE || !CURRENT) return 'review';
  return viewSide === 'current' ? 'current' : 'baseline';
}

function viewModeSuffix() {
  return { review: '', current: ' Current', baseline: ' Baseline' }[viewMode()];
}

function activeGraph(level) {
  const graph = levelGraphOf(activeSnap(), level);
  if (Array.isArray(graph.nodes) && Array.isArray(graph.edges)) return graph;
  return { ...graph, nodes: graphList(graph, 'nodes'), edges: graphList(graph, 'edges') };
}

function snapshotOf(side) {
  return side === 'baseline' ? BASELINE : CURRENT;
}

function setViewSide(side) {
  if (side === viewSide || !snapshotOf(side)) return;
  viewSide = side;
  navSetSide();
  // Refreshed table rows are replaced without a leave event, so hover marks would stick.
  for (const mark of ['node-hl', 'row-hl']) {
    document.querySelectorAll(`.${mark}`).forEach((element) => element.classList.remove(mark));
  }
  for (const section of viewSections()) {
    const frame = section.querySelector('.svg-frame');
    applySideVisibility(frame);
    applySideSizing(frame, section.dataset.view);
    section._refreshNodeTable();
  }
  updateWarnCount();
  updateActiveSnapGroup();
  const overlay = document.getElementById('node-modal-overlay');
  if (overlay && getComputedStyle(overlay).display !== 'none' && _modalNode) {
    openModalForNode(_modalNode.id, _modalNode.level);
  }
}

function toggleViewSide() {
  if (!BASELINE || !CURRENT) return;
  setViewSide(viewSide === 'current' ? 'baseline' : 'current');
}

function isTypingTarget(element) {
  return Boolean(element && (element.isContentEditable
    || ['INPUT', 'TEXTAREA', 'SELECT'].includes(element.tagName)));
}

function setupModeToggle() {
  document.getElementById('meta-mode').addEventListener('click', toggleViewSide);
  document.addEventListener('keydown', (event) => {
    if ((event.key !== 't' && event.key !== 'T') || event.metaKey || event.ctrlKey || event.altKey) return;
    if (isTypingTarget(event.target)) return;
    toggleViewSide();
  });
}

function recomputeAll() {
  compareSnapshots();
  buildSummary();
  for (const section of viewSections()) section.dataset.rendered = 'false';
  updateHeader();
  if (gv) renderView(activeSection());
}

// ---- drawing ----

function parseViewBox(text) {
  const numbers = String(text || '').trim().split(/\s+/).map(Number);
  if (numbers.length !== 4 || numbers.some((n) => !Number.isFinite(n))) return null;
  const [x, y, width, height] = numbers;
  return { x, y, width, height };
}

// The zoom as fractions of the fit-all box, so it survives a redraw with another extent.
function rememberZoom(frame) {
  const svg = frame.querySelector('svg');
  const fit = parseViewBox(frame.naturalVB);
  const view = svg && parseViewBox(svg.getAttribute('viewBox'));
  if (!fit || !view || fit.width === 0 || fit.height === 0) return null;
  if (['x', 'y', 'width', 'height'].every((k) => view[k] === fit[k])) return null;
  return {
    width: view.width / fit.width,
    height: view.height / fit.height,
    centreX: (view.x + view.width / 2 - fit.x) / fit.width,
    centreY: (view.y + view.height / 2 - fit.y) / fit.height,
    zoomed: frame.classList.contains('zoomed'),
  };
}

function restoreZoom(frame, zoom) {
  const svg = frame.querySelector('svg');
  const fit = parseViewBox(frame.naturalVB);
  if (!zoom || !svg || !fit) return;
  const width = zoom.width * fit.width;
  const height = zoom.height * fit.height;
  const x = fit.x + zoom.centreX * fit.width - width / 2;
  const y = fit.y + zoom.centreY * fit.height - height / 2;
  svg.setAttribute('viewBox', `${x} ${y} ${width} ${height}`);
  frame.classList.toggle('zoomed', zoom.zoomed);
}

function markSelection(section, level) {
  const selected = _ntSelected[level];
  const groups = section._gNodeMap;
  if (!selected || !groups) return;
  for (const id of selected) groups.get(id)?.classList.add('node-selected');
}

function renderView(section, opts = {}) {
  const level = section.dataset.view;
  const frame = section.querySelector('.svg-frame');
  const indicator = section.querySelector('.loading-indicator');
  updateWarnCount();
  const zoom = opts.preserve ? rememberZoom(frame) : null;
  indicator.textContent = 'Computing layout…';
  indicator.classList.add('on');
  // Where the layout blocks the thread, the timer lets the indicator be painted first. A drawing
  // that a later one replaced while it was laid out leaves the finishing to that one.
  setTimeout(async () => {
    if (!await drawSVG(frame, level)) return;
    applySideVisibility(frame);
    applySideSizing(frame, level);
    markSelection(section, level);
    restoreZoom(frame, zoom);
    section.dataset.rendered = 'true';
    section._refreshNodeTable();
    indicator.classList.remove('on');
  }, 30);
}

// ---- header ----

function updateHeader() {
  const review = !META.baseline || !META.current;
  document.body.classList.toggle('mode-review', review);
  const title = document.getElementById('title');
  title.textContent = META.target;
  title.title = META.target;
  const toggle = document.getElementById('meta-mode');
  toggle.hidden = review;
  toggle.textContent = 'toggle';
  toggle.title = 'Click to toggle baseline ⇄ current (press t)';
  for (const side of ['baseline', 'current']) {
    const record = META[side];
    document.querySelector(`.snap-group[data-snap="${side}"]`).hidden = !record;
    const name = document.getElementById(`meta-${side}-name`);
    name.textContent = record ? record.name : '';
    name.title = record ? record.name : '';
    document.getElementById(`meta-${side}-commit`).textContent = record && record.commit ? ` ${record.commit}` : '';
  }
  if (!CURRENT) viewSide = 'baseline';
  if (!BASELINE) viewSide = 'current';
  updateActiveSnapGroup();
}

function updateActiveSnapGroup() {
  for (const group of document.querySelectorAll('.snap-group')) {
    group.classList.toggle('snap-active', Boolean(CURRENT) && group.dataset.snap === viewSide);
  }
}

function updateWarnCount() {
  const element = document.getElementById('nav-warn-count');
  if (!element) return;
  const count = warningTypeCount(currentLevel());
  element.textContent = count ? String(count) : '';
}

// The header's holders in the order they took it: the node dialog, the prompt generator and
// the full-screen map. Whichever lets go first, the header goes to the latest holder still
// holding it, else back to its own place, so it never stays in a bar that was removed.
var headerHolders = (() => {
  const holders = [];
  let home = null;
  const place = (header) => {
    const top = holders[holders.length - 1];
    if (top) top.container.appendChild(header);
    else home.parent.insertBefore(header, home.next && home.next.parentNode === home.parent ? home.next : null);
  };
  return {
    take(key, container) {
      const header = document.querySelector('header');
      if (!header) return;
      if (!holders.length) home = { header, parent: header.parentNode, next: header.nextSibling };
      holders.push({ key, container });
      place(header);
    },
    release(key) {
      const index = holders.findIndex((holder) => holder.key === key);
      if (index < 0) return;
      holders.splice(index, 1);
      place(home.header);
    },
    held() {
      return holders.length > 0;
    },
  };
})();

// Lends the live header to a full-screen overlay (the node dialog, the prompt generator).
var flyoutHeader = (() => {
  let lent = null;
  return {
    mount(container, key) {
      if (headerHolders.held() || document.fullscreenElement || !container) return;
      const bar = document.createElement('div');
      bar.className = 'fs-bar visible';
      lent = { key, bar, container };
      container.appendChild(bar);
      headerHolders.take(key, bar);
      container.classList.add('fly-header-host');
      container.style.paddingTop = `${bar.offsetHeight}px`;
    },
    unmount(key) {
      if (!lent || lent.key !== key) return;
      headerHolders.release(key);
      lent.bar.remove();
      lent.container.classList.remove('fly-header-host');
      lent.container.style.paddingTop = '';
      lent = null;
    },
  };
})();

// ---- snapshot popup ----

function popupSection(label, rows) {
  if (!rows.length) return '';
  return `<div class="sp-section"><div class="sp-label">${label}</div>${rows.join('')}</div>`;
}

function popupRow(label, valueHtml) {
  return `<div class="sp-row"><span class="sp-key">${label}</span><span class="sp-val">${valueHtml}</span></div>`;
}

function generatedHtml(snap, refSnap) {
  const generated = ownValue(snap, 'generated_at');
  const shown = fmtDate(generated);
  if (!shown) return '';
  const reference = Date.parse(ownValue(refSnap, 'generated_at'));
  const gap = Math.abs(Date.parse(generated) - reference);
  return escHtml(shown) + (Number.isFinite(gap) ? ` <span class="sp-muted">(diff ${escHtml(fmtDuration(gap))})</span>` : '');
}

function gitRows(git) {
  const rows = [];
  const branch = textField(git, 'branch');
  const commit = textField(git, 'commit');
  const dirty = Number(ownValue(git, 'dirty_files'));
  if (branch) rows.push(popupRow('Branch', `<code>${escHtml(branch)}</code>`));
  if (commit) rows.push(popupRow('Commit hash', `<code>${escHtml(commit)}</code>`));
  if (Number.isFinite(dirty)) rows.push(popupRow('Dirty files', dirty > 0 ? String(dirty) : '0 (clean)'));
  return rows;
}

function actionButton(action, side, label) {
  const danger = action === 'remove' ? ' sp-remove' : '';
  return `<button class="sp-action${danger}" data-action="${action}" data-side="${side}">${label}</button>`;
}

function popupActions(side) {
  if (side === 'baseline') {
    return [actionButton('load', 'baseline', '↑ Replace baseline'),
      CURRENT ? actionButton('remove', 'baseline', '✕ Remove baseline') : actionButton('load', 'current', '↑ Set current')];
  }
  return [actionButton('load', 'current', '↑ Replace current'),
    BASELINE ? actionButton('remove', 'current', '✕ Remove current') : actionButton('load', 'baseline', '↑ Set baseline')];
}

function buildSnapPopupHTML(snap, refSnap, sideLabel) {
  const side = sideLabel === 'Baseline' ? 'baseline' : 'current';
  const shown = side === viewSide;
  const general = [];
  const generated = generatedHtml(snap, refSnap);
  if (generated) general.push(popupRow('Generated', generated));
  const command = textField(snap, 'command');
  if (command) {
    general.push(popupRow('Command', `<span class="sp-cmd"><textarea readonly rows="3">${escHtml(command)}</textarea>`
      + `<button class="sp-copy" title="Copy" data-copy="${escAttr(command)}">⧉</button></span>`));
  }
  const git = ownValue(snap, 'git');
  const timings = graphList(snap, 'timings').map((timing) =>
    popupRow(escHtml(ownValue(timing, 'stage') ?? ''), escHtml(fmtMs(Number(ownValue(timing, 'ms'))))));
  return `<div class="sp-side${shown ? ' sp-shown' : ''}">${sideLabel}${shown ? ' · currently shown' : ''}</div>`
    + popupSection('General', general)
    + popupSection('Git', git && typeof git === 'object' ? gitRows(git) : [])
    + popupSection('Duration', timings)
    + popupSection('Actions', [`<div class="sp-actions">${popupActions(side).join('')}</div>`]);
}

var snapPopup = { element: null, control: null };

function closeSnapPopup() {
  if (snapPopup.element) snapPopup.element.hidden = true;
  snapPopup.control = null;
}

const SNAP_POPUP_GAP_PX = 6;
const SNAP_POPUP_MARGIN_PX = 8;

// Below the control, else above it; when it fits on neither side it takes the side with more
// room, limited to that room, and its content scrolls.
function placeSnapPopup(popup, control) {
  requestAnimationFrame(() => {
    popup.style.maxHeight = '';
    const anchor = control.getBoundingClientRect();
    const box = popup.getBoundingClientRect();
    const left = Math.max(SNAP_POPUP_MARGIN_PX,
      Math.min(anchor.left, window.innerWidth - SNAP_POPUP_MARGIN_PX - box.width));
    const roomBelow = window.innerHeight - SNAP_POPUP_MARGIN_PX - (anchor.bottom + SNAP_POPUP_GAP_PX);
    const roomAbove = anchor.top - SNAP_POPUP_GAP_PX - SNAP_POPUP_MARGIN_PX;
    const below = box.height <= roomBelow || (box.height > roomAbove && roomBelow >= roomAbove);
    const height = Math.min(box.height, Math.max(0, below ? roomBelow : roomAbove));
    if (height < box.height) popup.style.maxHeight = `${height}px`;
    const top = below ? anchor.bottom + SNAP_POPUP_GAP_PX : anchor.top - SNAP_POPUP_GAP_PX - height;
    popup.style.left = `${left}px`;
    popup.style.top = `${top}px`;
  });
}

function openSnapPopup(control) {
  if (!snapPopup.element) {
    snapPopup.element = document.createElement('div');
    snapPopup.element.id = 'snap-popup';
    snapPopup.element.className = 'snap-popup';
    snapPopup.element.addEventListener('click', onSnapPopupClick);
    (document.fullscreenElement || document.body).appendChild(snapPopup.element);
  }
  const isBaseline = control.dataset.snap === 'baseline';
  const popup = snapPopup.element;
  popup.innerHTML = buildSnapPopupHTML(isBaseline ? BASELINE : CURRENT, isBaseline ? null : BASELINE,
    isBaseline ? 'Baseline' : 'Current');
  popup.hidden = false;
  snapPopup.control = control;
  placeSnapPopup(popup, control);
}

function onSnapPopupClick(event) {
  const copy = event.target.closest('.sp-copy');
  if (copy) {
    navigator.clipboard.writeText(copy.dataset.copy).then(() => {
      copy.textContent = '✓';
      setTimeout(() => { copy.textContent = '⧉'; }, 1500);
    }, () => {});
    return;
  }
  const action = event.target.closest('.sp-action');
  if (!action) return;
  closeSnapPopup();
  if (action.dataset.action === 'remove') {
    if (action.dataset.side === 'baseline') BASELINE = null;
    else CURRENT = null;
    recomputeAll();
  } else {
    document.getElementById(`input-${action.dataset.side}`).click();
  }
}

function setupSnapPopup() {
  for (const control of document.querySelectorAll('.snap-group')) {
    control.addEventListener('click', (event) => {
      if (event.target.closest('.snap-edit')) {
        if (snapPopup.control === control) closeSnapPopup();
        else openSnapPopup(control);
        return;
      }
      setViewSide(control.dataset.snap);
    });
  }
  document.addEventListener('click', (event) => {
    if (!snapPopup.control) return;
    if (snapPopup.element.contains(event.target) || snapPopup.control.contains(event.target)) return;
    closeSnapPopup();
  });
  // The popup lies above every other layer, so its Escape is taken first (capture) and
  // marked handled: the dialog or the prompt generator below stays open.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !snapPopup.control) return;
    event.preventDefault();
    closeSnapPopup();
  }, { capture: true });
}

// ---- snapshot files ----

function extractSnapshotFromText(text) {
  const trimmed = text.trim();
  let snap;
  if (trimmed.startsWith('{')) {
    snap = JSON.parse(trimmed);
  } else {
    // A parsed document runs none of its scripts; only the data elements are read.
    const doc = new DOMParser().parseFromString(text, 'text/html');
    snap = readEmbeddedSnapshot('qx-current', doc) || readEmbeddedSnapshot('qx-baseline', doc);
  }
  if (snap !== null && !isSnapshotShaped(snap)) throw new Error('not a snapshot');
  return snap;
}

// A file that holds no snapshot may empty its side only while the other side has one.
function loadSnapshotText(side, text) {
  let snap;
  try {
    snap = extractSnapshotFromText(text);
  } catch (error) {
    snap = undefined;
  }
  const other = side === 'baseline' ? CURRENT : BASELINE;
  if (snap === undefined || (snap === null && !other)) {
    alert('Invalid snapshot file');
    return;
  }
  if (side === 'baseline') BASELINE = snap;
  else CURRENT = snap;
  recomputeAll();
}

function setupFileControls() {
  for (const side of ['baseline', 'current']) {
    const input = document.getElementById(`input-${side}`);
    input.addEventListener('change', () => {
      const file = input.files[0];
      input.value = '';
      if (file) file.text().then((text) => loadSnapshotText(side, text), () => alert('Invalid snapshot file'));
    });
  }
}

// ---- start-up ----

function loadGraphviz() {
  return window['@hpcc-js/wasm/graphviz'].Graphviz.load();
}

function onHistoryStep(event) {
  const state = event.state || getNavParams();
  if (CURRENT && (state.side === 'baseline' || state.side === 'current')) setViewSide(state.side);
  if (state.level !== currentLevel()) switchToLevel(state.level);
  const level = sectionForLevel(state.level) ? state.level : currentLevel();
  if (state.node) openModalForNode(state.node, level);
  else closeModalSilent();
}

async function startPage() {
  nodeSizeMode = 'default';
  BASELINE = readEmbeddedSnapshot('qx-baseline');
  CURRENT = readEmbeddedSnapshot('qx-current');
  compareSnapshots();
  const params = getNavParams();
  viewSide = params.side === 'baseline' && BASELINE ? 'baseline' : CURRENT ? 'current' : 'baseline';
  const promptState = epReadUrl();
  if (promptState && promptState.sel.length) {
    _ntSelected[promptState.level] = new Set(promptState.sel);
  }
  for (const section of viewSections()) setupNodeTable(section, section.dataset.view);
  setupSnapPopup();
  setupFileControls();
  setupModeToggle();
  setupTooltip();
  updateHeader();
  document.getElementById('summary-header').addEventListener('click', () => {
    document.querySelector('section.summary').classList.toggle('collapsed');
  });
  const indicator = activeSection().querySelector('.loading-indicator');
  indicator.textContent = 'Loading Graphviz…';
  indicator.classList.add('on');
  // The header and the table answer from here on; the summary, the table's rows, Graphviz and
  // the map follow, each in a task of its own, so a click or key waits for one of them at most.
  await nextTask();
  buildSummary();
  await nextTask();
  for (const section of viewSections()) section._refreshNodeTable();
  await nextTask();
  try {
    gv = await loadGraphviz();
  } catch (error) {
    return;
  }
  renderView(activeSection());
  if (params.level && params.level !== currentLevel()) switchToLevel(params.level);
  if (params.node) openModalForNode(params.node, sectionForLevel(params.level) ? params.level : currentLevel());
  history.replaceState({ level: currentLevel(), node: params.node || null }, '', location.href);
  if (promptState) {
    if (promptState.level !== currentLevel()) switchToLevel(promptState.level);
    openExportPopup(promptState.level, promptState);
  }
  window.addEventListener('popstate', onHistoryStep);
  // The comparison a dialog reads is made while the page has nothing else to do.
  requestIdleCallback(() => indexedById(unionGraph(currentLevel()).nodes));
}

// Lets the browser take input and draw before the caller goes on.
function nextTask() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// Runs `callback` in a task of its own once the next frame has been drawn, so that what the
// caller has just put in is shown before more work follows.
function afterFrameDrawn(callback) {
  requestAnimationFrame(() => setTimeout(callback));
}

document.addEventListener('DOMContentLoaded', startPage);

// The map is laid out from the union of both sides; these three keep a drawn map in step with
// the shown side without laying it out again.
function unionGraph(level) {
  return (DIFF && DIFF[level]) || { nodes: [], edges: [] };
}

// Read while the map stands behind its warning, which the comparison itself need not wait for.
function unionNodeCount(level) {
  return countUnionNodes(...comparedSides(), level);
}

function unionNode(level, id) {
  return indexedById(unionGraph(level).nodes).get(id);
}

function applySideVisibility(frame) {
  frame.classList.remove('hide-nodes-added', 'hide-edges-added', 'hide-nodes-removed',
    'hide-edges-removed', 'side-baseline', 'side-current');
  const mode = viewMode();
  if (mode === 'baseline') frame.classList.add('hide-nodes-added', 'hide-edges-added');
  if (mode === 'current') frame.classList.add('hide-nodes-removed', 'hide-edges-removed');
  frame.classList.add(viewSide === 'current' ? 'side-current' : 'side-baseline');
}

const SVG_NS = 'http://www.w3.org/2000/svg';

// Circles keep their centre; 36 points is dot's radius per inch of a fixed-size circle.
function applySideSizing(frame, level) {
  if (!isMetricSizeMode(nodeSizeMode)) return;
  const shown = nodesById(activeGraph(level).nodes);
  for (const group of frame.querySelectorAll('g.node[data-node-id]')) {
    const ellipse = group.querySelector('ellipse');
    const node = shown.get(group.dataset.nodeId);
    if (!ellipse || !node) continue;
    const cx = Number(ellipse.getAttribute('cx'));
    const cy = Number(ellipse.getAttribute('cy'));
    const diameter = metricNodeDiam(node, nodeSizeMode);
    const radius = (diameter * 36).toFixed(2);
    ellipse.setAttribute('rx', radius);
    ellipse.setAttribute('ry', radius);
    let label = group.querySelector('text');
    if (!label) {
      // Graphviz writes no text element for an empty label; the other side may need one.
      label = document.createElementNS(SVG_NS, 'text');
      label.setAttribute('text-anchor', 'middle');
      label.setAttribute('font-family', 'Times,serif');
      label.setAttribute('fill', '#333');
      group.appendChild(label);
    }
    const fontSize = metricFontSize(diameter);
    label.setAttribute('font-size', fontSize.toFixed(2));
    label.setAttribute('x', String(cx));
    label.setAttribute('y', String(cy + 0.3 * fontSize));
    label.textContent = metricLabel(node, nodeSizeMode);
  }
}
