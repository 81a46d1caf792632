#!/usr/bin/env python3
"""Validates the SARIF output of `quorvix check` against the official SARIF 2.1.0 schema.

Usage: check_sarif_schema.py QUORVIX SNAPSHOT SCHEMA

Runs the check on the snapshot with several rule settings (many findings of several rules, a
single one, none at all) and validates each document; exits non-zero on the first invalid one.
"""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

RUNS = {
    "all findings": ["--threshold", "file.cyclomatic=20", "--threshold", "file.loc=400", "--threshold", "file.hk=0"],
    "one shown": ["--threshold", "file.loc=400", "--top", "1"],
    "no findings": ["--cycle-rule", "mutual=off", "--cycle-rule", "chain=off"],
}


def main():
    binary, snapshot, schema_path = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft4Validator(json.load(f))
    with tempfile.TemporaryDirectory(prefix="quorvix-sarif-") as work:
        for name, extra in RUNS.items():
            result = subprocess.run([binary, "check", os.path.abspath(snapshot), "--output-format", "sarif", *extra],
                                    cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            if result.returncode not in (0, 1):
                sys.exit(f"{name}: exit status {result.returncode}\n{result.stderr.decode(errors='replace')}")
            document = json.loads(result.stdout)
            errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
            if errors:
                sys.exit(f"{name}: {len(errors)} schema error(s); first at {list(errors[0].path)}: {errors[0].message}")
            count = len(document["runs"][0]["results"])
            print(f"{name}: valid SARIF 2.1.0 with {count} result(s)")


if __name__ == "__main__":
    main()
