#!/usr/bin/env python3
"""Runs `quorvix report` on a checkout whose links or configuration choose where an output goes.

Usage: tree_output_paths_e2e.py QUORVIX PROJECT_FIXTURE SNAPSHOT

Each case lays out a scratch directory: work/tree is a copy of the project that is analysed,
outside/ lies beside work/. An output path, whoever chose it, is never written through a link that
lies inside the analysed tree and leads out of it; a path the tree's own configuration (a
quorvix.toml or Cargo.toml found there) chose must lead into the tree. Links of the caller's
outside the tree, links that stay inside it, and a snapshot input (no analysed tree) are written
through as before. A refused run changes nothing anywhere: no file, no directory, no temporary file.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def link_out(link, text):
    return f"the link {{R}}/{link} in the analysed tree {{R}}/work/tree leads out of it, to {text}"


def from_tree_config(config):
    return (f"`output.json.path` in {{R}}/{config} leads outside the analysed tree {{R}}/work/tree — "
            "pass --output.json.path to write there")


def toml(path):
    return f'[output.json]\npath = "{path}"\n'


CARGO_WITH_PATH = '[package]\nname = "t"\nversion = "0.1.0"\n\n[package.metadata.quorvix.output.json]\npath = "{}"\n'

# (name, layout, working directory, arguments, expected). Layout: path -> ("file", text) or
# ("link", target), relative to the scratch directory. Expected: ("refused", destination shown,
# message) or ("written", the one file that changes).
CASES = [
    ("an existing link out of the tree",
     {"outside/victim": ("file", "keep"), "work/tree/quorvix.json": ("link", "../../outside/victim")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/quorvix.json", "../../outside/victim"))),
    ("a dangling link out of the tree",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("a directory link out of the tree",
     {"outside/victim": ("file", "keep"), "work/tree/reports": ("link", "../../outside")},
     "work/tree", ["report", ".", "--output.json.path", "reports/victim"],
     ("refused", "reports/victim", link_out("work/tree/reports", "../../outside"))),
    ("a link of the tree onto another that leads out",
     {"work/tree/quorvix.json": ("link", "latest.json"), "work/tree/latest.json": ("link", "../../outside/other.json")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/latest.json", "../../outside/other.json"))),
    ("`..` from a subdirectory back onto a link out",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work/tree/src", ["report", "..", "--output.json.path", "../quorvix.json"],
     ("refused", "../quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("the tree named from the directory above",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work", ["report", "tree", "--output.json.path", "tree/quorvix.json"],
     ("refused", "tree/quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("the tree named through a link of the caller's",
     {"work/checkout": ("link", "tree"), "work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work", ["report", "checkout", "--output.json.path", "checkout/quorvix.json"],
     ("refused", "checkout/quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("a link of the tree that stays inside it",
     {"work/tree/kept/old.json": ("file", "old"), "work/tree/latest.json": ("link", "kept/old.json")},
     "work/tree", ["report", ".", "--output.json.path", "latest.json"],
     ("written", "work/tree/kept/old.json")),
    ("a link of the caller's outside the tree",
     {"outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("written", "outside/victim")),
    ("a snapshot input, which has no analysed tree",
     {"outside/victim": ("file", "keep"), "work/tree/quorvix.json": ("link", "../../outside/victim")},
     "work/tree", ["report", "snapshot.json", "--output.json.path", "quorvix.json"],
     ("written", "outside/victim")),
    ("the tree's quorvix.toml naming a file beside the tree",
     {"work/precious.txt": ("file", "precious"), "work/tree/quorvix.toml": ("file", toml("precious.txt"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", "precious.txt", from_tree_config("work/tree/quorvix.toml"))),
    ("the tree's Cargo.toml naming a file beside the tree",
     {"work/precious.txt": ("file", "precious"), "work/tree/Cargo.toml": ("file", CARGO_WITH_PATH.format("precious.txt"))},
     "work", ["report", "tree", "--plugin", "javascript", "--output.json"],
     ("refused", "precious.txt",
      from_tree_config("work/tree/Cargo.toml#metadata.quorvix"))),
    ("the tree's quorvix.toml naming a file in the tree, from above",
     {"work/tree/quorvix.toml": ("file", toml("tree/out/report.json"))},
     "work", ["report", "tree", "--output.json"],
     ("written", "work/tree/out/report.json")),
    ("the tree's quorvix.toml naming a file in the tree, from inside",
     {"work/tree/quorvix.toml": ("file", toml("out/report.json"))},
     "work/tree", ["report", ".", "--output.json"],
     ("written", "work/tree/out/report.json")),
    ("the tree's quorvix.toml named with --config is the caller's",
     {"work/precious.txt": ("file", "precious"), "work/tree/quorvix.toml": ("file", toml("precious.txt"))},
     "work", ["report", "tree", "--config", "tree/quorvix.toml", "--output.json"],
     ("written", "work/precious.txt")),
    ("the caller's quorvix.toml through a link of the tree out of it",
     {"work/quorvix.toml": ("file", toml("tree/reports/report.json")), "work/elsewhere/keep": ("file", "keep"),
      "work/tree/reports": ("link", "../elsewhere")},
     "work", ["report", "tree", "--output.json"],
     ("refused", "tree/reports/report.json", link_out("work/tree/reports", "../elsewhere"))),
]


def state(root):
    """Every entry below the root: a link's target, a file's bytes, or a directory."""
    entries = {}
    for directory, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                entries[relative] = ("dir",)
            else:
                with open(path, "rb") as f:
                    entries[relative] = ("file", f.read())
    return entries


def lay_out(root, project, snapshot, layout):
    shutil.copytree(project, os.path.join(root, "work", "tree"))
    shutil.copy(snapshot, os.path.join(root, "work", "tree", "snapshot.json"))
    os.makedirs(os.path.join(root, "outside"))
    for relative, (kind, value) in layout.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "link":
            os.symlink(value, path)
        else:
            with open(path, "w") as f:
                f.write(value)


def run_case(binary, project, snapshot, case):
    name, layout, cwd, args, expected = case
    with tempfile.TemporaryDirectory(prefix="quorvix-tree-paths-") as scratch:
        root = os.path.realpath(scratch)
        lay_out(root, project, snapshot, layout)
        before = state(root)
        result = subprocess.run([binary, *args], cwd=os.path.join(root, cwd), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=120)
        stderr = result.stderr.decode()
        after = state(root)
        changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        if expected[0] == "refused":
            line = f"error: writing json to {expected[1]}: {expected[2].format(R=root)}"
            if result.returncode != 1 or line not in stderr:
                return f"{name}: expected status 1 and\n  {line}\ngot status {result.returncode}:\n{stderr}"
            if changed:
                return f"{name}: refused, yet changed {changed}"
        else:
            target = os.path.join(root, expected[1])
            if result.returncode != 0:
                return f"{name}: expected {expected[1]} written, got status {result.returncode}:\n{stderr}"
            # The directories made on the way to it change too.
            changed = [path for path in changed if not expected[1].startswith(path + "/")]
            if changed != [expected[1]]:
                return f"{name}: expected only {expected[1]} to change, changed {changed}"
            with open(target) as f:
                if "graphs" not in json.load(f):
                    return f"{name}: {expected[1]} holds no snapshot"
    return None


def main():
    binary, project, snapshot = (os.path.abspath(argument) for argument in sys.argv[1:4])
    failures = [failure for case in CASES if (failure := run_case(binary, project, snapshot, case))]
    for case in CASES:
        print(f"{case[0]}: {'FAILED' if any(f.startswith(case[0] + ':') for f in failures) else 'ok'}")
    if failures:
        sys.exit("\n\n".join(failures))


if __name__ == "__main__":
    main()
