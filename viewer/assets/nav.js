'use strict';
// The address's query parameters and the history entries of the page.

function getNavParams() {
  const params = new URLSearchParams(location.search);
  return { level: params.get('level'), node: params.get('node'), side: params.get('side') };
}

function navSide() {
  return CURRENT && viewSide ? viewSide : null;
}

function navPush(level, node) {
  const side = navSide();
  const params = new URLSearchParams();
  if (level) params.set('level', level);
  if (side) params.set('side', side);
  if (node) params.set('node', node);
  const query = params.toString();
  history.pushState({ level: level || null, node: node || null, side },
    '', location.pathname + (query ? `?${query}` : ''));
}

function navSetSide() {
  const side = navSide();
  const params = new URLSearchParams(location.search);
  if (side) params.set('side', side);
  else params.delete('side');
  const query = params.toString();
  history.replaceState({ ...(history.state || {}), side },
    '', location.pathname + (query ? `?${query}` : '') + location.hash);
}

function viewSections() {
  return [...document.querySelectorAll('section.view[data-view]')];
}

function activeSection() {
  return document.querySelector('section.view.active');
}

function currentLevel() {
  const section = activeSection();
  return section ? section.dataset.view : null;
}

function sectionForLevel(level) {
  return viewSections().find((section) => section.dataset.view === level) || null;
}

// A level without a view section (a mistyped or crafted address) is ignored: switching to it
// would hide every view.
function switchToLevel(level) {
  const target = sectionForLevel(level);
  if (!target) return;
  for (const section of viewSections()) section.classList.toggle('active', section === target);
  if (target.dataset.rendered !== 'true' && gv) renderView(target);
}

// Shows the node dialog for an id of the shown side, or of the comparison union when the shown
// side lacks it; false when neither knows the id.
function openModalForNode(nodeId, level) {
  const node = shownNode(level, nodeId);
  const inUnion = node ? null : unionNode(level, nodeId);
  if (!node && !inUnion) return false;
  _modalNode = { id: nodeId, level };
  hideMetricTooltip();
  const section = sectionForLevel(level);
  const overlay = getModal();
  const title = document.getElementById('node-modal-hdr-title');
  const body = document.getElementById('node-modal-body');
  if (node) {
    const content = buildModalContent(node, level);
    title.innerHTML = content.hdr;
    body.innerHTML = content.body;
    setModalDiagram(content.diagram);
    attachModalCheckbox(node, level, section);
  } else {
    const side = viewMode() === 'current' ? 'current' : 'baseline';
    title.innerHTML = `<span class="nm-title">${escHtml(inUnion.name || inUnion.id)}</span>`;
    body.innerHTML = `<div class="nm-absent">Not present in the ${side} snapshot.</div>`;
    setModalDiagram('');
    detachModalCheckbox();
  }
  overlay.style.display = 'flex';
  document.body.style.overflow = 'hidden';
  flyoutHeader.mount(overlay, 'modal');
  return true;
}
