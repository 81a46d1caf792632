'use strict';

// Source links: a project file's page on the git web host of the analysed repository, at the
// analysed commit, and the on-disk path of a node. Everything reads the shown side's snapshot.

function absPath(idOrPath) {
  const text = idOrPath === null || idOrPath === undefined ? '' : String(idOrPath);
  const token = /^\{([^}]*)\}\//.exec(text);
  const snap = activeSnap();
  if (!token || !snap) return text;
  const name = token[1];
  const directory = name === 'target'
    ? snap.target || ownValue(snap.roots, 'target')
    : ownValue(snap.roots, name);
  if (typeof directory !== 'string' || !directory) return text;
  return directory + '/' + text.slice(token[0].length);
}

// Of the addresses with a scheme only http(s) and ssh name a web host; file://, git:// and the
// rest give none, like a local directory. An ssh port belongs to ssh, not to the web host.
function gitWebBase(origin) {
  if (origin === null || origin === undefined) return null;
  let remote = String(origin).trim();
  if (!remote) return null;
  if (/^https?:\/\//i.test(remote)) {
    return remote.replace(/^(https?:\/\/)[^/@]*@/i, '$1').replace(/\.git\/?$/i, '').replace(/\/$/, '');
  }
  const scheme = /^([A-Za-z][A-Za-z0-9+.-]*):\/\//.exec(remote);
  if (scheme) {
    if (scheme[1].toLowerCase() !== 'ssh') return null;
    remote = remote.slice(scheme[0].length).replace(/^((?:[^@/]*@)?[^:/@]+):\d*\//, '$1/');
  }
  const form = /^(?:[^@]*@)?([^:/]+)[:/](.+?)(?:\.git)?\/?$/.exec(remote);
  return form ? `https://${form[1]}/${form[2]}` : null;
}

function encodePathSegments(relPath) {
  try {
    return String(relPath).split('/').map(encodeURIComponent).join('/');
  } catch (error) {
    return null; // a lone surrogate has no UTF-8 form
  }
}

function gitSourceUrl(git, relPath, line) {
  const base = gitWebBase(git && git.origin);
  if (!base || !relPath) return null;
  const path = encodePathSegments(relPath);
  if (path === null) return null;
  const revision = git.commit || git.branch || 'HEAD';
  const blob = /(^|\/)github\.com\//i.test(base) ? 'blob' : '-/blob';
  const anchor = typeof line === 'number' && Number.isFinite(line) ? `#L${line}` : '';
  return `${base}/${blob}/${revision}/${path}${anchor}`;
}

function nodeSourceUrl(node, level, line) {
  if (!node) return null;
  if (level !== undefined && level !== null && isExternalNode(node, level)) return null;
  if (node.external === true) return null;
  const relPath = stripRootToken(node.id);
  if (!relPath) return null;
  const snap = activeSnap();
  return gitSourceUrl(snap && snap.git, relPath, line);
}

// An edge's line lies in its source file, so only a neighbour that imports the central file
// gets one.
function connSourceLine(neighbourId, centralId, level) {
  let largest = null;
  for (const edge of activeGraph(level).edges || []) {
    if (edge.source !== neighbourId || edge.target !== centralId) continue;
    if (typeof edge.line !== 'number' || !Number.isFinite(edge.line)) continue;
    if (edgeIsFlow(level, edge.kind)) return edge.line;
    if (largest === null || edge.line > largest) largest = edge.line;
  }
  return largest;
}

// Node neighbourhood diagram, the node dialog's field list, and the operations that keep
// one node's selection marks in step across the table, the map and the dialog.

// A node counts as in a cycle on the side shown; review reads the baseline entry ("both").
function shownInCycle(level, id) {
  const status = mapNodeCycleStatus(level, id);
  return status === 'both' || status === (viewMode() === 'current' ? 'current-only' : 'baseline-only');
}

// ---- selection ----

function levelSelection(level, create) {
  if (!Object.hasOwn(_ntSelected, level)) {
    if (!create) return null;
    _ntSelected[level] = new Set();
  }
  return _ntSelected[level];
}

// Sets one node's marks everywhere it is shown; the set itself follows only when the level has one.
// A caller that holds the node's table row passes it, sparing a search through every row.
function setNodeSelected(section, level, id, selected, tableRow) {
  const set = levelSelection(level, false);
  if (set) {
    if (selected) set.add(id);
    else set.delete(id);
  }
  const mapNode = section && section._gNodeMap && section._gNodeMap.get(id);
  if (mapNode) mapNode.classList.toggle('node-selected', selected);
  const row = tableRow || (section && section.querySelector(`tr[data-node-id="${CSS.escape(id)}"]`));
  if (row) {
    row.classList.toggle('row-selected', selected);
    const cb = row.querySelector('.nt-cb');
    if (cb) cb.checked = selected;
  }
  markPopupSelected(id, selected);
}

function toggleNodeSelected(node, level, section) {
  const set = levelSelection(level, true);
  setNodeSelected(section, level, node.id, !set.has(node.id));
  if (section && section._updateAllCb) section._updateAllCb();
}

function markPopupSelected(nodeId, sel) {
  const panel = document.getElementById('node-modal-diagram');
  if (!panel) return;
  const id = CSS.escape(nodeId);
  for (const card of panel.querySelectorAll(`[data-diag-node="${id}"], .mn-card[data-node-id="${id}"]`)) {
    if (!card.classList.contains('diag-ext')) card.classList.toggle('diag-selected', sel);
  }
}

// ---- number forms ----

// Card form: abbreviated metrics read 189K, 1.5M, 12K (no decimal from ten units up).
function cardMetricText(level, key, value) {
  if (value == null) return null;
  if (!attrAbbrev(level, key)) return typeof value === 'number' ? fmtNum(value) : String(value);
  const n = Math.round(Number(value));
  if (!Number.isFinite(n)) return null;
  const scaled = (unit, suffix) => {
    const v = n / unit;
    const text = Math.abs(v) >= 10 ? String(Math.round(v)) : v.toFixed(1).replace(/\.0$/, '');
    return text + suffix;
  };
  if (Math.abs(n) >= 1e6) return scaled(1e6, 'M');
  if (Math.abs(n) >= 1e3) return scaled(1e3, 'K');
  return String(n);
}

const WHOLE_FORMAT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });
const TWO_DECIMALS_FORMAT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

function fieldNumberText(value, type) {
  if (typeof value !== 'number') return String(value);
  return (type === 'float' ? TWO_DECIMALS_FORMAT : WHOLE_FORMAT).format(value);
}

function cutText(text, max) {
  return text.length > max ? text.slice(0, max - 1) + '…' : text;
}

// ---- neighbourhood diagram ----

const DIAG = {
  cardW: 148, cardH: 62, slot: 160, pitch: 72, padX: 12, padTop: 20, padBottom: 14,
  boxGap: 12, tierGap: 36, margin: 20, maxCols: 5, centralH: 164, centralMinW: 492, minW: 800,
};
const DIAG_MONO = "ui-monospace,'SF Mono',monospace";
const DIAG_CENTRAL_MONO = "ui-monospace,'SF Mono','Fira Code',monospace";
const DIAG_SANS = 'system-ui,sans-serif';

// Shares at most `budget` columns among groups of cards, in proportion to their counts.
function allocCols(counts, budget) {
  const total = counts.reduce((a, b) => a + b, 0);
  const cap = Math.min(budget, total);
  const cols = counts.map(c => Math.min(c, Math.max(1, Math.floor(cap * c / total + 0.5))));
  let sum = cols.reduce((a, b) => a + b, 0);
  while (sum > cap) {
    let pick = -1;
    cols.forEach((c, i) => { if (c > 1 && (pick < 0 || c > cols[pick])) pick = i; });
    if (pick < 0) break;
    cols[pick]--;
    sum--;
  }
  while (sum < cap) {
    let pick = -1;
    cols.forEach((c, i) => { if (c < counts[i] && (pick < 0 || counts[i] > counts[pick])) pick = i; });
    if (pick < 0) break;
    cols[pick]++;
    sum++;
  }
  return cols;
}

function diagNeighbours(edges, nodeId, externalIds) {
  const fanIn = new Map();
  const fanOut = new Map();
  const add = (records, farId, kind) => {
    let rec = records.get(farId);
    if (!rec) {
      rec = { id: farId, kinds: [], external: externalIds.has(farId) };
      records.set(farId, rec);
    }
    if (!rec.kinds.includes(kind)) rec.kinds.push(kind);
  };
  for (const e of edges) {
    const kind = e.kind || 'uses';
    if (e.target === nodeId) add(fanIn, e.source, kind);
    if (e.source === nodeId) add(fanOut, e.target, kind);
  }
  return { fanIn: [...fanIn.values()], fanOut: [...fanOut.values()] };
}

// Column boxes of one tier, sized and placed side by side (x relative to the tier's left edge).
function diagTier(records) {
  const groups = [];
  const internal = records.filter(r => !r.external);
  const external = records.filter(r => r.external);
  if (internal.length) groups.push({ external: false, records: internal });
  if (external.length) groups.push({ external: true, records: external });
  const cols = allocCols(groups.map(g => g.records.length), DIAG.maxCols);
  let x = 0;
  const boxes = groups.map((g, i) => {
    const rows = Math.ceil(g.records.length / cols[i]);
    const box = { ...g, cols: cols[i], rows, x, w: cols[i] * DIAG.slot + DIAG.padX, h: rows * DIAG.pitch + 24 };
    x += box.w + DIAG.boxGap;
    return box;
  });
  const width = boxes.length ? x - DIAG.boxGap : 0;
  const height = Math.max(0, ...boxes.map(b => b.h));
  return { boxes, width, height };
}

function tipAttrs(title, text, formula, calc) {
  let out = '';
  if (title) out += ` data-tip-title="${escAttr(title)}"`;
  if (text) out += ` data-tip="${escAttr(text)}"`;
  if (formula) out += ` data-tip-formula="${escAttr(formula)}"`;
  if (calc) out += ` data-tip-calc="${escAttr(calc)}"`;
  return out;
}

function metricTip(level, key, node) {
  return tipAttrs(attrName(level, key), attrDesc(level, key), attrFormula(level, key),
    node ? calcDisplay(level, key, node) : '');
}

function cardClasses(level, id, external) {
  const classes = ['diag-card'];
  if (external) classes.push('diag-ext');
  else if (levelSelection(level, false)?.has(id)) classes.push('diag-selected');
  if (shownInCycle(level, id)) classes.push('diag-cycle');
  return classes.join(' ');
}

function sideCardSVG(ctx, rec, x, y, clipIndex) {
  const { level, unionById, shownById } = ctx;
  const { cardW, cardH } = DIAG;
  const inUnion = !rec.external && unionById.has(rec.id);
  const node = rec.external ? shownById.get(rec.id)
    : unionById.get(rec.id) || { id: rec.id, name: String(rec.id).split('::').pop() };
  const cycle = shownInCycle(level, rec.id);
  const clip = `sn-clip-${clipIndex}`;
  const cx = x + cardW / 2;
  const fill = rec.external ? '#ececec' : '#f0f4f8';
  const stroke = cycle ? '#c00' : rec.external ? '#9aa0a6' : inUnion ? '#8ba6c0' : '#bbb';
  // A presentation attribute, so that the stylesheet's modifier cursors win over it.
  const cursor = rec.external || inUnion ? 'pointer' : 'default';
  let out = `<g class="${cardClasses(level, rec.id, rec.external)}" data-diag-node="${escAttr(rec.id)}" cursor="${cursor}">`
    + `<clipPath id="${clip}"><rect x="${x + 4}" y="${y}" width="${cardW - 8}" height="${cardH}"/></clipPath>`
    + `<rect class="diag-card-shape" x="${x}" y="${y}" width="${cardW}" height="${cardH}" rx="6" fill="${fill}" stroke="${stroke}" stroke-width="${cycle ? 2 : 1}"/>`;
  const textAt = (tx, ty, size, attrs, content) =>
    `<text x="${tx}" y="${ty}" font-family="${DIAG_MONO}" font-size="${size}" clip-path="url(#${clip})"${attrs}>${content}</text>`;
  if (rec.external) {
    const name = node.name || node.id;
    const path = nodeAttr(node, 'path');
    out += textAt(cx, y + cardH / 2 + 4, 11, ` text-anchor="middle" font-weight="600" fill="#2c3e50"${tipAttrs(name, path || node.id)}`, escHtml(name));
    return out + '</g>';
  }
  const name = node.name || String(node.id).split('::').pop() || node.id;
  const path = nodeAttr(node, 'path');
  out += textAt(cx, y + 16, 11, ` text-anchor="middle" font-weight="600" fill="#2c3e50"${tipAttrs(name, path ? stripRootToken(path) : node.id)}`,
    escHtml(cutText(String(name), 18)));
  const [primary, secondary] = ctx.cardMetrics;
  if (primary) {
    const value = cardMetricText(level, primary, nodeAttr(node, primary));
    if (value != null) out += textAt(x + 8, y + 36, 10, ' class="diag-rest" fill="#5c7a96"', escHtml(value));
    out += textAt(x + 8, y + 36, 10, ` class="diag-hover" fill="#5c7a96"${metricTip(level, primary, node)}`,
      escHtml(`${value == null ? '0' : value}: ${attrShort(level, primary).toLowerCase()}`));
  }
  if (secondary) {
    const raw = nodeAttr(node, secondary);
    if (raw != null) out += textAt(x + cardW - 8, y + 36, 10, ' class="diag-rest" text-anchor="end" fill="#5c7a96"', escHtml(raw));
    out += textAt(x + cardW - 8, y + 36, 10, ` class="diag-hover" text-anchor="end" fill="#5c7a96"${metricTip(level, secondary, null)}`,
      escHtml(`${attrShort(level, secondary).toLowerCase()}: ${raw == null ? '—' : raw}`));
  }
  rec.kinds.slice(0, 3).forEach((kind, i) => {
    const cls = edgeIsFlow(level, kind) ? ' class="diag-hover"' : '';
    out += textAt(Math.round(x + (i + 0.5) * cardW / 3), y + cardH - 7, 8, `${cls} text-anchor="middle" fill="#5c7a96"${tipAttrs(edgeKindLabel(level, kind), edgeKindDesc(level, kind))}`,
      escHtml(edgeKindLabel(level, kind)));
  });
  const visibility = nodeAttr(node, 'visibility');
  if (typeof visibility === 'string' && visibility !== 'public') {
    out += `<g class="diag-hover"${tipAttrs('pr', 'This module has non-public visibility.')}>`
      + `<rect x="${x + cardW - 26}" y="${y + 4}" width="22" height="13" rx="3" fill="#e0d2b8" stroke="#b3801f" stroke-width="0.5"/>`
      + `<text x="${x + cardW - 15}" y="${y + 14}" text-anchor="middle" font-family="${DIAG_MONO}" font-size="9" fill="#7a5b18">pr</text></g>`;
  }
  return out + '</g>';
}

function centralRowsSVG(level, node, external, cardMetrics) {
  const rows = [];
  const add = (key, value, copy, tip) => rows.push({ key, value: String(value), copy: String(copy), tip: tip || '' });
  if (external) {
    add('kind', node.kind || 'external', node.kind || 'external', tipAttrs(attrName(level, 'external'), attrDesc(level, 'external')));
    const version = nodeAttr(node, 'version');
    if (version != null) add('version', version, version, tipAttrs(attrName(level, 'version'), attrDesc(level, 'version')));
    const path = nodeAttr(node, 'path');
    if (path != null) add('path', path, path, tipAttrs(attrLabel(level, 'path'), absPath(String(path))));
    return rows;
  }
  const [primary, secondary] = cardMetrics;
  const visibility = nodeAttr(node, 'visibility');
  if (typeof visibility === 'string' && visibility !== 'public') add('visibility', visibility, visibility, '');
  const path = stripRootToken(nodeAttr(node, 'path') ?? node.id);
  add('path', path, path, tipAttrs(attrLabel(level, 'path'), absPath(String(node.id))));
  const groupKey = levelUi(level).grouping?.key;
  if (groupKey && !['path', 'visibility', primary, secondary].includes(groupKey)) {
    const value = nodeAttr(node, groupKey);
    if (value != null && value !== '') {
      const desc = attrDesc(level, groupKey);
      add(attrLabel(level, groupKey).toLowerCase(), value, value, desc ? tipAttrs(attrName(level, groupKey), desc) : '');
    }
  }
  if (primary) {
    const value = cardMetricText(level, primary, nodeAttr(node, primary)) ?? '0';
    add(attrShort(level, primary).toLowerCase(), value, value, metricTip(level, primary, node));
  }
  if (secondary) {
    const value = nodeAttr(node, secondary) ?? '—';
    add(attrShort(level, secondary).toLowerCase(), value, value, metricTip(level, secondary, null));
  }
  return rows;
}

function centralCardSVG(ctx, node, x, y, w) {
  const { level } = ctx;
  const external = isExternalNode(node, level);
  const cycle = shownInCycle(level, node.id);
  const h = DIAG.centralH;
  const cx = x + w / 2;
  const stroke = cycle ? '#c00' : external ? '#9aa0a6' : '#4d6f9c';
  const name = String(node.name || node.id);
  let out = `<g class="mn-card ${cardClasses(level, node.id, external)}" data-node-id="${escAttr(node.id)}">`
    + `<clipPath id="mn-clip"><rect x="${x + 10}" y="${y}" width="${w - 20}" height="${h}"/></clipPath>`
    + `<rect class="diag-card-shape" x="${x}" y="${y}" width="${w}" height="${h}" rx="10" fill="${external ? '#ececec' : '#dbe9f4'}" stroke="${stroke}" stroke-width="${cycle ? 3 : 2}"/>`
    + `<g class="mn-card-body" font-family="${DIAG_CENTRAL_MONO}" clip-path="url(#mn-clip)">`
    + `<text class="mn-copy" data-copy="${escAttr(name)}" x="${cx}" y="${y + 28}" text-anchor="middle" font-size="16" font-weight="700" fill="#1a2f45">${escHtml(cutText(name, 36))}</text>`;
  centralRowsSVG(level, node, external, ctx.cardMetrics).forEach((row, i) => {
    const keyText = `${row.key}: `;
    const max = Math.max(4, Math.floor((w - 20 - 8.4 * keyText.length) / 8.4));
    out += `<text class="mn-copy" data-copy="${escAttr(row.copy)}" x="${x + 14}" y="${y + 58 + i * 22}" font-size="14" fill="#2c3e50"${row.tip}>`
      + `<tspan font-weight="700">${escHtml(keyText)}</tspan>${escHtml(cutText(row.value, max))}</text>`;
  });
  const copiedPreview = external ? String(node.id) : stripRootToken(nodeAttr(node, 'path') ?? node.id);
  const previewMax = Math.max(4, Math.floor((w - 20) / 6.6));
  out += '</g>'
    + `<text class="mn-copied-msg mn-copied-val" x="${cx}" y="${y + h / 2 - 8}" text-anchor="middle" font-family="${DIAG_CENTRAL_MONO}" font-size="11" fill="#2c3e50">${escHtml(cutText(copiedPreview, previewMax))}</text>`
    + `<text class="mn-copied-msg" x="${cx}" y="${y + h / 2 + 18}" text-anchor="middle" font-family="${DIAG_SANS}" font-size="20" font-weight="700" fill="#4d6f9c">copied</text>`;
  return out + '</g>';
}

function tierSVG(ctx, tier, top, areaEnd, fanIn, central, startClip) {
  const { node } = ctx;
  const parts = { boxes: [], arrows: [] };
  let clipIndex = startClip;
  const left = (ctx.width - tier.width) / 2;
  for (const box of tier.boxes) {
    const bx = left + box.x;
    const by = fanIn ? areaEnd - box.h : top;
    const colour = box.external ? '#9aa0a6' : '#8ba6c0';
    let svg = `<rect x="${bx}" y="${by}" width="${box.w}" height="${box.h}" rx="6" fill="none" stroke="${colour}" stroke-width="1.5" stroke-dasharray="6,4"/>`;
    if (box.external) {
      svg += `<text x="${bx + 10}" y="${by + 13}" font-family="${DIAG_SANS}" font-size="10" font-weight="600" fill="${colour}">external  ${box.records.length}</text>`;
    }
    box.records.forEach((rec, i) => {
      const row = Math.floor(i / box.cols);
      const inRow = Math.min(box.cols, box.records.length - row * box.cols);
      const rowStart = bx + (box.w - (inRow * DIAG.cardW + (inRow - 1) * DIAG.boxGap)) / 2;
      svg += sideCardSVG(ctx, rec, rowStart + (i % box.cols) * DIAG.slot, by + DIAG.padTop + row * DIAG.pitch, clipIndex++);
    });
    const ax = Math.round(bx + box.w / 2);
    const [y1, y2] = fanIn ? [by + box.h, central.y] : [central.y + DIAG.centralH, by];
    let arrow = `<line x1="${ax}" y1="${y1}" x2="${ax}" y2="${y2}" stroke="${box.external ? '#9aa0a6' : '#4d6f9c'}" stroke-width="1.5" marker-end="url(#${box.external ? 'ah-ext' : 'ah'})"/>`;
    const count = Number(nodeAttr(node, fanIn ? 'fan_in' : 'fan_out'));
    if (!box.external && count > 0) {
      arrow += `<text x="${ax + 5}" y="${(y1 + y2) / 2 + 4}" font-family="${DIAG_SANS}" font-size="10" fill="#5c7a96">${fanIn ? 'Fan-in' : 'Fan-out'}: ${count}</text>`;
    }
    parts.boxes.push(svg);
    parts.arrows.push(arrow);
  }
  // Fan-in: each box, then its arrow; fan-out: each arrow, then its box.
  const out = parts.boxes.map((svg, i) => fanIn ? svg + parts.arrows[i] : parts.arrows[i] + svg).join('');
  return { svg: out, nextClip: clipIndex };
}

function buildDiagramSVG(node, level) {
  const graph = activeGraph(level);
  const shownNodes = graph.nodes || [];
  const shownById = nodesById(shownNodes);
  const externalIds = new Set(shownNodes.filter(n => isExternalNode(n, level)).map(n => n.id));
  const { fanIn, fanOut } = diagNeighbours(graph.edges || [], node.id, externalIds);
  const cardMetrics = (levelUi(level).card_metrics || []).slice(0, 2);
  const inTier = diagTier(fanIn);
  const outTier = diagTier(fanOut);
  const width = Math.max(DIAG.minW, 2 * DIAG.margin + inTier.width, 2 * DIAG.margin + outTier.width);
  const inEnd = DIAG.margin + inTier.height;
  const centralY = inTier.boxes.length ? inEnd + DIAG.tierGap : DIAG.margin;
  const outTop = centralY + DIAG.centralH + DIAG.tierGap;
  const height = outTier.boxes.length ? outTop + outTier.height + DIAG.margin : centralY + DIAG.centralH + DIAG.margin;
  let spread = 0;
  for (const tier of [inTier, outTier]) {
    for (const box of tier.boxes) {
      spread = Math.max(spread, Math.abs((width - tier.width) / 2 + box.x + box.w / 2 - width / 2));
    }
  }
  const centralW = Math.max(DIAG.centralMinW, inTier.width, outTier.width, 2 * spread + 24);
  const central = { x: (width - centralW) / 2, y: centralY };
  const ctx = { level, node, width, cardMetrics, unionById: indexedById(unionGraph(level).nodes || []), shownById };
  const top = tierSVG(ctx, inTier, DIAG.margin, inEnd, true, central, 0);
  const bottom = tierSVG(ctx, outTier, outTop, 0, false, central, top.nextClip);
  const marker = (id, colour) => `<marker id="${id}" markerWidth="8" markerHeight="6" refX="7" refY="3" orient="auto"><path d="M0,0 L0,6 L8,3 z" fill="${colour}"/></marker>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${width} ${height}" data-node-cy="${((centralY + DIAG.centralH / 2) / height).toFixed(5)}"`
    + ` style="display:block;width:100%;max-width:${width}px;height:auto;margin:0 auto">`
    + `<defs>${marker('ah', '#4d6f9c')}${marker('ah-ext', '#9aa0a6')}</defs>`
    + top.svg + centralCardSVG(ctx, node, central.x, central.y, centralW) + bottom.svg
    + '</svg>';
}

// ---- dialog content ----

function fieldRow(label, valueHtml, tip) {
  return `<tr${tip || ''}><td class="nm-key">${escHtml(label)}</td><td class="nm-val">${valueHtml}</td></tr>`;
}

function attrRow(level, key, value, node) {
  const desc = attrDesc(level, key);
  const tip = desc ? tipAttrs(attrName(level, key), desc, attrFormula(level, key), node ? calcDisplay(level, key, node) : '') : '';
  return fieldRow(attrLabel(level, key), escHtml(value), tip);
}

function fieldSection(label, rows) {
  if (!rows.length) return '';
  return (label ? `<div class="nm-sect-label">${escHtml(label)}</div>` : '') + `<table class="nm-table">${rows.join('')}</table>`;
}

function structuralRows(node, level, external) {
  const rows = [];
  const present = v => v != null && v !== '';
  const displayPath = external ? String(nodeAttr(node, 'path') ?? node.id) : stripRootToken(nodeAttr(node, 'path') ?? node.id);
  if (displayPath) {
    const cut = displayPath.lastIndexOf('/') + 1;
    const abs = absPath(String(external ? nodeAttr(node, 'path') ?? node.id : node.id));
    rows.push(fieldRow('Path', `${escHtml(displayPath.slice(0, cut))}<b>${escHtml(displayPath.slice(cut))}</b>`,
      tipAttrs(attrName(level, 'path'), abs || attrDesc(level, 'path') || 'Location of this node.')));
  }
  if (!external) {
    const url = nodeSourceUrl(node, level);
    if (url) {
      const host = url.replace(/^https?:\/\//i, '').split('/')[0];
      rows.push(fieldRow('Source', `<a class="nm-src" href="${escAttr(url)}" target="_blank" rel="noopener noreferrer">${escHtml(host)} ↗</a>`));
    }
  }
  if (external) rows.push(attrRow(level, 'id', node.id));
  if (present(node.kind)) rows.push(attrRow(level, 'kind', node.kind));
  const version = nodeAttr(node, 'version');
  if (present(version)) rows.push(attrRow(level, 'version', version));
  if (external) rows.push(attrRow(level, 'external', 'true'));
  const visibility = nodeAttr(node, 'visibility');
  if (typeof visibility === 'string' && visibility && visibility !== 'public') rows.push(attrRow(level, 'visibility', visibility));
  const items = nodeAttr(node, 'items');
  if (present(items)) rows.push(attrRow(level, 'items', fieldNumberText(items, 'int')));
  const cycle = nodeAttr(node, 'cycle');
  if (present(cycle)) rows.push(attrRow(level, 'cycle', cycle));
  const cycleStatus = mapNodeCycleStatus(level, node.id);
  if (cycleStatus !== 'none') {
    rows.push(fieldRow('Cycle status', escHtml(cycleStatus),
      tipAttrs('Cycle status', 'Whether this cycle exists on the baseline side, current side, or both.')));
  }
  if (viewMode() !== 'review') {
    const entry = indexedById(unionGraph(level).nodes || []).get(node.id);
    if (entry && present(entry.status)) rows.push(attrRow(level, 'status', entry.status));
  }
  return rows;
}

// Metric keys by section: ungrouped first, then declared groups in dictionary order, then undeclared ones.
function metricSections(node, level) {
  const declared = Object.keys(attributeGroups(level));
  const byGroup = new Map([[null, []], ...declared.map(g => [g, []])]);
  // items already has its structural row
  for (const key of numericAttrKeys(level)) {
    if (key === 'items' || nodeAttr(node, key) == null) continue;
    const group = attrGroup(level, key);
    if (!byGroup.has(group)) byGroup.set(group, []);
    byGroup.get(group).push(key);
  }
  const groups = attributeGroups(level);
  return [...byGroup].map(([group, keys]) => ({
    label: group == null ? '' : (Object.hasOwn(groups, group) && groups[group] && groups[group].label) || group,
    rows: keys.map(key => attrRow(level, key, fieldNumberText(nodeAttr(node, key), attrType(level, key)), node)),
  }));
}

function buildModalContent(node, level) {
  const external = isExternalNode(node, level);
  const side = viewModeSuffix().trim();
  const hdr = `<span class="nm-title">${escHtml(node.name || node.id)}</span>`
    + (node.kind ? `<span class="nm-badge">${escHtml(node.kind)}</span>` : '')
    + (side ? `<span class="nm-side">${escHtml(side)}</span>` : '');
  const body = fieldSection('', structuralRows(node, level, external))
    + metricSections(node, level).map(s => fieldSection(s.label, s.rows)).join('');
  return { hdr, body, diagram: buildDiagramSVG(node, level) };
}
