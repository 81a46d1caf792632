#!/usr/bin/env python3
"""Runs the README's marked `sh` blocks, in order, in one copy of examples/shop, so that the
commands the README teaches keep working.

Usage: readme_commands_test.py QUORVIX README

A block is marked by the line `<!-- readme-test -->` (it must succeed) or
`<!-- readme-test: exit N -->` (it must end with status N) directly above its ```sh fence.
The fields the README lists for `--output-format json` must be those of a finding.
"""
import json
import re
import subprocess
import sys

from shop_workspace import shop_workspace

MARKER = re.compile(r"^<!-- readme-test(?:: exit (\d+))? -->$")
JSON_FORMAT_ROW = re.compile(r"^\| `json` \| scripts: an array of findings \(([^)]*)\)", re.M)


def marked_blocks(lines):
    """(line number, expected status, script) of every marked block."""
    blocks = []
    for index, line in enumerate(lines):
        match = MARKER.match(line.strip())
        if not match:
            continue
        if index + 1 >= len(lines) or lines[index + 1].strip() != "```sh":
            sys.exit(f"README line {index + 1}: the marker is not followed by a ```sh fence")
        end = next((i for i in range(index + 2, len(lines)) if lines[i].strip() == "```"), None)
        if end is None:
            sys.exit(f"README line {index + 2}: the block is never closed")
        blocks.append((index + 2, int(match.group(1) or 0), "\n".join(lines[index + 2:end]) + "\n"))
    return blocks


def check_json_fields(text, binary, shop, env):
    row = JSON_FORMAT_ROW.search(text)
    if not row:
        sys.exit("the README's output format table has no `json` row listing the fields")
    documented = re.findall(r"`([a-z_]+)`", row.group(1).split(";")[0])
    result = subprocess.run([binary, "check", "--exit-zero", "--output-format", "json"], cwd=shop, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    findings = json.loads(result.stdout)
    if not findings or list(findings[0]) != documented:
        sys.exit(f"the README lists the json fields {documented}, a finding has {list(findings[0]) if findings else []}")
    print("README's json fields match a finding")


def main():
    binary, readme = sys.argv[1:3]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    blocks = marked_blocks(text.splitlines())
    if not blocks:
        sys.exit("the README has no marked sh block")
    with shop_workspace(binary) as (shop, env):
        check_json_fields(text, binary, shop, env)
        for line, expected, script in blocks:
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=shop, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
            if result.returncode != expected:
                sys.exit(f"README line {line}: exit status {result.returncode}, expected {expected}\n"
                         f"--- block\n{script}--- stdout\n{result.stdout.decode(errors='replace')}"
                         f"--- stderr\n{result.stderr.decode(errors='replace')}")
            print(f"README line {line}: exit status {expected} as expected")


if __name__ == "__main__":
    main()
