'use strict';

// Shows the node dialog for an id of the shown side, or of the comparison union when the shown
// side lacks it; false when neither knows the id.
function openModalForNode(nodeId, level) {
  const node = (activeGraph(level).nodes || []).find(n => n.id === nodeId);
  const unionNode = node ? null : (unionGraph(level).nodes || []).find(n => n.id === nodeId);
  if (!node && !unionNode) return false;
  _modalNode = { id: nodeId, level };
  hideMetricTooltip();
  const section = document.querySelector(`.view[data-view="${CSS.escape(level)}"]`);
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
    title.innerHTML = `<span class="nm-title">${escHtml(unionNode.name || unionNode.id)}</span>`;
    body.innerHTML = `<div class="nm-absent">Not present in the ${side} snapshot.</div>`;
    setModalDiagram('');
  }
  overlay.style.display = 'flex';
  document.body.style.overflow = 'hidden';
  flyoutHeader.mount(overlay, 'modal');
  return true;
}
