#!/usr/bin/env python3
"""Runs `quorvix check` with standard output on a pipe whose reading end is already closed.

Usage: check_closed_stdout.py QUORVIX SNAPSHOT

The program must not die of SIGPIPE: it ends with exit status 1 and reports the failed write as
its error, with no finish line.
"""
import os
import re
import subprocess
import sys
import tempfile

EXPECTED_TAIL = [
    "error: writing to standard output: Broken pipe (os error 32)",
    "Error: writing to standard output",
    "",
    "Caused by:",
    "    Broken pipe (os error 32)",
]


def main():
    binary, snapshot = sys.argv[1:3]
    for output_format in ("human", "github", "sarif", "json"):
        read_end, write_end = os.pipe()
        os.close(read_end)
        with tempfile.TemporaryDirectory(prefix="quorvix-closed-") as work:
            # The child gets the default SIGPIPE action back, as from a shell.
            result = subprocess.run([binary, "check", os.path.abspath(snapshot), "--output-format", output_format],
                                    cwd=work, stdin=subprocess.DEVNULL, stdout=write_end, stderr=subprocess.PIPE,
                                    timeout=60, restore_signals=True)
        os.close(write_end)
        stderr = re.sub(r"^\[\d\d:\d\d:\d\d\.\d{3}\] ", "", result.stderr.decode(), flags=re.M)
        lines = stderr.rstrip("\n").split("\n")
        if result.returncode != 1 or lines[-len(EXPECTED_TAIL):] != EXPECTED_TAIL or "✓" in stderr:
            sys.exit(f"{output_format}: exit status {result.returncode}, standard error:\n{stderr}")
        print(f"{output_format}: closed standard output reported, exit status 1")


if __name__ == "__main__":
    main()
