#!/usr/bin/env python3
"""Checks the GitHub Actions example: it is valid YAML of the expected shape, and every quorvix
command in its steps parses. The commands run in their order in a copy of examples/shop; a
usage error (exit status 2) or any status other than 0 or 1 fails the test.

Usage: ci_example_test.py QUORVIX WORKFLOW
"""
import os
import re
import shlex
import subprocess
import sys

import yaml

from shop_workspace import shop_workspace

EXPRESSION = re.compile(r"\$\{\{[^}]*\}\}")
# What the runner would put in the variables the commands use.
RUNNER_VARIABLES = {"GITHUB_WORKSPACE": ".", "GITHUB_SHA": "0123456789abcdef0123456789abcdef01234567",
                    "GITHUB_HEAD_REF": "feature", "GITHUB_REF_NAME": "main"}


def run_scripts(workflow):
    if not isinstance(workflow, dict) or not isinstance(workflow.get("jobs"), dict) or not workflow["jobs"]:
        sys.exit("the workflow has no jobs")
    # YAML 1.1 reads the key `on` as the boolean true.
    if "on" not in workflow and True not in workflow:
        sys.exit("the workflow has no `on` triggers")
    scripts = []
    for name, job in workflow["jobs"].items():
        steps = job.get("steps") if isinstance(job, dict) else None
        if not isinstance(steps, list) or not steps:
            sys.exit(f"job {name} has no steps")
        for step in steps:
            if not isinstance(step, dict) or ("run" in step) == ("uses" in step):
                sys.exit(f"job {name}: every step needs exactly one of `run` and `uses`: {step}")
            if "run" in step:
                scripts.append(step["run"])
    return scripts


def quorvix_commands(script):
    """The argument lists of the script's commands that start with `quorvix`, with GitHub
    expressions and runner variables filled in and a trailing redirection dropped."""
    commands = []
    for line in script.replace("\\\n", " ").splitlines():
        line = EXPRESSION.sub("value", line).strip()
        for variable, value in RUNNER_VARIABLES.items():
            line = line.replace(f"${variable}", value).replace(f"${{{variable}}}", value)
        words = shlex.split(line, comments=True)
        if not words or words[0] != "quorvix":
            continue
        if ">" in words:
            words = words[:words.index(">")]
        if any("$" in word for word in words):
            sys.exit(f"unknown variable in: {line}")
        commands.append(words[1:])
    return commands


def main():
    binary, workflow_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(workflow_path, encoding="utf-8") as f:
        commands = [c for script in run_scripts(yaml.safe_load(f)) for c in quorvix_commands(script)]
    texts = [" ".join(c) for c in commands]
    for needed in ("--output-format github", "--output-format sarif", "--baseline", "--output.json.path"):
        if not any(needed in text for text in texts):
            sys.exit(f"no quorvix command in the workflow uses {needed}")
    with shop_workspace(binary) as (shop, env):
        for args in commands:
            result = subprocess.run([binary, *args], cwd=shop, env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=300)
            if result.returncode not in (0, 1):
                sys.exit(f"quorvix {' '.join(args)}: exit status {result.returncode}\n"
                         f"{result.stderr.decode(errors='replace')}")
            print(f"quorvix {' '.join(args)}: exit status {result.returncode}")


if __name__ == "__main__":
    main()
