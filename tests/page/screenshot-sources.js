'use strict';
// The files a picture of the examples/shop report page depends on: the page's own assets and
// the example tree. Their digest is stored beside the picture when it is taken.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..');
const sourceDirs = [path.join('viewer', 'assets'), path.join('examples', 'shop')];

function filesBelow(relativeDir) {
  return fs.readdirSync(path.join(repoRoot, relativeDir), { withFileTypes: true }).flatMap((entry) => {
    const relative = path.join(relativeDir, entry.name);
    return entry.isDirectory() ? filesBelow(relative) : [relative];
  });
}

function screenshotSourcesDigest() {
  const hash = crypto.createHash('sha256');
  for (const file of sourceDirs.flatMap(filesBelow).sort()) {
    hash.update(`${file}\0`);
    hash.update(fs.readFileSync(path.join(repoRoot, file)));
    hash.update('\0');
  }
  return hash.digest('hex');
}

module.exports = { screenshotSourcesDigest };
