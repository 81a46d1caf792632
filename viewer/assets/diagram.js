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
