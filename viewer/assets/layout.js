'use strict';
// The file map: DOT text from the union graph, the Graphviz layout, and the SVG made ready for
// the navigation gestures. Switching sides never comes back here; only data and size modes do.

const SVG_NODE_LIMIT = 500;
const MAP_EDGE_COLOUR = '#4d6f9c';
const MAP_FALLBACK_COLOURS = {
  internal: { fill: '#dbe9f4', stroke: '#4d6f9c' },
  external: { fill: '#f6e2c0', stroke: '#b3801f' },
};
// Map node groups are found again by this DOM id rather than by Graphviz's title text, which
// doubles backslashes and decodes character references, so some ids would not read back.
const MAP_NODE_DOM_PREFIX = 'map-node-';

// Graphviz copies names into its SVG as they are, and XML admits none of these characters: one
// of them in any name would leave the whole drawing unreadable.
const XML_UNFIT_CHARS = /[\u0001-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

// Besides DOT's own quoting, "&" is written "&amp;": Graphviz reads character references in
// every string, and a name such as "a&lt;b" must be drawn as written. A character XML cannot
// hold is drawn as U+FFFD.
function dotId(text) {
  return '"' + String(text).replace(XML_UNFIT_CHARS, '\ufffd').replace(/\\/g, '\\\\').replace(/"/g, '\\"')
    .replace(/&/g, '&amp;') + '"';
}

// A node's DOT name keeps the node apart from every other: ids that differ only in characters XML
// cannot hold are written with those characters as escapes, and backslashes doubled, so that no
// two of them meet. The name is never shown; the drawing finds its nodes by their DOM ids.
function dotNodeName(id) {
  return dotId(String(id).replace(/\\/g, '\\\\')
    .replace(XML_UNFIT_CHARS, c => `\\u{${c.charCodeAt(0).toString(16)}}`));
}

function stripRootToken(id) {
  return String(id).replace(/^\{[^}]*\}\//, '');
}

function finiteOrZero(value) {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

function metricNodeVal(node, mode) {
  if (!node) return 0;
  if (mode === 'loc') return finiteOrZero(nodeAttr(node, 'sloc')) || finiteOrZero(nodeAttr(node, 'loc'));
  if (mode === 'hk') return finiteOrZero(nodeAttr(node, 'hk'));
  return 0;
}

// Every file up to the base value is drawn at 0.3 inch; above it the area grows with the value.
function metricNodeDiam(node, mode) {
  const base = mode === 'loc' ? 100 : mode === 'hk' ? 1000 : 0;
  if (!base) return 0;
  const diameter = 0.3 * Math.sqrt(Math.max(metricNodeVal(node, mode), base) / base);
  return Math.round(diameter * 1000) / 1000;
}

function fmtMetricShort(value) {
  if (value >= 1e6) return Math.round(value / 1e6) + 'M';
  if (value >= 1e3) return Math.round(value / 1e3) + 'K';
  return String(Math.round(value));
}

function metricFontSize(diameter) {
  return Math.max(6, Math.round(diameter * 26));
}

function metricLabel(node, mode) {
  const value = metricNodeVal(node, mode);
  return value > 0 ? fmtMetricShort(value) : '';
}

function isMetricSizeMode(mode) {
  return mode === 'loc' || mode === 'hk';
}

function nodesById(nodes) {
  const byId = new Map();
  for (const node of nodes || []) byId.set(node.id, node);
  return byId;
}

// The index of a node list that stays as it is, made once: every dialog reads the comparison's
// union by id.
const nodeListIndexes = new WeakMap();

function indexedById(nodes) {
  let byId = nodeListIndexes.get(nodes);
  if (!byId) nodeListIndexes.set(nodes, byId = nodesById(nodes));
  return byId;
}

function snapshotLevelNodes(snap, level) {
  return nodesById(graphList(levelGraphOf(snap, level), 'nodes'));
}

function mapGroupName(node, level) {
  if (isExternalNode(node, level)) {
    const plural = nodeKindSpec(level, node.kind).plural;
    return plural ? String(plural).toLowerCase() : 'external';
  }
  const grouping = levelUi(level).grouping;
  if (grouping && grouping.key) {
    const value = nodeAttr(node, grouping.key);
    return value === null || value === undefined || value === '' ? '(none)' : String(value);
  }
  // "dir" is the only grouping function, and the one used for any other name.
  const relative = stripRootToken(node.id);
  const cut = relative.lastIndexOf('/');
  return cut > 0 ? relative.slice(0, cut) : '_root';
}

function mapNodeColours(node, level) {
  const spec = nodeKindSpec(level, node.kind);
  const fallback = isExternalNode(node, level) ? MAP_FALLBACK_COLOURS.external : MAP_FALLBACK_COLOURS.internal;
  return { fill: spec.fill || fallback.fill, stroke: spec.stroke || fallback.stroke };
}

function mapNodeCycleStatus(level, id) {
  const statuses = CYCLES && CYCLES[level] && CYCLES[level].nodeCycleStatus;
  if (!statuses) return 'none';
  return statuses.get(id) || 'none';
}

function mapEdgeCycleStatus(level, source, target) {
  const cycles = CYCLES && CYCLES[level];
  return (cycles && cycles.edgeCycleStatus && cycles.edgeCycleStatus(source, target)) || 'none';
}

// The layout diameter fits the circle of either side, so a side switch only resizes in place.
function layoutDiameter(node, sides, mode) {
  let diameter = 0;
  for (const side of sides) {
    const sideNode = side.get(node.id);
    if (sideNode) diameter = Math.max(diameter, metricNodeDiam(sideNode, mode));
  }
  return diameter > 0 ? diameter : metricNodeDiam(node, mode);
}

function dotAttrs(pairs) {
  return '[' + pairs.map(([key, value]) => key + '=' + value).join(', ') + ']';
}

function dotNodeLine(node, index, level, sides) {
  const colours = mapNodeColours(node, level);
  const classes = `node-${node.kind || 'unknown'} status-${node.status} cycle-status-${mapNodeCycleStatus(level, node.id)}`;
  const attrs = [['id', dotId(MAP_NODE_DOM_PREFIX + index)]];
  if (isMetricSizeMode(nodeSizeMode)) {
    const diameter = layoutDiameter(node, sides, nodeSizeMode);
    attrs.push(['label', dotId(metricLabel(node, nodeSizeMode))], ['fontsize', metricFontSize(diameter)],
      ['fontcolor', '"#333"'], ['fillcolor', dotId(colours.fill)], ['color', dotId(colours.stroke)],
      ['width', diameter]);
  } else {
    attrs.push(['label', dotId(node.name === undefined || node.name === null ? '' : node.name)],
      ['fillcolor', dotId(colours.fill)], ['color', dotId(colours.stroke)]);
  }
  attrs.push(['class', dotId(classes)]);
  return `    ${dotNodeName(node.id)} ${dotAttrs(attrs)};`;
}

function buildDOT(nodes, edges, level) {
  const lines = [
    'digraph G {',
    '  rankdir=LR;',
    '  graph [bgcolor="white", fontname="Helvetica", pad="0.5", nodesep="0.25", ranksep="1.0"];',
    isMetricSizeMode(nodeSizeMode)
      ? '  node [shape=circle, style=filled, fixedsize=true, width=0.3];'
      : '  node [shape=box, style=filled, fontname="Helvetica", fontsize=11];',
  ];
  const sides = [snapshotLevelNodes(BASELINE, level), snapshotLevelNodes(CURRENT, level)];
  const groups = new Map();
  nodes.forEach((node, index) => {
    const name = mapGroupName(node, level);
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(dotNodeLine(node, index, level, sides));
  });
  let clusterIndex = 0;
  for (const [name, nodeLines] of groups) {
    lines.push(`  subgraph "cluster_${clusterIndex++}" {`,
      `    label=${dotId(name)}; color="#cccccc"; fontcolor="#666666";`, ...nodeLines, '  }');
  }
  const drawnPairs = new Set();
  for (const edge of edges) {
    const pair = edge.source + '\u0000' + edge.target;
    if (!edgeIsFlow(level, edge.kind) || drawnPairs.has(pair)) continue;
    drawnPairs.add(pair);
    const classes = `edge-${edge.kind || 'unknown'} status-${edge.status} ` +
      `cycle-status-${mapEdgeCycleStatus(level, edge.source, edge.target)}`;
    lines.push(`  ${dotNodeName(edge.source)} -> ${dotNodeName(edge.target)} ` +
      `${dotAttrs([['color', `"${MAP_EDGE_COLOUR}"`], ['style', '"solid"'], ['class', dotId(classes)]])};`);
  }
  lines.push('}');
  return lines.join('\n');
}

// Resolves once the frame shows the drawing or the warning: true, or false when a later drawing
// of the frame has taken its place meanwhile.
function drawSVG(frame, level) {
  const count = frame._largeGraphConfirmed ? 0 : unionNodeCount(level);
  if (count > SVG_NODE_LIMIT) {
    frame._drawing = null;
    showLargeGraphWarning(frame, count);
    return Promise.resolve(true);
  }
  const graph = unionGraph(level);
  return renderSVGNow(frame, graph.nodes, graph.edges, level);
}

function showLargeGraphWarning(frame, count) {
  const box = document.createElement('div');
  box.className = 'map-warning';
  const title = document.createElement('div');
  title.className = 'map-warning-title';
  title.textContent = `too many nodes: ${count}`;
  const text = document.createElement('div');
  text.className = 'map-warning-text';
  text.textContent = 'Rendering the full diagram may be slow. Render it anyway?';
  const button = document.createElement('button');
  button.className = 'map-warning-btn';
  button.textContent = 'Render diagram';
  // The worker loads Graphviz while the warning is read, so the drawing need not wait for it.
  mapLayoutWorker();
  // The view's own drawing path shows "Computing layout…", waits for it to be painted, draws
  // and applies the side display and selection marks, as for any other drawing.
  button.addEventListener('click', () => {
    frame._largeGraphConfirmed = true;
    renderView(frame.closest('.view'), {});
  });
  box.append(title, text, button);
  frame.replaceChildren(box);
}

function showFrameText(frame, className, text) {
  const message = document.createElement('div');
  message.className = className;
  message.textContent = text;
  frame.replaceChildren(message);
}

async function renderSVGNow(frame, nodes, edges, level) {
  const section = frame.closest('.view');
  const drawing = {};
  frame._drawing = drawing;
  let svgText;
  try {
    svgText = await layoutDOT(buildDOT(nodes, edges, level), nodes.length);
  } catch (error) {
    if (frame._drawing !== drawing) return false;
    if (section) section._gNodeMap = new Map();
    showFrameText(frame, 'map-error', `Graphviz could not lay out the map: ${error && error.message || error}`);
    return true;
  }
  if (frame._drawing !== drawing) return false;
  if (section) section._gNodeMap = new Map();
  // Parsed as XML, never as page markup: nothing in it can run.
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml').documentElement;
  if (!parsed || parsed.localName !== 'svg' || parsed.namespaceURI !== 'http://www.w3.org/2000/svg') {
    showFrameText(frame, 'map-error', svgText);
    return true;
  }
  const svg = document.importNode(parsed, true);
  frame.replaceChildren(svg);
  prepareMapSVG(frame, svg, nodes, level, section);
  return true;
}

// ---- the layout, off the page's thread where the browser allows it ----

// A worker made from the inlined Graphviz build's own text lays the maps out that stand behind
// the large-graph warning, so the page keeps answering clicks and keys meanwhile. Smaller maps
// are laid out on the page's thread by the instance it has loaded: the worker would first parse
// and decode the whole build again, which takes longer than their layout. Where no such worker
// can be made, it cannot load Graphviz, or a map recurses deeper than its stack (a worker's is
// smaller than the page's), the layout runs on the page's thread as a blocking call.
const GRAPHVIZ_GLOBAL = '@hpcc-js/wasm/graphviz';
let mapWorker;
const mapWorkerCalls = new Map();
let mapWorkerNextId = 0;

// The worker's script, after the library's text: Graphviz is loaded once, then each message's
// DOT text is laid out in turn. A RangeError is the worker's stack running out, not a fault of
// the DOT text; Graphviz, stopped mid-call, is not asked again.
function mapWorkerMain(globalName) {
  const loading = self[globalName].Graphviz.load();
  self.onmessage = ({ data }) => {
    loading.then((graphviz) => {
      let reply;
      try {
        reply = { id: data.id, svg: graphviz.dot(data.dot) };
      } catch (error) {
        reply = error instanceof RangeError ? { id: data.id, exhausted: true }
          : { id: data.id, error: String(error && error.message || error) };
      }
      self.postMessage(reply);
    }, () => self.postMessage({ id: data.id, unavailable: true }));
  };
}

// The first library script of the page's head, when it is the inlined Graphviz build.
function graphvizLibraryText() {
  const script = document.head && document.head.querySelector('script:not([src]):not([type])');
  return script && script.text.includes(`"${GRAPHVIZ_GLOBAL}"`) ? script.text : null;
}

function layoutOnPage(dot) {
  return new Promise((resolve) => resolve(gv.dot(dot)));
}

// The calls still waiting go to the page's thread, and so does every later one.
function dropMapWorker() {
  if (mapWorker) mapWorker.terminate();
  mapWorker = null;
  const waiting = [...mapWorkerCalls.values()];
  mapWorkerCalls.clear();
  for (const call of waiting) layoutOnPage(call.dot).then(call.resolve, call.reject);
}

function mapLayoutWorker() {
  if (mapWorker !== undefined) return mapWorker;
  mapWorker = null;
  const library = graphvizLibraryText();
  if (!library || typeof Worker !== 'function') return null;
  try {
    const main = `\n;(${mapWorkerMain})(${JSON.stringify(GRAPHVIZ_GLOBAL)});\n`;
    const url = URL.createObjectURL(new Blob([library, main], { type: 'text/javascript' }));
    mapWorker = new Worker(url);
    URL.revokeObjectURL(url);
  } catch (error) {
    mapWorker = null;
    return null;
  }
  mapWorker.onmessage = ({ data }) => {
    const call = mapWorkerCalls.get(data.id);
    if (!call) return;
    if (data.unavailable || data.exhausted) {
      dropMapWorker();
      return;
    }
    mapWorkerCalls.delete(data.id);
    if (typeof data.svg === 'string') call.resolve(data.svg);
    else call.reject(new Error(data.error));
  };
  mapWorker.onerror = (event) => {
    event.preventDefault();
    dropMapWorker();
  };
  return mapWorker;
}

// The SVG text Graphviz's dot engine makes of DOT text for a map of `nodeCount` nodes; rejected
// with Graphviz's own error.
function layoutDOT(dot, nodeCount) {
  const worker = nodeCount > SVG_NODE_LIMIT ? mapLayoutWorker() : null;
  if (!worker) return layoutOnPage(dot);
  return new Promise((resolve, reject) => {
    const id = mapWorkerNextId++;
    mapWorkerCalls.set(id, { dot, resolve, reject });
    worker.postMessage({ id, dot });
  });
}

function prepareMapSVG(frame, svg, nodes, level, section) {
  svg.setAttribute('width', '100%');
  svg.setAttribute('height', '100%');
  svg.style.display = 'block';
  setupPanZoom(frame, svg);
  // The browser would show every title as a tooltip of its own, the graph's included.
  for (const title of svg.querySelectorAll('title')) title.remove();
  for (const group of svg.querySelectorAll('g.node')) {
    if (!group.id.startsWith(MAP_NODE_DOM_PREFIX)) continue;
    const node = nodes[Number(group.id.slice(MAP_NODE_DOM_PREFIX.length))];
    if (!node) continue;
    if (section) section._gNodeMap.set(node.id, group);
    group.dataset.nodeId = node.id;
    attachMapNodeHandlers(group, node.id, level);
  }
}

// Size buttons: the layout changes with the mode, so every view is drawn again, keeping the zoom.
function selectSizeMode(mode) {
  nodeSizeMode = mode;
  for (const button of document.querySelectorAll('.size-mode-btn')) {
    button.classList.toggle('active', button.dataset.size === mode);
  }
  for (const section of document.querySelectorAll('.view')) section.dataset.rendered = 'false';
  const active = document.querySelector('.view.active');
  if (active && typeof gv !== 'undefined' && gv) renderView(active, { preserve: true });
}
