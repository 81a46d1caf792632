#!/usr/bin/env python3
"""Runs the quorvix binary on real trees once on one CPU and once on every CPU it may use, and
checks that the snapshots and the progress logs agree.

Usage: any_worker_count.py BINARY NODE_MODULES

The trees are packages of the installed Python standard library and npm packages the build
already installs, none of them written here, and copies of the Rust fixture workspaces (no real
crate tree is installed by the setup). Only the generation time, the stage timings, the time
stamps and the durations in the log may differ.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile

STAMP = re.compile(rb"^\[\d\d:\d\d:\d\d\.\d{3}\] ", re.M)
DURATION = re.compile("— \\d+\\.\\d{3}s".encode())


def run(binary, plugin, tree, cpus, scratch):
    snapshot = os.path.join(scratch, "snapshot.json")
    result = subprocess.run(
        ["taskset", "-c", cpus, binary, "report", "--plugin", plugin, "--output.json",
         "--output.json.path", snapshot, tree],
        cwd=scratch, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        sys.exit(f"{plugin} on {tree} with CPUs {cpus} failed:\n{result.stderr.decode(errors='replace')}")
    with open(snapshot, encoding="utf-8") as f:
        data = json.load(f)
    os.remove(snapshot)
    del data["generated_at"]
    for stage in data["timings"]:
        del stage["ms"]
    log = DURATION.sub(b"N.NNNs", STAMP.sub(b"", result.stderr))
    return data, log


def main():
    binary, node_modules = sys.argv[1:3]
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 2:
        print("only one CPU may be used here: nothing to compare")
        return
    one, every = str(allowed[0]), ",".join(map(str, allowed))
    stdlib = sysconfig.get_paths()["stdlib"]
    trees = [("python", os.path.join(stdlib, name)) for name in ("asyncio", "email", "lib2to3", "unittest")]
    trees += [("javascript", os.path.join(node_modules, name)) for name in ("ajv", "playwright-core", "yargs")]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quorvix-workers-") as scratch:
        # cargo writes a Cargo.lock next to the manifest, so the Rust trees are copies.
        fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")
        for name in ("rust-virtual-workspace", "rust-single-package"):
            copy = os.path.join(scratch, name)
            shutil.copytree(os.path.join(fixtures, name), copy, symlinks=True)
            trees.append(("rust", copy))
        for plugin, tree in trees:
            single = run(binary, plugin, tree, one, scratch)
            several = run(binary, plugin, tree, every, scratch)
            files = single[0]["timings"][0]["detail"]
            if single[0] != several[0]:
                print(f"FAIL snapshot: {plugin} on {tree}")
                failures += 1
            elif single[1] != several[1]:
                print(f"FAIL log: {plugin} on {tree}\n--- one CPU\n{single[1].decode()}\n--- every CPU\n{several[1].decode()}")
                failures += 1
            else:
                print(f"ok: {plugin} on {tree} ({files})")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
