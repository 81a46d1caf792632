#!/usr/bin/env python3
"""Validates the SARIF output of `quorvix check` against the official SARIF 2.1.0 schema.

Usage: check_sarif_schema.py QUORVIX SNAPSHOT SCHEMA

Runs the check on the snapshot with several rule settings (many findings of several rules, a
single one, none at all), and on a tree whose file names need percent-encoding as URIs; validates
each document and exits non-zero on the first invalid one.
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


# File names that are not URI references as they are, and the URIs their findings must carry.
ODD_NAMES = {"my file.py": "my%20file.py", "100%.py": "100%25.py", "a#b?.py": "a%23b%3F.py",
             "café.py": "caf%C3%A9.py"}


def checked_sarif(binary, validator, name, input_path, extra, cwd):
    result = subprocess.run([binary, "check", input_path, "--output-format", "sarif", *extra],
                            cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if result.returncode not in (0, 1):
        sys.exit(f"{name}: exit status {result.returncode}\n{result.stderr.decode(errors='replace')}")
    document = json.loads(result.stdout)
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
    if errors:
        sys.exit(f"{name}: {len(errors)} schema error(s); first at {list(errors[0].path)}: {errors[0].message}")
    count = len(document["runs"][0]["results"])
    print(f"{name}: valid SARIF 2.1.0 with {count} result(s)")
    return document


def main():
    binary, snapshot, schema_path = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft4Validator(json.load(f))
    with tempfile.TemporaryDirectory(prefix="quorvix-sarif-") as work:
        for name, extra in RUNS.items():
            checked_sarif(binary, validator, name, os.path.abspath(snapshot), extra, work)

        tree = os.path.join(work, "odd-names")
        os.mkdir(tree)
        open(os.path.join(tree, "pyproject.toml"), "w").close()
        for file_name in ODD_NAMES:
            with open(os.path.join(tree, file_name), "w", encoding="utf-8") as f:
                f.write("x = 1\n")
        document = checked_sarif(binary, validator, "odd file names", tree, ["--threshold", "file.loc=0"], work)
        uris = sorted(location["physicalLocation"]["artifactLocation"]["uri"]
                      for result in document["runs"][0]["results"] for location in result.get("locations", []))
        if uris != sorted(ODD_NAMES.values()):
            sys.exit(f"odd file names: artifact URIs {uris}, expected {sorted(ODD_NAMES.values())}")


if __name__ == "__main__":
    main()
