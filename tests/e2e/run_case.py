#!/usr/bin/env python3
"""Runs the quorvix binary for one end-to-end case and compares its output with golden files.

A case is a directory under tests/e2e/cases/ holding:
  args      the command-line arguments after the program name, one per line (required)
  fixture   optional: the name of a tree under tests/fixtures/ to run in
  tree/     optional: a tree of the case's own to run in (used when there is no `fixture`)
  status    the expected exit status (default 0)
  stdout    the expected standard output (default: empty)
  stderr    the expected standard error, normalised (default: empty)

The tree is copied to a fresh temporary directory, which becomes the working
directory, so a run that writes files leaves the sources untouched. Before the
comparison, standard error is normalised: time stamps "[HH:MM:SS.mmm]" become
"[TIME]", durations such as "— 0.012s" become "— N.NNNs", and the temporary
directory becomes "<WORK>" (in standard output too), also where cargo names it relative to
the file system's root, the directory cargo runs in.

Set UPDATE_GOLDEN=1 to write the actual output as the new golden files.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

STAMP = re.compile(rb"^\[\d\d:\d\d:\d\d\.\d{3}\] ", re.M)
DURATION = re.compile("— \\d+\\.\\d{3}s".encode())


def read(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def normalise(text, work):
    text = text.replace(os.fsencode(work), b"<WORK>")
    text = text.replace(os.fsencode(os.path.relpath(work, "/")), b"<WORK>")
    text = STAMP.sub(b"[TIME] ", text)
    return DURATION.sub("— N.NNNs".encode(), text)


def main():
    binary, case, fixtures = sys.argv[1:4]
    args = [line for line in read(os.path.join(case, "args")).split(b"\n") if line != b""]
    fixture_name = read(os.path.join(case, "fixture")).strip().decode()
    source = os.path.join(fixtures, fixture_name) if fixture_name else os.path.join(case, "tree")
    with tempfile.TemporaryDirectory(prefix="quorvix-e2e-") as scratch:
        work = os.path.realpath(os.path.join(scratch, "work"))
        if os.path.isdir(source):
            shutil.copytree(source, work, symlinks=True)
        else:
            os.mkdir(work)
        # A cargo home of the case's own: cargo that waits for another's lock on a shared one
        # says so in the error that a case compares.
        cargo_home = os.path.join(scratch, "cargo-home")
        os.mkdir(cargo_home)
        result = subprocess.run([binary, *args], cwd=work, stdin=subprocess.DEVNULL,
                                env=dict(os.environ, CARGO_HOME=cargo_home),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        actual = {
            "status": f"{result.returncode}\n".encode(),
            "stdout": normalise(result.stdout, work),
            "stderr": normalise(result.stderr, work),
        }
    if os.environ.get("UPDATE_GOLDEN"):
        for name, content in actual.items():
            path = os.path.join(case, name)
            if content or name == "status" or os.path.exists(path):
                with open(path, "wb") as f:
                    f.write(content)
        return 0
    failed = False
    for name, content in actual.items():
        expected = read(os.path.join(case, name), b"0\n" if name == "status" else b"")
        if expected != content:
            failed = True
            sys.stdout.write(f"--- {name}: expected ---\n{expected.decode(errors='replace')}\n"
                             f"--- {name}: actual ---\n{content.decode(errors='replace')}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
