#!/usr/bin/env python3
"""Times the whole `quorvix report` of a Python tree (graph, metrics, snapshot) against `cloc`
on the same tree, and the report of half the tree against the whole.

Usage: python_report_vs_cloc.py QUORVIX [TREE] [--runs N]

TREE defaults to the standard library of the python3 that runs this script. Debian's `cloc`
is installed with apt-get when it is missing. Each figure is the median wall time of N runs
(default 3) after one warm-up. The half tree is a copy of every second ".py" file of the tree
in sorted walk order, so it mixes file sizes as the whole does; the stage timings of its snapshot beside those of the whole show whether
a stage grows faster than the tree.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import sysconfig
import tempfile
import time


def ensure_cloc():
    if shutil.which("cloc") is None:
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "cloc"], check=True,
                       stdout=subprocess.DEVNULL)
    return shutil.which("cloc")


def median_seconds(command, cwd, runs):
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def report_command(quorvix, tree, snapshot):
    return [quorvix, "report", "--plugin", "python", "--output.json.path", snapshot, "--git.branch", "bench",
            "--git.commit", "000000000000", "--git.dirty-files", "0", tree]


def stage_times(snapshot):
    with open(snapshot, encoding="utf-8") as f:
        return {timing["stage"]: timing["ms"] for timing in json.load(f)["timings"]}


def python_files(tree):
    for directory, subdirectories, files in os.walk(tree):
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(".py"):
                yield os.path.relpath(os.path.join(directory, name), tree)


def copy_half(tree, destination):
    files = list(python_files(tree))
    for relative in files[::2]:
        target = os.path.join(destination, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(tree, relative), target)
    return len(files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("quorvix")
    parser.add_argument("tree", nargs="?", default=sysconfig.get_paths()["stdlib"])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    quorvix = os.path.abspath(args.quorvix)
    tree = os.path.realpath(args.tree)
    cloc = ensure_cloc()

    with tempfile.TemporaryDirectory(prefix="quorvix-bench-") as scratch:
        half = os.path.join(scratch, "half")
        total_files = copy_half(tree, half)
        whole_snapshot = os.path.join(scratch, "whole.json")
        half_snapshot = os.path.join(scratch, "half.json")

        report = median_seconds(report_command(quorvix, tree, whole_snapshot), scratch, args.runs)
        counted = median_seconds([cloc, "--quiet", tree], scratch, args.runs)
        half_report = median_seconds(report_command(quorvix, half, half_snapshot), scratch, args.runs)
        whole_stages = stage_times(whole_snapshot)
        half_stages = stage_times(half_snapshot)

    print(f"tree: {tree} ({total_files} .py files)")
    print(f"quorvix report: {report:.2f}s   cloc: {counted:.2f}s   ratio report/cloc: {report / counted:.2f}")
    print(f"half tree report: {half_report:.2f}s   whole/half: {report / half_report:.2f} (2 is linear)")
    for stage, ms in whole_stages.items():
        half_ms = half_stages.get(stage, 0)
        growth = f"{ms / half_ms:.2f}" if half_ms else "n/a"
        print(f"  stage {stage}: whole {ms} ms, half {half_ms} ms, whole/half {growth}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
