#!/usr/bin/env python3
"""Times quorvix beside a bare tree-sitter parse and two peer tools on real source trees.

    bench/compare.py [--rounds N] [--build-dir DIR]

Builds quorvix and quorvix_bare_parse (Release) in DIR, installs the pinned corpora and peer tools
listed in bench/packages/ into bench/corpora/ (ignored by git) on first use, then runs every tool on
every corpus, round after round, interleaved so that a drift in the machine's speed touches all of
them alike. quorvix runs twice: held to one CPU (so one worker) and on every CPU this process may
use; the bare parse is held to that same one CPU. Prints one markdown table: each tool's median
wall time as a ratio to the bare single-threaded parse (below 1 is faster) and its median peak
memory; then, per corpus, what all workers cost and buy against one: CPU time (user + system) of
each and its ratio, and the speed-up in wall time.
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

# (name, directory inside the installed packages, dialect quorvix and the bare parse use, whether
# the peers run on it too). The last is every installed package at once: the peers' own analyses
# of such a tree are not comparable (madge leaves out everything below node_modules).
CORPUS_LIST = [
    ("three.js src/", "three/src", "javascript", True),
    ("date-fns", "date-fns", "javascript", True),
    ("rxjs src/", "rxjs/src", "typescript", True),
    ("typescript lib/", "typescript/lib", "javascript", True),
    ("all packages", ".", "javascript", False),
]
ONE_WORKER = "quorvix, one worker"
ALL_WORKERS = "quorvix, all workers"
PEERS = ["dependency-cruiser", "madge"]
TOOLS = [ONE_WORKER, ALL_WORKERS, "bare parse"] + PEERS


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
    if not (MODULES.is_dir() and installed_lock.is_file() and filecmp.cmp(lock, installed_lock, shallow=False)):
        shutil.rmtree(CORPORA, ignore_errors=True)
        CORPORA.mkdir(parents=True)
        shutil.copy(PACKAGES / "package.json", CORPORA)
        shutil.copy(lock, CORPORA)
        run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund"], cwd=CORPORA, stdout=subprocess.DEVNULL)
    for name, directory, _, _ in CORPUS_LIST:
        if not (TREES / tree_name(name)).is_dir():
            shutil.copytree(MODULES / directory, TREES / tree_name(name), symlinks=True)


def tree_name(corpus):
    return "".join(c if c.isalnum() else "-" for c in corpus).strip("-")


def commands(quorvix, bare_parse, tree, dialect, with_peers, scratch):
    peers = MODULES / ".bin"
    madge = [peers / "madge", "--json"] + (["--extensions", "ts"] if dialect == "typescript" else [])
    report = [quorvix, "report", "--plugin", dialect, "--output.json", "--output.json.path",
              scratch / "snapshot.json", tree]
    one_cpu = str(min(os.sched_getaffinity(0)))
    runs = {
        ONE_WORKER: ["taskset", "-c", one_cpu] + report,
        ALL_WORKERS: report,
        # held to the same CPU, so that a busy machine weighs on both alike
        "bare parse": ["taskset", "-c", one_cpu, bare_parse, dialect, tree],
    }
    if with_peers:
        runs["dependency-cruiser"] = [peers / "depcruise", "--no-config", "--output-type", "json", tree]
        runs["madge"] = madge + [tree]
    return runs


def measure(command, cwd):
    """Wall seconds, peak resident memory in MB and CPU seconds (user + system of the process and the
    children it waited for) of one run; the run must succeed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with status {process.returncode}:\n{stderr.decode(errors='replace')}")
    return seconds, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime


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
    results = {(name, tool): [] for name, *_ in CORPUS_LIST for tool in TOOLS}
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        for round_number in range(1, args.rounds + 1):
            print(f"round {round_number} of {args.rounds}", file=sys.stderr)
            for name, _, dialect, with_peers in CORPUS_LIST:
                tree = TREES / tree_name(name)
                for tool, command in commands(quorvix, bare_parse, tree, dialect, with_peers, scratch).items():
                    results[(name, tool)].append(measure(command, scratch))

    print("| corpus | files | MB | " + " | ".join(TOOLS) + " |")
    print("|---|---:|---:|" + "---:|" * len(TOOLS))
    for name, _, dialect, _ in CORPUS_LIST:
        files, megabytes = tree_size(TREES / tree_name(name), dialect, bare_parse)
        floor = statistics.median(seconds for seconds, *_ in results[(name, "bare parse")])
        cells = []
        for tool in TOOLS:
            runs = results[(name, tool)]
            if not runs:
                cells.append("—")
                continue
            seconds = statistics.median(seconds for seconds, *_ in runs)
            peak = statistics.median(peak for _, peak, _ in runs)
            cells.append(f"{seconds / floor:.2f} ({seconds:.2f} s, {peak:.0f} MB)")
        print(f"| {name} | {files} | {megabytes:.1f} | " + " | ".join(cells) + " |")
    print(f"\nMedians of {args.rounds} interleaved rounds on {len(os.sched_getaffinity(0))} CPUs. Each cell: wall "
          "time as a ratio to the bare single-threaded tree-sitter parse of the same files (wall seconds, peak "
          "resident memory).")
    print_workers_table(results)


def print_workers_table(results):
    """All workers against one on each corpus: CPU time and its ratio, and the wall speed-up."""
    print("\n| corpus | CPU, one worker | CPU, all workers | CPU all / one | speed-up (wall) |")
    print("|---|---:|---:|---:|---:|")
    for name, *_ in CORPUS_LIST:
        one, every = results[(name, ONE_WORKER)], results[(name, ALL_WORKERS)]
        one_cpu = statistics.median(cpu for *_, cpu in one)
        all_cpu = statistics.median(cpu for *_, cpu in every)
        speed_up = statistics.median(seconds for seconds, *_ in one) / statistics.median(seconds for seconds, *_ in every)
        print(f"| {name} | {one_cpu:.2f} s | {all_cpu:.2f} s | {all_cpu / one_cpu:.2f} | {speed_up:.2f}× |")
    print("\nMedians of the same rounds. CPU time is user + system of the run and the children it waited for.")


if __name__ == "__main__":
    main()
