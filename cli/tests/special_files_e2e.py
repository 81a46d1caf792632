#!/usr/bin/env python3
"""Runs quorvix on trees whose configuration or snapshot is a FIFO or a link to a special file.

Usage: special_files_e2e.py QUORVIX SNAPSHOT

Each run must end at once with exit status 1 and an error naming the file: a FIFO must not
block the program, and /dev/zero must not be read without end. A configuration file found in the
tree must not lead out of it: a link to /proc/self/environ is refused unread, so no secret of the
environment is printed. One that leads to a file inside it, such as the secrets an earlier CI step
wrote there, is read, but its error shows nothing of that file's text. A run that takes longer than
the timeout counts as blocked.
"""
import os
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 30


def fifo(path):
    os.mkfifo(path)


def zero_link(path):
    os.symlink("/dev/zero", path)


def environ_link(path):
    os.symlink("/proc/self/environ", path)


def secrets_link(path):
    with open(os.path.join(os.path.dirname(path), ".env"), "w") as f:
        f.write(f"API_TOKEN={SECRET}\n")
    os.symlink(".env", path)


SECRET = "quorvix-test-secret"
CONFIG_FAILURE = "Error: configuration error\n\nCaused by:\n    0: reading {work}/%s\n    1: not a regular file\n"
CONFIG_OUTSIDE = ("Error: configuration error\n\nCaused by:\n    0: reading {work}/%s\n"
                  "    1: leads outside {work}, where it was found\n")
CONFIG_UNQUOTED = ("Error: configuration error\n\nCaused by:\n    0: parsing {work}/%s\n"
                   "    1: TOML parse error at line 1, column 11\n       invalid value\n       \n")

# (what is special, how it is made, arguments after the program name, the final error report)
CASES = [
    ("quorvix.toml", fifo, ["check"], CONFIG_FAILURE % "quorvix.toml"),
    ("quorvix.toml", zero_link, ["report"], CONFIG_OUTSIDE % "quorvix.toml"),
    ("quorvix.toml", environ_link, ["check", "."], CONFIG_OUTSIDE % "quorvix.toml"),
    ("quorvix.toml", secrets_link, ["check"], CONFIG_UNQUOTED % "quorvix.toml"),
    ("Cargo.toml", fifo, ["report"], CONFIG_FAILURE % "Cargo.toml"),
    ("Cargo.toml", zero_link, ["check"], CONFIG_OUTSIDE % "Cargo.toml"),
    ("Cargo.toml", environ_link, ["check"], CONFIG_OUTSIDE % "Cargo.toml"),
    ("Cargo.toml", secrets_link, ["report"], CONFIG_UNQUOTED % "Cargo.toml"),
    ("named.toml", fifo, ["check", "--config", "named.toml"],
     "Error: configuration error\n\nCaused by:\n    0: reading named.toml\n    1: not a regular file\n"),
    ("snapshot.json", zero_link, ["check", "snapshot.json"],
     "Error: reading snapshot snapshot.json\n\nCaused by:\n    not a regular file\n"),
    ("page.html", fifo, ["report", "page.html"], "Error: reading page.html\n\nCaused by:\n    not a regular file\n"),
    ("base.json", fifo, ["check", "{snapshot}", "--baseline", "base.json"],
     "Error: reading snapshot base.json\n\nCaused by:\n    not a regular file\n"),
]


def main():
    binary, snapshot = (os.path.abspath(arg) for arg in sys.argv[1:3])
    failed = False
    for name, make, args, report in CASES:
        label = f"{make.__name__} {name}: quorvix {' '.join(args)}"
        with tempfile.TemporaryDirectory(prefix="quorvix-special-") as scratch:
            work = os.path.realpath(scratch)
            make(os.path.join(work, name))
            try:
                result = subprocess.run([binary, *(arg.format(snapshot=snapshot) for arg in args)], cwd=work, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS,
                                        env={**os.environ, "CI_DEPLOY_TOKEN": SECRET})
            except subprocess.TimeoutExpired:
                print(f"{label}: still running after {TIMEOUT_SECONDS}s")
                failed = True
                continue
        stderr = result.stderr.decode(errors="replace")
        printed_secret = SECRET.encode() in result.stdout + result.stderr
        if result.returncode != 1 or not stderr.endswith(report.format(work=work)) or printed_secret:
            print(f"{label}: exit status {result.returncode}, standard error:\n{stderr}")
            failed = True
        else:
            print(f"{label}: refused at once")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
