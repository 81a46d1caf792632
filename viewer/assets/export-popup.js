'use strict';

// Prompt Generator: a markdown prompt for an AI assistant from a review principle and either the
// selected nodes or the worst N by a metric, mirrored into the page address.

const EP_PARAMS = ['ep', 'eppreset', 'epsrc', 'epn', 'epsort', 'epconn', 'epsel', 'epselcount'];
const EP_CONN_MODES = { in: 'conn-in', out: 'conn-out', common: 'conn-common' };
const PREVIEW_LINK_RE = /^(https?|mailto):/i;

let epPopup = null;
let epInputs = null;

function epNumber(v) {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

function epWholeNumber(text) {
  const n = Math.trunc(Number(text));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// The level's sort metrics, then every preset's metric the level does not list (a JavaScript
// level has no `items`, a side without cycles no `cycle`), so a preset can always sort by it.
function epSortKeys(level) {
  const listed = levelUi(level).sort_metrics;
  const keys = Array.isArray(listed) && listed.length ? [...listed] : ['hk'];
  for (const preset of snapshotPresets()) {
    const metric = preset && preset.sort_metric;
    if (typeof metric === 'string' && metric && !keys.includes(metric)) keys.push(metric);
  }
  return keys;
}

function sortOptionLabel(level, key) {
  return key === 'cycle' ? 'in a cycle' : attrShort(level, key);
}

function epInternalNodes(level) {
  return (activeGraph(level).nodes || []).filter(n => !isExternalNode(n, level));
}

function warningTypeCount(level) {
  const internal = epInternalNodes(level);
  const keys = levelUi(level).sort_metrics;
  let count = 0;
  for (const key of Array.isArray(keys) ? keys : []) {
    if (key === 'cycle') continue;
    const limits = attrThresholds(level, key);
    if (limits && internal.some(n => epNumber(nodeAttr(n, key)) > limits.warning)) count++;
  }
  if (internal.some(n => mapNodeCycleStatus(level, n.id) !== 'none')) count++;
  return count;
}

// Nodes ordered worst first for a metric, with how many pass its warning and info limits. The
// badges, the count's colour and the prompt ask for the same metrics over the same nodes again
// and again, so each answer is kept per node list.
const recoAnswers = new WeakMap();

function recoFor(level, metric, internal) {
  let answers = recoAnswers.get(internal);
  if (!answers) recoAnswers.set(internal, answers = new Map());
  const key = `${level}\u0000${metric}`;
  if (!answers.has(key)) answers.set(key, rankNodes(level, metric, internal));
  return answers.get(key);
}

// Sorted by values read once per node rather than once per comparison.
function rankNodes(level, metric, internal) {
  const value = (n, key) => epNumber(nodeAttr(n, key));
  const byValues = (keyed, order) => keyed.sort(order).map(item => item.node);
  if (metric === 'cycle') {
    const nodes = byValues(internal.filter(n => mapNodeCycleStatus(level, n.id) !== 'none')
      .map(node => ({ node, hk: value(node, 'hk') })), (a, b) => b.hk - a.hk);
    return { nodes, warn: nodes.length, info: nodes.length };
  }
  const limits = attrThresholds(level, metric) || attrThresholds(level, 'hk') || { info: 0, warning: 0 };
  const keyed = internal.map(node => ({ node, metric: value(node, metric), sloc: value(node, 'sloc'), items: value(node, 'items') }));
  const nodes = byValues(keyed, (a, b) => b.metric - a.metric || b.sloc - a.sloc || b.items - a.items);
  return {
    nodes,
    warn: keyed.filter(item => item.metric > limits.warning).length,
    info: keyed.filter(item => item.metric > limits.info).length,
  };
}

function findPreset(id) {
  return snapshotPresets().find(p => p && p.id === id) || null;
}

function composePrompt(presetId) {
  const preset = findPreset(presetId);
  if (!preset) return null;
  const lines = [`# ${preset.title}`, '', 'I want to apply this to some modules in my system.', '', '## Summary', '', preset.prompt, ''];
  if (preset.doc_url) {
    lines.push(`**Full principle:** [${preset.doc_url}](${preset.doc_url})`, '',
      'Download and read the full principle to understand it in detail. If you cannot download it, **stop the task immediately**.', '');
  }
  lines.push('## Task', '',
    '- Prepare a precise, detailed estimate and a report of where the modules below violate it.',
    '- If you find more serious violations elsewhere during research, mention them in the report too.',
    '- Show a summary of the report in chat.',
    `- If any violation is found, suggest saving the report to a file as a plan for a detailed review, named ${codeSpan(`.quorvix/<YYYYMMDD-HHMMSS>-${preset.id}.md`)} (e.g. ${codeSpan(`.quorvix/20260601-191019-${preset.id}.md`)}).`,
    '', '**Focus the research and report primarily on the modules below.**');
  return lines.join('\n');
}

// The prompt is markdown handed to an assistant: a line break in a file name could start a heading
// or an instruction of its own. Names are shown on one line as the command-line prompt shows them,
// control characters escaped and backslashes doubled, so no escaped name reads as another. The
// line and paragraph separators and the bidirectional controls count as control characters: the
// first end a line for some readers, the others reorder what follows them on screen.
const PROMPT_NAME_ESCAPES = { '\\': '\\\\', '\n': '\\n', '\r': '\\r', '\t': '\\t', '\0': '\\0' };

function promptName(text) {
  return String(text).replace(/[\\\u0000-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c]/g,
    c => PROMPT_NAME_ESCAPES[c] ?? `\\u{${c.codePointAt(0).toString(16)}}`);
}

// The text as one markdown code span, whatever it holds: the fence is one backquote longer than
// the longest run inside, and a space pads a text that begins or ends with a backquote, or with a
// space at both ends (a reader strips one there).
function codeSpan(text) {
  const longest = (text.match(/`+/g) || []).reduce((most, run) => Math.max(most, run.length), 0);
  const fence = '`'.repeat(longest + 1);
  const padded = /^`|`$/.test(text) || (/^ [\s\S]* $/.test(text) && /[^ ]/.test(text));
  const pad = padded ? ' ' : '';
  return fence + pad + text + pad + fence;
}

function moduleSpan(node) {
  const path = promptName(stripRootToken(nodeAttr(node, 'path') ?? node.id));
  const line = nodeAttr(node, 'line');
  return codeSpan(line == null ? path : `${path}:${line}`);
}

// A prompt names tens of thousands of edge ends, mostly the same nodes again, so each end's
// code span is made once per node index.
const edgeEndSpans = new WeakMap();

function edgeEndSpan(id, byId) {
  let spans = edgeEndSpans.get(byId);
  if (!spans) edgeEndSpans.set(byId, spans = new Map());
  let span = spans.get(id);
  if (span === undefined) {
    const node = byId.get(id);
    span = codeSpan(promptName(node ? stripRootToken(nodeAttr(node, 'path') ?? node.id) : id));
    spans.set(id, span);
  }
  return span;
}

function connectionSets(edges, activeIds) {
  const sets = { 'conn-common': [], 'conn-in': [], 'conn-out': [] };
  for (const e of edges) {
    const from = activeIds.has(e.source);
    const to = activeIds.has(e.target);
    if (from && to) sets['conn-common'].push(e);
    else if (to) sets['conn-in'].push(e);
    else if (from) sets['conn-out'].push(e);
  }
  return sets;
}

// The modules a prompt is about; `choice` is { presetId, source, metric, count, conns }.
function promptModules(level, choice, inputs) {
  return choice.source === 'recommended'
    ? recoFor(level, choice.metric, inputs.internal).nodes.slice(0, choice.count)
    : inputs.selected;
}

function moduleSection(level, choice, active) {
  const list = active.map(n => `- ${moduleSpan(n)}`);
  if (choice.source !== 'recommended') return ['## Modules', '', ...list].join('\n');
  if (choice.metric === 'cycle') return ['## Modules in a dependency cycle', '', ...list].join('\n');
  const short = attrShort(level, choice.metric);
  const formula = attrFormula(level, choice.metric);
  const intro = [attrDesc(level, choice.metric), formula && `**Formula:** ${codeSpan(formula)}`].filter(Boolean).join('\n\n');
  const lines = active.map((n, i) => {
    const raw = nodeAttr(n, choice.metric);
    const shown = typeof raw === 'number' ? Math.round(raw) : raw;
    return list[i] + (shown == null || shown === 0 ? '' : ` (${short}: ${shown})`);
  });
  return [`## Modules ordered by ${short}`, ...(intro ? ['', intro] : []), '', ...lines].join('\n');
}

// The prompt: preset text, module section and the checked connection sections, blank-line separated.
function promptMarkdown(level, choice, inputs, active, sets) {
  const parts = [];
  const presetText = composePrompt(choice.presetId);
  if (presetText) parts.push(presetText);
  if (active.length) parts.push(moduleSection(level, choice, active));
  for (const [mode, heading] of [['conn-common', 'common'], ['conn-in', 'in'], ['conn-out', 'out']]) {
    if (!choice.conns.has(mode)) continue;
    const lines = sets[mode].map(e =>
      `- ${edgeEndSpan(e.source, inputs.byId)} → ${edgeEndSpan(e.target, inputs.byId)} (${e.kind ?? ''})`);
    parts.push([`## Connections — ${heading}`, '', ...lines].join('\n'));
  }
  return parts.join('\n\n');
}

// Snapshot text reaches the preview escaped; of the links markdown makes, only http(s) and
// mailto survive, opening in a new tab without opener or referrer; images would load from the
// network, so they show as their alt text.
function previewMarkup(markdown) {
  return snarkdown(previewCodeSpans(escHtml(markdown)));
}

// snarkdown reads a code span only as one backquote on each side with none inside, and ends it
// at the first backquote. So each markdown code span on a line (a run of backquotes up to the
// next run of just that length) is put in that form, the backquotes inside written as character
// references, and every other backquote (escaped, or with no partner) is written that way too.
// A fenced code block, as snarkdown finds one, is left to it.
const PREVIEW_CODE_RE = /^(``` *\w*\n[\s\S]*?\n```)$|\\[\s\S]|(`+)(?!`)(.*?[^`\n\r\u2028\u2029])\2(?!`)|`+/gm;

function previewCodeSpans(markup) {
  return markup.replace(PREVIEW_CODE_RE, (match, block, fence, content) => {
    if (block) return match;
    if (!fence) return match.replace(/`/g, '&#96;');
    const inner = /^ [\s\S]* $/.test(content) && /[^ ]/.test(content) ? content.slice(1, -1) : content;
    return '`' + inner.replace(/`/g, '&#96;') + '`';
  });
}

function previewNodes(html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const img of template.content.querySelectorAll('img')) img.replaceWith(img.getAttribute('alt') || '');
  for (const a of template.content.querySelectorAll('a')) {
    if (PREVIEW_LINK_RE.test((a.getAttribute('href') || '').trim())) {
      a.target = '_blank';
      a.rel = 'noopener noreferrer';
    } else {
      a.replaceWith(...a.childNodes);
    }
  }
  return template.content;
}

// Parsing, styling and laying out thousands of list items at once froze the page, so a long
// preview is put in from the top: at once as far as the reader has scrolled plus a margin, the
// rest a piece per drawn frame. A newer preview stops the filling of the last one.
const PREVIEW_MARGIN_ITEMS = 100;
const PREVIEW_ITEMS_PER_FRAME = 500;
let previewFilling = 0;

// Chromium takes about 4 µs to remove each list item of a shown preview: with thousands shown,
// the change's own work is drawn first and the preview is replaced in a task after it.
const PREVIEW_ITEMS_REPLACED_AT_ONCE = 2000;

function renderPromptPreview(preview, markdown) {
  const filling = ++previewFilling;
  if (preview.getElementsByTagName('li').length <= PREVIEW_ITEMS_REPLACED_AT_ONCE) {
    putPreview(preview, markdown, filling);
  } else {
    afterFrameIfCurrent(filling, () => putPreview(preview, markdown, filling));
  }
}

// Runs `step` in a task after the next drawn frame, unless a newer preview has begun since.
function afterFrameIfCurrent(filling, step) {
  afterFrameDrawn(() => {
    if (filling === previewFilling) step();
  });
}

// Making the markup of a whole long prompt took longer than the rest of a change, while the
// first frame shows only its top; so that frame is drawn from the markup of the prompt's first
// lines, and the whole markup is made after it. Where its top differs (later text can change
// earlier markup, as a link defined at the end does), the top is put in again from the whole.
function putPreview(preview, markdown, filling) {
  const first = itemsAbove(preview) + PREVIEW_MARGIN_ITEMS;
  const top = previewTop(markdown, first);
  if (!top) {
    fillPreview(preview, previewPieces(previewMarkup(markdown), first, PREVIEW_ITEMS_PER_FRAME), filling);
    return;
  }
  preview.replaceChildren(previewNodes(top));
  // Making the whole markup and cutting it take a task each.
  afterFrameIfCurrent(filling, () => {
    const html = previewMarkup(markdown);
    afterFrameIfCurrent(filling, () => {
      const pieces = previewPieces(html, first, PREVIEW_ITEMS_PER_FRAME);
      if (pieces[0] === top) appendPieces(preview, pieces.slice(1), filling);
      else fillPreview(preview, pieces, filling);
    });
  });
}

// The markup of the first `items` list items, made from the prompt's lines up to the item after
// them; none when the prompt holds no more, or when that markup is not cut there.
function previewTop(markdown, items) {
  let end = 0;
  for (let found = 0; found <= items; found++) {
    const item = markdown.indexOf('\n- ', end);
    if (item < 0) return null;
    end = markdown.indexOf('\n', item + 1);
    if (end < 0) return null;
  }
  const pieces = previewPieces(previewMarkup(markdown.slice(0, end)), items, Infinity);
  return pieces.length > 1 ? pieces[0] : null;
}

function fillPreview(preview, pieces, filling) {
  preview.replaceChildren(previewNodes(pieces[0]));
  appendPieces(preview, pieces.slice(1), filling);
}

function appendPieces(preview, pieces, filling) {
  if (!pieces.length) return;
  afterFrameIfCurrent(filling, () => {
    const content = previewNodes(pieces.shift());
    const list = preview.lastElementChild;
    while (content.firstChild && content.firstChild.nodeName === 'LI') list.appendChild(content.firstChild);
    preview.appendChild(content);
    appendPieces(preview, pieces, filling);
  });
}

// How many list items of the shown preview start above the bottom of its scrolled view; read
// before the preview is written, so the layout it needs is the one already drawn.
function itemsAbove(preview) {
  if (preview.scrollTop <= 0) return 0;
  const items = preview.getElementsByTagName('li');
  const bottom = preview.getBoundingClientRect().top + preview.clientHeight;
  let low = 0;
  let high = items.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (items[middle].getBoundingClientRect().top < bottom) low = middle + 1;
    else high = middle;
  }
  return low;
}

const PREVIEW_VOID_TAGS = new Set(['br', 'hr', 'img']);

// Cuts the preview's markup after its first `first` list items and then after every `per` more,
// only between two items of a list that stands at the top, so each later piece opens with
// items of the list the piece before ended in. Snapshot text reaches the markup escaped, so
// every '<' in it opens a tag. Markup whose tags do not nest (markdown emphasis running from
// one item into the next) is parsed in one piece, as the parser mends it across items.
function previewPieces(html, first, per) {
  const cuts = [];
  const open = [];
  const tags = /<(\/?)([a-z0-9]+)[^>]*>/g;
  let items = 0;
  let limit = first;
  for (let tag; (tag = tags.exec(html));) {
    const name = tag[2];
    if (PREVIEW_VOID_TAGS.has(name)) continue;
    if (!tag[1]) {
      open.push(name);
      continue;
    }
    if (open.pop() !== name) return [html];
    if (name === 'li' && open.length === 1 && ++items >= limit && html.startsWith('<li>', tags.lastIndex)) {
      cuts.push(tags.lastIndex);
      limit = items + per;
    }
  }
  if (open.length) return [html];
  return [0, ...cuts].map((at, i) => html.slice(at, cuts[i]));
}

// ---- address state ----

// Every load of the page pays for a long address: Chromium reloads a report page as fast with
// an address of 32 KiB as with a short one, measurably slower from about 34 KiB on, 1.5 s slower
// at 1 MiB and 4 s at 2 MiB (bench/address-length.js), and past 2 MiB it drops the address.
const EP_ADDRESS_LIMIT = 32 * 1024;
// A selection whose ids would make the address longer travels in the history entry's state,
// which reloads, back and forward and coming back to the page keep, and the address holds its
// size (`epselcount`) in their place. Firefox refuses a state of more than 16 MiB and Chromium
// stalls on one of a few tens, so past this many bytes of ids the selection is not kept at all.
const EP_HELD_LIMIT = 12 * 1024 * 1024;

function epReadUrl() {
  const params = new URLSearchParams(location.search);
  if (!params.has('ep')) return null;
  const state = {
    level: params.get('ep'),
    preset: params.get('eppreset') || null,
    source: params.get('epsrc') || null,
    count: params.get('epn'),
    sort: params.get('epsort') || null,
    conns: (params.get('epconn') || '').split(',').filter(Boolean),
    sel: params.getAll('epsel'),
    missing: null,
  };
  if (!state.sel.length && params.has('epselcount')) {
    const held = history.state && history.state.epsel;
    if (Array.isArray(held)) state.sel = held.filter(id => typeof id === 'string');
    else state.missing = epCountText(params.get('epselcount'));
  }
  return state;
}

// The number of ids an address says it left out, or '' when the text is no count.
function epCountText(text) {
  return /^[0-9]{1,9}$/.test(text) ? String(Number(text)) : '';
}

// The query is put together apart from any URL and written once: every change to a URL's own
// searchParams writes its whole query again, which made one id per change quadratic. The ids
// make up most of it and change only with the selection, and the rest of the address only when
// another part of the page writes it, so each part is encoded again only after it changed.
const epAddress = { search: null, base: '', ids: [], idsQuery: '' };

// Writes the state into the address, the selection into the entry's state where the address
// cannot hold it; answers where the selection went: 'address', 'entry' or 'lost'.
function epWriteUrlState(s) {
  const params = new URLSearchParams();
  params.append('ep', s.level);
  if (s.preset) params.append('eppreset', s.preset);
  params.append('epsrc', s.source === 'selected' ? 'sel' : 'rec');
  if (s.count) params.append('epn', s.count);
  if (s.sort) params.append('epsort', s.sort);
  if (s.conns.length) params.append('epconn', s.conns.join(','));
  const head = [epBaseQuery(), params.toString()].filter(Boolean).join('&');
  const ids = epIdsQuery(s.sel);
  let entry = epEntryStateWithout();
  let query = [head, ids].filter(Boolean).join('&');
  let kept = 'address';
  if (epAddressLength(query) > EP_ADDRESS_LIMIT) {
    query = `${head}&epselcount=${s.sel.length}`;
    kept = epHeldSize(s.sel) <= EP_HELD_LIMIT ? 'entry' : 'lost';
    // An entry without a state is read from its address on a history step; so is this one.
    if (kept === 'entry') entry = { ...(entry || getNavParams()), epsel: s.sel };
  }
  history.replaceState(entry, '', location.pathname + `?${query}` + location.hash);
  epAddress.search = location.search;
  return kept;
}

// The bytes a history state takes for these ids: one per character of a text that Latin-1
// holds, two per character of any other.
function epHeldSize(ids) {
  return ids.reduce((sum, id) => sum + id.length * (/[^\u0000-\u00ff]/.test(id) ? 2 : 1), 0);
}

// The length of the page's address with this query in place of its own.
function epAddressLength(query) {
  return location.href.length - location.search.length + 1 + query.length;
}

// The history entry's state without a selection the generator left there.
function epEntryStateWithout() {
  const state = history.state;
  if (!state || typeof state !== 'object') return state;
  const { epsel, ...rest } = state;
  return rest;
}

// The address's own query without the generator's parameters.
function epBaseQuery() {
  const search = location.search;
  if (search !== epAddress.search) {
    const params = new URLSearchParams(search);
    for (const name of EP_PARAMS) params.delete(name);
    epAddress.base = params.toString();
    epAddress.search = search;
  }
  return epAddress.base;
}

function epIdsQuery(ids) {
  if (ids.length !== epAddress.ids.length || ids.some((id, i) => id !== epAddress.ids[i])) {
    epAddress.ids = ids;
    epAddress.idsQuery = new URLSearchParams(ids.map(id => ['epsel', id])).toString();
  }
  return epAddress.idsQuery;
}

function epClearUrl() {
  const params = new URLSearchParams(location.search);
  if (!EP_PARAMS.some(name => params.has(name))) return;
  for (const name of EP_PARAMS) params.delete(name);
  const query = params.toString();
  history.replaceState(epEntryStateWithout(), '', location.pathname + (query ? '?' + query : ''));
}

// ---- popup ----

function createExportPopup(level) {
  const overlay = document.createElement('div');
  overlay.id = 'export-popup-overlay';
  overlay.style.display = 'none';
  const sortOptions = epSortKeys(level).map(key =>
    `<option value="${escAttr(key)}">${escHtml(sortOptionLabel(level, key))}</option>`).join('');
  const presetButtons = snapshotPresets().map(p =>
    `<button class="exp-preset-btn" data-preset="${escAttr(p.id)}">${escHtml(p.label)}<span class="exp-preset-count"></span></button>`).join('');
  const connBox = (mode, text) => `<label class="exp-mode-cb"><input type="checkbox" value="${mode}">${text}</label>`;
  // The browser keeps the text of a form control with the history entry, and every change here
  // replaces that entry, so a long prompt was copied once more on each change: the text area,
  // only a copy source, takes no part in that.
  overlay.innerHTML = '<div id="export-popup">'
    + '<div id="export-popup-hdr"><span id="export-popup-title">Prompt Generator</span><button id="export-popup-close">✕</button></div>'
    + '<div class="exp-modes"><div class="exp-cb-group"><span class="exp-conn-label">Connections:</span>'
    + connBox('conn-in', ' in') + connBox('conn-out', ' out') + connBox('conn-common', ' common') + '</div>'
    + '<div class="exp-source-group">'
    + '<label class="exp-src-radio exp-src-selected"><input type="radio" name="exp-source" value="selected"><span class="exp-sel-count"></span> Selected</label>'
    + '<span class="exp-source-or">OR</span>'
    + '<label class="exp-src-radio"><input type="radio" name="exp-source" value="recommended"><input type="number" class="exp-rec-count" min="1" max="9999" value="1"></label>'
    + `<select class="exp-sort-select" title="Recommend the top rows sorted by this metric">${sortOptions}</select>`
    + '</div></div>'
    + '<div class="exp-notice" role="status" hidden></div>'
    + '<div class="exp-textarea-wrap"><div id="export-preview" class="exp-md-preview"></div>'
    + '<textarea id="export-textarea" readonly hidden autocomplete="off"></textarea>'
    + '<button class="exp-copy-btn">Copy markdown <span class="exp-copy-icon">⎘</span></button></div>'
    + `<div class="exp-presets"><span class="exp-presets-label">Presets</span><div class="exp-preset-btns">${presetButtons}</div></div>`
    + '</div>';
  (document.fullscreenElement || document.body).appendChild(overlay);
  const q = selector => overlay.querySelector(selector);
  const popup = {
    overlay,
    title: q('#export-popup-title'),
    conns: [...overlay.querySelectorAll('.exp-mode-cb input')],
    selectedRadio: q('input[value="selected"]'),
    recommendedRadio: q('input[value="recommended"]'),
    selectedLabel: q('.exp-src-selected'),
    or: q('.exp-source-or'),
    selCount: q('.exp-sel-count'),
    count: q('.exp-rec-count'),
    sort: q('.exp-sort-select'),
    notice: q('.exp-notice'),
    missingNotice: '',
    preview: q('#export-preview'),
    textarea: q('#export-textarea'),
    copy: q('.exp-copy-btn'),
    presetButtons: [...overlay.querySelectorAll('.exp-preset-btn')],
  };
  q('#export-popup-close').addEventListener('click', closeExportPopup);
  overlay.addEventListener('mousedown', e => { if (e.target === overlay) closeExportPopup(); });
  document.addEventListener('keydown', e => {
    if (e.key !== 'Escape' || e.defaultPrevented || overlay.style.display === 'none') return;
    e.preventDefault();
    closeExportPopup();
  });
  popup.copy.addEventListener('click', () => {
    const before = popup.copy.innerHTML;
    navigator.clipboard.writeText(popup.textarea.value).then(() => {
      popup.copy.textContent = 'Copied ✓';
      setTimeout(() => { popup.copy.innerHTML = before; }, 1400);
    }, () => {});
  });
  return popup;
}

function closeExportPopup() {
  flyoutHeader.unmount('prompt');
  epPopup.overlay.style.display = 'none';
  if (!modalOverlayShown()) document.body.style.overflow = '';
  epClearUrl();
}

function activePresetId() {
  const active = epPopup.presetButtons.find(b => b.classList.contains('exp-preset-btn--active'));
  return active ? active.dataset.preset : null;
}

function markActivePreset(id) {
  for (const b of epPopup.presetButtons) b.classList.toggle('exp-preset-btn--active', id != null && b.dataset.preset === id);
}

function proposedMetric(level, presetId) {
  const preset = findPreset(presetId);
  return (preset && preset.sort_metric) || levelUi(level).default_sort || (epPopup.sort.options[0] || {}).value || '';
}

function colorCount(level) {
  const n = epWholeNumber(epPopup.count.value);
  const warn = recoFor(level, epPopup.sort.value, epInputs.internal).warn;
  epPopup.count.classList.toggle('exp-rec-warn', n > 0 && n <= warn);
}

function updateRecoUI(level, presetId) {
  const metric = proposedMetric(level, presetId);
  epPopup.sort.value = metric;
  const reco = recoFor(level, metric, epInputs.internal);
  // Like the command line's prompt: at least the single worst module, also when none passes a limit.
  epPopup.count.value = String(Math.max(1, reco.warn > 0 ? reco.warn : reco.info));
  colorCount(level);
}

function updatePresetBadges(level) {
  for (const button of epPopup.presetButtons) {
    const badge = button.querySelector('.exp-preset-count');
    const reco = recoFor(level, proposedMetric(level, button.dataset.preset), epInputs.internal);
    badge.classList.remove('exp-preset-count--warn', 'exp-preset-count--info');
    badge.textContent = '';
    if (reco.warn > 0) {
      badge.textContent = reco.warn;
      badge.classList.add('exp-preset-count--warn');
    } else if (reco.info > 0) {
      badge.textContent = reco.info;
      badge.classList.add('exp-preset-count--info');
    }
    badge.hidden = !badge.textContent;
  }
}

function buildContent(level) {
  const source = epPopup.selectedRadio.checked ? 'selected' : 'recommended';
  const choice = {
    presetId: activePresetId(),
    source,
    metric: epPopup.sort.value,
    count: epWholeNumber(epPopup.count.value),
  };
  const active = promptModules(level, choice, epInputs);
  const sets = connectionSets(epInputs.edges, new Set(active.map(n => n.id)));
  for (const cb of epPopup.conns) {
    const empty = !sets[cb.value].length;
    cb.disabled = empty;
    if (empty) cb.checked = false;
    cb.parentElement.classList.toggle('exp-mode-cb--off', empty);
  }
  choice.conns = new Set(epPopup.conns.filter(cb => cb.checked).map(cb => cb.value));
  const text = promptMarkdown(level, choice, epInputs, active, sets);
  epPopup.textarea.value = text;
  if (typeof snarkdown === 'function') renderPromptPreview(epPopup.preview, text);
  const selection = [...(levelSelection(level, false) || [])];
  const kept = epWriteUrlState({
    level,
    preset: choice.presetId,
    source,
    count: epPopup.count.value,
    sort: epPopup.sort.value,
    conns: [...choice.conns],
    sel: selection,
  });
  showSelectionNotice(kept === 'lost'
    ? `The selection of ${selection.length} files is too long for the page's address and its history: a reload will not restore it.`
    : epPopup.missingNotice);
}

function showSelectionNotice(text) {
  epPopup.notice.textContent = text || '';
  epPopup.notice.hidden = !text;
}

// An address whose selection travelled with its history entry, opened without that entry (a
// copied link, a new tab), names how many ids it could not bring.
function missingSelectionNotice(restore) {
  if (!restore || restore.missing === null) return '';
  const what = restore.missing ? `The selection of ${restore.missing} files` : 'The selection';
  return `${what} was too long for the page's address and did not come with it: select the files again.`;
}

function bindExportControls(level) {
  const rebuild = () => buildContent(level);
  const toRecommended = () => {
    epPopup.recommendedRadio.checked = true;
    colorCount(level);
    rebuild();
  };
  for (const cb of epPopup.conns) cb.onchange = rebuild;
  epPopup.selectedRadio.onchange = rebuild;
  epPopup.recommendedRadio.onchange = rebuild;
  epPopup.count.oninput = toRecommended;
  epPopup.sort.onchange = toRecommended;
  for (const button of epPopup.presetButtons) {
    button.onclick = () => {
      const id = button.dataset.preset;
      if (activePresetId() === id) {
        markActivePreset(null);
        for (const cb of epPopup.conns) cb.checked = false;
      } else {
        markActivePreset(id);
        const modes = new Set((findPreset(id).connections || []).map(c => EP_CONN_MODES[c]).filter(Boolean));
        for (const cb of epPopup.conns) cb.checked = modes.has(cb.value);
        epPopup.recommendedRadio.checked = true;
      }
      updateRecoUI(level, activePresetId());
      rebuild();
    };
  }
}

function openExportPopup(level, restore) {
  const nodes = activeGraph(level).nodes || [];
  const internal = nodes.filter(n => !isExternalNode(n, level));
  const internalIds = new Set(internal.map(n => n.id));
  const selection = levelSelection(level, false) || new Set();
  epInputs = {
    internal,
    edges: (activeGraph(level).edges || []).filter(e => internalIds.has(e.source) && internalIds.has(e.target)),
    selected: nodes.filter(n => selection.has(n.id)),
    byId: nodesById(nodes),
  };
  if (!epPopup) epPopup = createExportPopup(level);
  const hasSelection = epInputs.selected.length > 0;
  for (const el of [epPopup.selectedLabel, epPopup.or, epPopup.recommendedRadio]) el.hidden = !hasSelection;
  epPopup.selCount.textContent = epInputs.selected.length;
  epPopup.missingNotice = missingSelectionNotice(restore);
  if (restore) {
    markActivePreset(restore.preset);
    (restore.source === 'sel' ? epPopup.selectedRadio : epPopup.recommendedRadio).checked = true;
    if (restore.sort) epPopup.sort.value = restore.sort;
    epPopup.count.value = restore.count ? restore.count : '1';
    for (const cb of epPopup.conns) cb.checked = restore.conns.includes(cb.value);
  } else {
    markActivePreset(null);
    for (const cb of epPopup.conns) cb.checked = false;
    (hasSelection ? epPopup.selectedRadio : epPopup.recommendedRadio).checked = true;
    const defaultSort = levelUi(level).default_sort;
    if (defaultSort) epPopup.sort.value = defaultSort;
    updateRecoUI(level, null);
    epPopup.count.value = '1';
  }
  bindExportControls(level);
  colorCount(level);
  updatePresetBadges(level);
  buildContent(level);
  epPopup.title.textContent = 'Prompt Generator' + viewModeSuffix();
  epPopup.overlay.style.display = 'flex';
  document.body.style.overflow = 'hidden';
  flyoutHeader.mount(epPopup.overlay, 'prompt');
}
