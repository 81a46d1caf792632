'use strict';

// The map is laid out from the union of both sides; these three keep a drawn map in step with
// the shown side without laying it out again.
function unionGraph(level) {
  return (DIFF && DIFF[level]) || { nodes: [], edges: [] };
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
