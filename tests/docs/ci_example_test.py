#!/usr/bin/env python3
"""Checks the GitHub Actions example: it is valid YAML of the expected shape, and every quorvix
command in its steps parses. The commands run in their order in a copy of examples/shop; a
usage error (exit status 2) or any status other than 0 or 1 fails the test. The quorvix build is
cached under the commit that QUORVIX_REF resolves to: the step that resolves it runs against a
local repository for a branch, an annotated tag and a plain tag.

Usage: ci_example_test.py QUORVIX WORKFLOW
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

import yaml

from shop_workspace import GIT_IDENTITY, shop_workspace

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


def steps_of(workflow):
    return [step for job in workflow["jobs"].values() for step in job["steps"]]


def check_build_cache_key(workflow):
    steps = steps_of(workflow)
    cache = next((s for s in steps if (s.get("with") or {}).get("path") == "/opt/quorvix"), None)
    if cache is None:
        sys.exit("no step caches the quorvix build in /opt/quorvix")
    key = re.fullmatch(r"quorvix-\$\{\{ steps\.([\w-]+)\.outputs\.commit \}\}", str(cache["with"].get("key")))
    if key is None:
        sys.exit(f"the quorvix build is not cached under a resolved commit: key {cache['with'].get('key')}")
    resolve = next((s for s in steps if s.get("id") == key.group(1)), None)
    if resolve is None or "run" not in resolve:
        sys.exit(f"no step {key.group(1)} resolves the commit")
    with tempfile.TemporaryDirectory(prefix="quorvix-ci-") as work:
        repo = os.path.join(work, "quorvix")
        git_env = dict(os.environ, **GIT_IDENTITY)
        for command in (["git", "init", "-q", "-b", "main", repo],
                        ["git", "-C", repo, "commit", "-q", "--allow-empty", "-m", "one"],
                        ["git", "-C", repo, "tag", "-a", "v1", "-m", "v1"],
                        ["git", "-C", repo, "tag", "plain"]):
            subprocess.run(command, env=git_env, check=True, stdin=subprocess.DEVNULL)
        head = subprocess.run(["git", "-C", repo, "rev-parse", "HEAD"], capture_output=True, text=True,
                              check=True).stdout.strip()
        for ref in ("main", "v1", "plain"):
            output = os.path.join(work, f"output-{ref}")
            env = dict(os.environ, QUORVIX_GIT_URL=f"file://{repo}", QUORVIX_REF=ref, GITHUB_OUTPUT=output)
            subprocess.run(["bash", "-e", "-c", resolve["run"]], env=env, check=True, stdin=subprocess.DEVNULL)
            with open(output, encoding="utf-8") as f:
                if f.read() != f"commit={head}\n":
                    sys.exit(f"QUORVIX_REF={ref} does not resolve to the commit {head}")
        env = dict(os.environ, QUORVIX_GIT_URL=f"file://{repo}", QUORVIX_REF="missing",
                   GITHUB_OUTPUT=os.path.join(work, "output-missing"))
        if subprocess.run(["bash", "-e", "-c", resolve["run"]], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True).returncode == 0:
            sys.exit("a QUORVIX_REF that names nothing resolves")
    print("the quorvix build is cached under the resolved commit")


def main():
    binary, workflow_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(workflow_path, encoding="utf-8") as f:
        workflow = yaml.safe_load(f)
    commands = [c for script in run_scripts(workflow) for c in quorvix_commands(script)]
    check_build_cache_key(workflow)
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
