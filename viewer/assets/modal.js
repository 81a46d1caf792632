'use strict';

// Node details dialog: its shell, closing, keys, and the clicks on the diagram's cards.

var _modalNode = null;

const COPIED_PREVIEW_MAX = 48;

function modalOverlayShown() {
  const overlay = document.getElementById('node-modal-overlay');
  return !!overlay && overlay.style.display !== 'none';
}

function exportOverlayShown() {
  const overlay = document.getElementById('export-popup-overlay');
  return !!overlay && overlay.style.display !== 'none';
}

function getModal() {
  let overlay = document.getElementById('node-modal-overlay');
  if (overlay) return overlay;
  overlay = document.createElement('div');
  overlay.id = 'node-modal-overlay';
  overlay.style.display = 'none';
  overlay.innerHTML = '<div id="node-modal"><div id="node-modal-hdr"><div id="node-modal-hdr-title"></div>'
    + '<button id="node-modal-close" title="Close">✕</button></div>'
    + '<div id="node-modal-main"><div id="node-modal-body"></div><div id="node-modal-diagram"></div></div></div>';
  (document.fullscreenElement || document.body).appendChild(overlay);
  overlay.querySelector('#node-modal-close').addEventListener('click', closeModal);
  overlay.addEventListener('mousedown', e => { if (e.target === overlay) closeModal(); });
  overlay.querySelector('#node-modal-diagram').addEventListener('click', onSideCardClick);
  document.addEventListener('keydown', onModalKey);
  return overlay;
}

// The Prompt Generator stacks above the dialog; while it is shown the dialog takes no keys.
function onModalKey(e) {
  if (!modalOverlayShown() || exportOverlayShown() || e.defaultPrevented) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    closeModal();
  } else if (e.key === ' ' || e.code === 'Space') {
    const cb = document.getElementById('node-modal-cb');
    if (!cb || cb.disabled) return;
    e.preventDefault();
    flipModalCheckbox(cb);
  }
}

function flipModalCheckbox(cb) {
  cb.checked = !cb.checked;
  cb.dispatchEvent(new Event('change'));
}

function openSource(url) {
  if (url) window.open(url, '_blank', 'noopener');
}

function onSideCardClick(e) {
  const card = e.target.closest('[data-diag-node]');
  const level = currentLevel();
  if (!card || !level) return;
  const id = card.getAttribute('data-diag-node');
  const external = card.classList.contains('diag-ext');
  const node = shownNode(level, id);
  const openSrc = isOpenSrcClick(e);
  if (!external && node && openSrc) {
    const line = _modalNode ? connSourceLine(id, _modalNode.id, level) : null;
    openSource(nodeSourceUrl(node, level, line));
  } else if (!external && node && e.shiftKey) {
    toggleNodeSelected(node, level, activeSection());
  } else if (!(external && (openSrc || e.shiftKey))) {
    if (openModalForNode(id, level)) navPush(level, id);
  }
}

function onCentralCardClick(e) {
  const card = e.target.closest && e.target.closest('.mn-card');
  if (!card) return;
  const external = card.classList.contains('diag-ext');
  if (e.shiftKey || isOpenSrcClick(e)) {
    if (external) return;
    if (isOpenSrcClick(e)) {
      const level = currentLevel();
      const id = card.getAttribute('data-node-id');
      const node = shownNode(level, id);
      if (node) openSource(nodeSourceUrl(node, level));
    } else {
      const cb = document.getElementById('node-modal-cb');
      if (cb) flipModalCheckbox(cb);
    }
    return;
  }
  const label = e.target.closest('.mn-copy');
  const value = label && label.getAttribute('data-copy');
  if (!value) return;
  navigator.clipboard.writeText(value).then(() => {
    const preview = card.querySelector('.mn-copied-val');
    if (preview) preview.textContent = value.length > COPIED_PREVIEW_MAX ? value.slice(0, COPIED_PREVIEW_MAX - 1) + '…' : value;
    card.classList.add('copied');
    setTimeout(() => card.classList.remove('copied'), 1000);
  }, () => {});
}
document.addEventListener('click', onCentralCardClick);

function setModalDiagram(html) {
  const panel = document.getElementById('node-modal-diagram');
  panel.innerHTML = `<div class="nm-diagram-scroll">${html}</div><div class="kbd-hints" id="node-modal-hints">${kbdHintsHtml()}</div>`;
  const wrapper = panel.querySelector('.nm-diagram-scroll');
  requestAnimationFrame(() => {
    const svg = wrapper.querySelector('svg');
    const fraction = svg ? parseFloat(svg.getAttribute('data-node-cy')) : NaN;
    if (!Number.isFinite(fraction)) return;
    const svgBox = svg.getBoundingClientRect();
    const centre = svgBox.top - wrapper.getBoundingClientRect().top + wrapper.scrollTop + fraction * svgBox.height;
    wrapper.scrollTop = Math.max(0, centre - wrapper.clientHeight / 2);
  });
}

function closeModalSilent() {
  hideMetricTooltip();
  _modalNode = null;
  flyoutHeader.unmount('modal');
  const overlay = document.getElementById('node-modal-overlay');
  if (overlay) overlay.style.display = 'none';
  if (!exportOverlayShown()) document.body.style.overflow = '';
}

function closeModal() {
  closeModalSilent();
  navPush(currentLevel());
}
