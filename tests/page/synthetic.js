'use strict';
// Snapshots made from a real one of the javascript fixture, with the file nodes, edges and
// cycles replaced: for comparisons, hostile names and maps of a chosen size.
const fs = require('node:fs');
const path = require('node:path');
const { fixtureDir, tempPath, writeJson, writeReport } = require('./harness');

let template = null;
function templateSnapshot() {
  if (!template) {
    writeReport('template', path.join(fixtureDir, 'javascript-modules'), { json: true });
    template = JSON.parse(fs.readFileSync(tempPath('template.json'), 'utf8'));
  }
  return template;
}

function fileNode(id, attrs = {}) {
  return { id, kind: 'file', name: id.slice(id.lastIndexOf('/') + 1), ...attrs };
}

function uses(source, target, line = 1) {
  return { source, target, kind: 'uses', line };
}

// Writes the snapshot file and returns its path; `git` replaces the snapshot's git facts.
function writeSnapshot(name, { nodes, edges = [], cycles = [], git, ui }) {
  const snap = structuredClone(templateSnapshot());
  const level = snap.graphs.files;
  level.nodes = nodes;
  level.edges = edges;
  level.cycles = cycles;
  if (ui) level.ui = { ...level.ui, ...ui };
  if (git) snap.git = git;
  return writeJson(`${name}.json`, snap);
}

// A tree of `count` files in folders of 25, each importing up to three earlier files; `folder`
// names the folders' parent below src/.
function syntheticTree(count, folder = '') {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const ids = Array.from({ length: count }, (_, i) => `{target}/src/${folder}d${Math.floor(i / 25)}/f${i}.js`);
  const nodes = ids.map((id, i) => fileNode(id, { sloc: 20 + random(800), hk: random(50000), fan_in: i % 7 }));
  const edges = [];
  ids.forEach((id, i) => {
    for (let k = 0; i > 0 && k < 3; k++) edges.push(uses(id, ids[random(i)], k + 1));
  });
  return { nodes, edges };
}

module.exports = { fileNode, uses, writeSnapshot, syntheticTree };
