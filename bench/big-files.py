#!/usr/bin/env python3
"""Peak memory and time of quorvix on one big generated source file, beside a bare parse of it.

    bench/big-files.py QUORVIX BARE_PARSE [--sizes 1,4,16] [--kinds rust-array,...]

QUORVIX is the built program, BARE_PARSE the built bench/quorvix_bare_parse. For each kind of file
and each size in megabytes, writes a one-file project into a temporary directory, runs
`quorvix report` on it (held to one CPU, as the bare parse is) and the bare parse of the same file
with the same grammar, and prints one markdown row: seconds and peak resident memory of both, and
their ratios. Linear time and memory show as ratios that stay put as the size grows.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def rust_array(size):
    values = []
    total = 0
    i = 0
    while total < size:
        text = str(i % 100000)
        values.append(text)
        total += len(text) + 2
        i += 1
    return f"pub const DATA: [u32; {len(values)}] = [{', '.join(values)}];\n"


def repeated(size, make):
    parts = []
    total = 0
    i = 0
    while total < size:
        part = make(i)
        parts.append(part)
        total += len(part)
        i += 1
    return "".join(parts)


def rust_functions(size):
    return repeated(size, lambda i: f"/// Doubles big values.\npub fn f{i}(x: u32) -> u32 {{\n"
                                    f"    if x > {i % 97} {{ x * 2 }} else {{ x + 1 }}\n}}\n\n")


def python_functions(size):
    return repeated(size, lambda i: f"def f{i}(x):\n    # doubles big values\n    if x > {i % 97}:\n"
                                    f"        return x * 2\n    return x + 1\n\n")


def python_list(size):
    return "DATA = [" + rust_array(size).split("[", 2)[2]


def javascript_functions(size):
    return repeated(size, lambda i: f"// doubles big values\nexport function f{i}(x) {{\n"
                                    f"  if (x > {i % 97}) {{ return x * 2; }}\n  return x + 1;\n}}\n\n")


# kind → (plugin and grammar, generator, marker file and its text, source file)
KINDS = {
    "rust-array": ("rust", rust_array, "Cargo.toml", '[package]\nname = "big"\nversion = "0.1.0"\nedition = "2021"\n',
                   "src/lib.rs"),
    "rust-functions": ("rust", rust_functions, "Cargo.toml",
                       '[package]\nname = "big"\nversion = "0.1.0"\nedition = "2021"\n', "src/lib.rs"),
    "python-functions": ("python", python_functions, "pyproject.toml", "", "big.py"),
    "python-list": ("python", python_list, "pyproject.toml", "", "big.py"),
    "javascript-functions": ("javascript", javascript_functions, "package.json", "{}\n", "src/big.js"),
}


def measure(command, cwd):
    """Wall seconds and peak resident memory in MB of one run, which must succeed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command} failed:\n{stderr.decode(errors='replace')}")
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("quorvix", type=Path)
    parser.add_argument("bare_parse", type=Path)
    parser.add_argument("--sizes", default="1,4,16", help="megabytes, comma-separated")
    parser.add_argument("--kinds", default=",".join(KINDS), help="comma-separated, of: " + ", ".join(KINDS))
    args = parser.parse_args()
    one_cpu = str(min(os.sched_getaffinity(0)))

    print("| file | MB | quorvix s | quorvix peak MB | bare parse s | bare parse peak MB | time ratio | peak ratio |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for kind in args.kinds.split(","):
        plugin, generate, marker, marker_text, source = KINDS[kind]
        for megabytes in (float(size) for size in args.sizes.split(",")):
            with tempfile.TemporaryDirectory() as scratch:
                tree = Path(scratch) / "tree"
                (tree / source).parent.mkdir(parents=True)
                (tree / marker).write_text(marker_text)
                (tree / source).write_text(generate(int(megabytes * 1e6)))
                report = [args.quorvix.resolve(), "report", "--plugin", plugin, "--output.json",
                          "--output.json.path", Path(scratch) / "snapshot.json", tree]
                seconds, peak = measure(["taskset", "-c", one_cpu] + report, scratch)
                bare_seconds, bare_peak = measure(
                    ["taskset", "-c", one_cpu, args.bare_parse.resolve(), plugin, tree / source], scratch)
                print(f"| {kind} | {megabytes:g} | {seconds:.2f} | {peak:.0f} | {bare_seconds:.2f} | {bare_peak:.0f} | "
                      f"{seconds / bare_seconds:.2f} | {peak / bare_peak:.2f} |", flush=True)


if __name__ == "__main__":
    main()
