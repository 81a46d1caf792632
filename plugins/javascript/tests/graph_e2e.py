#!/usr/bin/env python3
"""Runs `quorvix report` on a copy of a fixture project and compares the graph of its JSON
snapshot (nodes with their plugin attributes, edges with their kinds, lines and visibility) with a golden file.

Usage: graph_e2e.py QUORVIX FIXTURE GOLDEN [--show KEY,KEY...] [QUORVIX ARGUMENTS...]
--show lists node attributes to print besides the plugin's own (metrics, for instance).
Set UPDATE_GOLDEN=1 to write the actual graph as the new golden file.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

PLUGIN_ATTRIBUTES = ("loc", "visibility", "external", "crate", "items", "version", "path")


def graph_text(snapshot, attribute_keys):
    graph = snapshot["graphs"]["files"]
    lines = [f"plugin {snapshot['plugin']}"]
    for node in graph["nodes"]:
        attributes = " ".join(f"{key}={json.dumps(node[key])}" for key in attribute_keys if key in node)
        lines.append(f"node {node['id']} {node['kind']} {node['name']} {attributes}")
    for edge in graph["edges"]:
        visibility = f" visibility={json.dumps(edge['visibility'])}" if "visibility" in edge else ""
        lines.append(f"edge {edge['source']} -{edge['kind']}:{edge.get('line')}-> {edge['target']}{visibility}")
    return "\n".join(lines) + "\n"


def main():
    binary, fixture, golden, *args = sys.argv[1:]
    attribute_keys = PLUGIN_ATTRIBUTES
    if args[:1] == ["--show"]:
        attribute_keys += tuple(args[1].split(","))
        args = args[2:]
    with tempfile.TemporaryDirectory(prefix="quorvix-graph-") as scratch:
        work = os.path.join(scratch, "work")
        shutil.copytree(fixture, work, symlinks=True)
        result = subprocess.run([binary, "report", "--output.json.path", "-", "--git.branch", "main", "--git.commit",
                                 "0123456789ab", "--git.dirty-files", "0", "--git.origin", "x", *args],
                                cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if result.returncode != 0:
        sys.exit(f"quorvix exited with {result.returncode}:\n{result.stderr.decode(errors='replace')}")
    actual = graph_text(json.loads(result.stdout), attribute_keys)
    if os.environ.get("UPDATE_GOLDEN"):
        with open(golden, "w", encoding="utf-8") as f:
            f.write(actual)
        return 0
    with open(golden, encoding="utf-8") as f:
        expected = f.read()
    if actual != expected:
        sys.exit(f"--- expected ({golden}) ---\n{expected}--- actual ---\n{actual}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
