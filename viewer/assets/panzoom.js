'use strict';
// Map navigation on the SVG's view box: zoom steps, dragging, full screen, and the gestures on
// map nodes. Nothing here lays the graph out again.

const ZOOM_IN_FACTOR = 0.667;
const ZOOM_OUT_FACTOR = 1.5;
const ZOOM_OUT_LIMIT = 4;
const ZOOM_STEP_MS = 200;
const ZOOM_FIT_MS = 250;
const DRAG_THRESHOLD_PX = 3;
const CONTROLS_EDGE_PX = 248;
const FS_BAR_REVEAL_PX = 104;
const FS_MOVED_IDS = ['node-modal-overlay', 'snap-popup', 'tt'];

// View boxes are handled as [x, y, width, height]; the page's `parseViewBox` reads the text.
function currentViewBox(svg) {
  const box = parseViewBox(svg.getAttribute('viewBox'));
  return box && [box.x, box.y, box.width, box.height];
}

function stopViewBoxAnimation(frame) {
  if (frame._pzAnimation) cancelAnimationFrame(frame._pzAnimation);
  frame._pzAnimation = null;
}

// Each number eases out (1 − (1 − t)³); the last frame writes `finalText` as given, so a fit
// lands on exactly the view box Graphviz wrote.
function animateViewBox(frame, svg, target, durationMs, finalText) {
  stopViewBoxAnimation(frame);
  const start = currentViewBox(svg) || target;
  let startTime = null;
  const step = (now) => {
    if (startTime === null) startTime = now;
    const t = Math.min(1, (now - startTime) / durationMs);
    if (t >= 1) {
      svg.setAttribute('viewBox', finalText || target.join(' '));
      frame._pzAnimation = null;
      return;
    }
    const eased = 1 - Math.pow(1 - t, 3);
    svg.setAttribute('viewBox', start.map((from, i) => from + (target[i] - from) * eased).join(' '));
    frame._pzAnimation = requestAnimationFrame(step);
  };
  frame._pzAnimation = requestAnimationFrame(step);
}

function viewBoxAround(centreX, centreY, width, height) {
  return [centreX - width / 2, centreY - height / 2, width, height];
}

function makeZoomActions(frame, svg, natural) {
  const zoomBy = (factor) => {
    const [x, y, w, h] = currentViewBox(svg);
    animateViewBox(frame, svg, viewBoxAround(x + w / 2, y + h / 2, w * factor, h * factor), ZOOM_STEP_MS);
    frame.classList.add('zoomed');
  };
  return {
    zoomIn: () => zoomBy(ZOOM_IN_FACTOR),
    zoomOut: () => {
      const [x, y, w, h] = currentViewBox(svg);
      const width = Math.min(ZOOM_OUT_LIMIT * natural[2], ZOOM_OUT_FACTOR * w);
      const height = Math.min(ZOOM_OUT_LIMIT * natural[3], ZOOM_OUT_FACTOR * h);
      animateViewBox(frame, svg, viewBoxAround(x + w / 2, y + h / 2, width, height), ZOOM_STEP_MS);
      frame.classList.toggle('zoomed', Math.abs(width - natural[2]) > 1);
    },
    fit: () => {
      animateViewBox(frame, svg, natural, ZOOM_FIT_MS, frame.naturalVB);
      frame.classList.remove('zoomed', 'panning');
    },
    zoomAt: (clientX, clientY) => {
      const matrix = svg.getScreenCTM();
      if (!matrix || matrix.a === 0) {
        zoomBy(ZOOM_IN_FACTOR);
        return;
      }
      const point = new DOMPoint(clientX, clientY).matrixTransform(matrix.inverse());
      const [, , w, h] = currentViewBox(svg);
      animateViewBox(frame, svg, viewBoxAround(point.x, point.y, w / 2, h / 2), ZOOM_STEP_MS);
      frame.classList.add('zoomed');
    },
  };
}

function setupPanZoom(frame, svg) {
  stopViewBoxAnimation(frame);
  frame._pz = null;
  const natural = currentViewBox(svg);
  if (!natural) return;
  frame.naturalVB = svg.getAttribute('viewBox').trim();
  frame.classList.remove('zoomed', 'panning');
  frame._pz = makeZoomActions(frame, svg, natural);
  svg.addEventListener('dblclick', (event) => {
    event.preventDefault();
    frame._pz.zoomAt(event.clientX, event.clientY);
  });
  svg.addEventListener('mousedown', (event) => startDrag(frame, svg, event));
  setupFrameWrap(frame.closest('.frame-wrap'));
}

function startDrag(frame, svg, event) {
  event.preventDefault();
  stopViewBoxAnimation(frame);
  const [x0, y0, w, h] = currentViewBox(svg);
  const pressX = event.clientX;
  const pressY = event.clientY;
  let moving = false;
  const move = (moveEvent) => {
    const dx = moveEvent.clientX - pressX;
    const dy = moveEvent.clientY - pressY;
    if (!moving && Math.abs(dx) <= DRAG_THRESHOLD_PX && Math.abs(dy) <= DRAG_THRESHOLD_PX) return;
    moving = true;
    frame.classList.add('panning');
    const matrix = svg.getScreenCTM();
    if (!matrix || !matrix.a || !matrix.d) return;
    svg.setAttribute('viewBox', [x0 - dx / matrix.a, y0 - dy / matrix.d, w, h].join(' '));
  };
  const release = () => {
    document.removeEventListener('mousemove', move);
    document.removeEventListener('mouseup', release);
    window.removeEventListener('blur', release);
    frame.classList.remove('panning');
    // A drag that ends on the node it started on would otherwise open that node.
    if (moving) frame.addEventListener('click', swallowClick, { capture: true, once: true });
    setTimeout(() => frame.removeEventListener('click', swallowClick, { capture: true }), 0);
  };
  document.addEventListener('mousemove', move);
  document.addEventListener('mouseup', release);
  window.addEventListener('blur', release);
}

function swallowClick(event) {
  event.stopPropagation();
  event.preventDefault();
}

// Listeners of the frame's wrapper act on the actions of the latest drawing (`frame._pz`).
function setupFrameWrap(wrap) {
  if (!wrap || wrap.pzInit) return;
  wrap.pzInit = true;
  const frame = wrap.querySelector('.svg-frame');
  for (const button of wrap.querySelectorAll('.zoom-btn')) {
    button.addEventListener('click', () => {
      const zoom = button.dataset.zoom;
      if (zoom === 'fullscreen') toggleFullscreen(wrap);
      else if (frame._pz && zoom === 'in') frame._pz.zoomIn();
      else if (frame._pz && zoom === 'out') frame._pz.zoomOut();
      else if (frame._pz && zoom === 'fit') frame._pz.fit();
    });
  }
  for (const button of wrap.querySelectorAll('.size-mode-btn')) {
    button.addEventListener('click', () => selectSizeMode(button.dataset.size));
  }
  wrap.addEventListener('mousemove', (event) => {
    if (wrap._fsBar) return;
    wrap.classList.toggle('show-zoom', wrap.getBoundingClientRect().right - event.clientX <= CONTROLS_EDGE_PX);
  });
  wrap.addEventListener('mouseleave', () => {
    if (!wrap._fsBar) wrap.classList.remove('show-zoom');
  });
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement === wrap) enterFullscreenBar(wrap);
    else if (wrap._fsBar) leaveFullscreenBar(wrap);
  });
}

function toggleFullscreen(wrap) {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (wrap.requestFullscreen) wrap.requestFullscreen();
}

function enterFullscreenBar(wrap) {
  if (wrap._fsBar) return;
  const bar = document.createElement('div');
  bar.className = 'fs-bar';
  wrap.prepend(bar);
  const moved = [];
  const moveInto = (element, container) => {
    moved.push({ element, parent: element.parentNode, next: element.nextSibling });
    container.appendChild(element);
  };
  headerHolders.take('fullscreen', bar);
  for (const id of FS_MOVED_IDS) {
    const element = document.getElementById(id);
    if (element) moveInto(element, wrap);
  }
  const sizeControls = wrap.querySelector('.size-controls');
  const onPointer = (event) => {
    const barHeight = bar.offsetHeight;
    const visible = event.clientY < barHeight + FS_BAR_REVEAL_PX;
    bar.classList.toggle('visible', visible);
    if (sizeControls) sizeControls.style.top = visible ? `${barHeight + 12}px` : '';
    wrap.classList.toggle('show-zoom', visible || window.innerWidth - event.clientX <= CONTROLS_EDGE_PX);
  };
  document.addEventListener('mousemove', onPointer);
  wrap._fsBar = { bar, moved, onPointer, sizeControls };
}

function leaveFullscreenBar(wrap) {
  const { bar, moved, onPointer, sizeControls } = wrap._fsBar;
  document.removeEventListener('mousemove', onPointer);
  wrap.classList.remove('show-zoom');
  if (sizeControls) sizeControls.style.top = '';
  for (const { element, parent, next } of moved.reverse()) {
    parent.insertBefore(element, next && next.parentNode === parent ? next : null);
  }
  // Overlays first made while in full screen were made inside the wrapper; their place is the body.
  for (const id of FS_MOVED_IDS) {
    const element = document.getElementById(id);
    if (element && wrap.contains(element)) document.body.appendChild(element);
  }
  headerHolders.release('fullscreen');
  bar.remove();
  wrap._fsBar = null;
}

function isApplePlatform() {
  return /Mac|iP(hone|ad|od)/.test(navigator.platform || navigator.userAgent || '');
}

function openSourceKeyName() {
  return isApplePlatform() ? 'Meta' : 'Control';
}

function isOpenSrcClick(event) {
  return isApplePlatform() ? event.metaKey : event.ctrlKey;
}

function kbdHintsHtml() {
  const hint = (key, text, extraClass) =>
    `<span class="kbd-hint${extraClass ? ' ' + extraClass : ''}"><kbd>${key}</kbd>${text}</span>`;
  return hint('⇧ Shift', ' + click — select node') +
    hint(isApplePlatform() ? '⌘' : 'Ctrl', ' + click — view source') +
    hint('t', ' — toggle baseline/current', 'kbd-hint-toggle');
}

function attachMapNodeHandlers(group, id, level) {
  group.addEventListener('click', (event) => {
    event.stopPropagation();
    onMapNodeClick(event, id, level);
  });
  group.addEventListener('pointerenter', () => setMapNodeHover(group, id, true));
  group.addEventListener('pointerleave', () => setMapNodeHover(group, id, false));
}

function onMapNodeClick(event, id, level) {
  if (isOpenSrcClick(event)) {
    const url = nodeSourceUrl(unionNode(level, id), level);
    if (url) window.open(url, '_blank', 'noopener');
    return;
  }
  if (event.shiftKey) {
    toggleNodeSelected(unionNode(level, id), level, sectionForLevel(level));
    return;
  }
  if (openModalForNode(id, level)) navPush(level, id);
}

function setMapNodeHover(group, id, on) {
  group.classList.toggle('node-hl', on);
  const section = group.closest('.view');
  const row = section && section.querySelector(`tr[data-node-id="${CSS.escape(id)}"]`);
  if (row) row.classList.toggle('row-hl', on);
}

function setModifierClass(event, on) {
  if (event.key === 'Shift') document.body.classList.toggle('shift-select', on);
  if (event.key === openSourceKeyName()) document.body.classList.toggle('ctrl-link', on);
}

function setupMapShortcuts() {
  const legend = document.getElementById('kbd-hints');
  if (legend) legend.innerHTML = kbdHintsHtml();
  document.addEventListener('keydown', (event) => setModifierClass(event, true));
  document.addEventListener('keyup', (event) => setModifierClass(event, false));
  window.addEventListener('blur', () => document.body.classList.remove('shift-select', 'ctrl-link'));
}

document.addEventListener('DOMContentLoaded', setupMapShortcuts);
