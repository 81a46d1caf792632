#!/usr/bin/env python3
"""Times quorvix beside a bare tree-sitter parse and two peer tools on real source trees.

    bench/compare.py [--rounds N] [--build-dir DIR]

Builds quorvix and quorvix_bare_parse (Release) in DIR, installs the pinned corpora and peer tools
listed in bench/packages/ into bench/corpora/ (ignored by git) on first use, then runs every tool on
every corpus, round after round, interleaved so that a drift in the machine's speed touches all of
them alike. Prints one markdown table: each tool's median wall time as a ratio to the bare parse
(below 1 is faster) and its median peak memory.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
REPO = BENCH.parent
PACKAGES = BENCH / "packages"
CORPORA = BENCH / "corpora"
MODULES = CORPORA / "node_modules"
TREES = CORPORA / "trees"

# (name, directory inside the installed packages, dialect quorvix and the bare parse use)
CORPUS_LIST = [
    ("three.js src/", "three/src", "javascript"),
    ("date-fns", "date-fns", "javascript"),
    ("rxjs src/", "rxjs/src", "typescript"),
    ("typescript lib/", "typescript/lib", "javascript"),
]
TOOLS = ["quorvix", "bare parse", "dependency-cruiser", "madge"]


def run(command, **kwargs):
    print("+", " ".join(str(part) for part in command), file=sys.stderr)
    subprocess.run(command, check=True, **kwargs)


def build(build_dir):
    run(["cmake", "-S", REPO, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DQUORVIX_BENCHMARKS=ON"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2), "--target", "quorvix", "quorvix_bare_parse"],
        stdout=subprocess.DEVNULL)
    return build_dir / "cli" / "quorvix", build_dir / "bench" / "quorvix_bare_parse"


def install_corpora():
    """npm ci of the pinned list, then plain copies of the trees: madge skips every file below a
    node_modules directory."""
    lock = PACKAGES / "package-lock.json"
    installed_lock = CORPORA / "package-lock.json"
    if MODULES.is_dir() and installed_lock.is_file() and filecmp.cmp(lock, installed_lock, shallow=False):
        return
    shutil.rmtree(CORPORA, ignore_errors=True)
    CORPORA.mkdir(parents=True)
    shutil.copy(PACKAGES / "package.json", CORPORA)
    shutil.copy(lock, CORPORA)
    run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund"], cwd=CORPORA, stdout=subprocess.DEVNULL)
    for name, directory, _ in CORPUS_LIST:
        shutil.copytree(MODULES / directory, TREES / tree_name(name))


def tree_name(corpus):
    return "".join(c if c.isalnum() else "-" for c in corpus).strip("-")


def commands(quorvix, bare_parse, tree, dialect, scratch):
    peers = MODULES / ".bin"
    madge = [peers / "madge", "--json"] + (["--extensions", "ts"] if dialect == "typescript" else [])
    return {
        "quorvix": [quorvix, "report", "--plugin", dialect, "--output.json", "--output.json.path",
                    scratch / "snapshot.json", tree],
        "bare parse": [bare_parse, dialect, tree],
        "dependency-cruiser": [peers / "depcruise", "--no-config", "--output-type", "json", tree],
        "madge": madge + [tree],
    }


def measure(command, cwd):
    """Wall seconds and peak resident memory in MB of one run; the run must succeed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with status {process.returncode}:\n{stderr.decode(errors='replace')}")
    return seconds, usage.ru_maxrss / 1024


def tree_size(tree, dialect, bare_parse):
    output = subprocess.run([bare_parse, dialect, tree], check=True, capture_output=True, text=True).stdout
    files, _, rest = output.partition(" files, ")
    return int(files), int(rest.split()[0]) / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5, help="interleaved rounds; medians are taken over them")
    parser.add_argument("--build-dir", type=Path, default=REPO / "build-bench")
    args = parser.parse_args()

    quorvix, bare_parse = build(args.build_dir.resolve())
    install_corpora()
    results = {(name, tool): [] for name, _, _ in CORPUS_LIST for tool in TOOLS}
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        for round_number in range(1, args.rounds + 1):
            print(f"round {round_number} of {args.rounds}", file=sys.stderr)
            for name, _, dialect in CORPUS_LIST:
                tree = TREES / tree_name(name)
                for tool, command in commands(quorvix, bare_parse, tree, dialect, scratch).items():
                    results[(name, tool)].append(measure(command, scratch))

    print("| corpus | files | MB | " + " | ".join(TOOLS) + " |")
    print("|---|---:|---:|" + "---:|" * len(TOOLS))
    for name, _, dialect in CORPUS_LIST:
        files, megabytes = tree_size(TREES / tree_name(name), dialect, bare_parse)
        floor = statistics.median(seconds for seconds, _ in results[(name, "bare parse")])
        cells = []
        for tool in TOOLS:
            runs = results[(name, tool)]
            seconds = statistics.median(seconds for seconds, _ in runs)
            peak = statistics.median(peak for _, peak in runs)
            cells.append(f"{seconds / floor:.2f} ({seconds:.2f} s, {peak:.0f} MB)")
        print(f"| {name} | {files} | {megabytes:.1f} | " + " | ".join(cells) + " |")
    print(f"\nMedians of {args.rounds} interleaved rounds. Each cell: wall time as a ratio to the bare "
          "single-threaded tree-sitter parse of the same files (wall seconds, peak resident memory).")


if __name__ == "__main__":
    main()
