#!/usr/bin/env python3
"""Checks the GitHub Actions example: it is valid YAML of the expected shape, and every quorvix
command in its steps parses. The commands run in their order in a copy of examples/shop; a
usage error (exit status 2) or any status other than 0 or 1 fails the test. The quorvix build is
cached under the commit that QUORVIX_REF resolves to: the step that resolves it runs against a
local repository for a branch, an annotated tag and a plain tag. The build is saved as soon as
it is built, and on every pull request, from a fork too, the gate runs and decides the job: the
steps' `if` conditions and `continue-on-error` are read as the runner reads them.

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


EXPRESSION_TOKEN = re.compile(r"\s*(?:(?P<string>'(?:[^']|'')*')|(?P<operator>==|!=|&&|\|\||!|\(|\))|(?P<name>[A-Za-z_][\w.-]*))")
STATUS_FUNCTIONS = ("success", "failure", "always", "cancelled")


def evaluate(condition, context, job_status):
    """A step's `if` as the runner reads it, for what the workflow uses: contexts, string
    literals, ==, != (strings compared without regard to case), !, &&, || and parentheses, and
    the status functions; an expression that calls none of them has `success() &&` in front."""
    text = str(condition).strip()
    if text.startswith("${{") and text.endswith("}}"):
        text = text[3:-2].strip()
    tokens, at = [], 0
    while at < len(text):
        match = EXPRESSION_TOKEN.match(text, at)
        if match is None or match.end() == at:
            sys.exit(f"cannot read the expression {condition!r}")
        tokens.append((match.lastgroup, match.group(match.lastgroup)))
        at = match.end()
    tokens = [token for token in tokens if token[1].strip()]
    position = 0

    def peek():
        return tokens[position] if position < len(tokens) else (None, None)

    def take(expected=None):
        nonlocal position
        token = peek()
        if token[0] is None or (expected is not None and token[1] != expected):
            sys.exit(f"cannot read the expression {condition!r}")
        position += 1
        return token

    def value_of(name):
        if name in ("true", "false"):
            return name == "true"
        if name == "null":
            return None
        value = context
        for part in name.split("."):
            value = value.get(part) if isinstance(value, dict) else None
        return value

    def equal(left, right):
        if isinstance(left, str) and isinstance(right, str):
            return left.casefold() == right.casefold()
        return left == right

    def primary():
        kind, word = take()
        if word == "!":
            return not primary()
        if word == "(":
            value = either()
            take(")")
            return value
        if kind == "string":
            return word[1:-1].replace("''", "'")
        if kind == "name" and peek()[1] == "(":
            take("(")
            take(")")
            if word not in STATUS_FUNCTIONS:
                sys.exit(f"unknown function {word} in {condition!r}")
            return {"success": job_status == "success", "failure": job_status == "failure",
                    "always": True, "cancelled": False}[word]
        return value_of(word)

    def comparison():
        value = primary()
        while peek()[1] in ("==", "!="):
            operator = take()[1]
            value = equal(value, primary()) == (operator == "==")
        return value

    def both():
        value = comparison()
        while peek()[1] == "&&":
            take()
            right = comparison()
            value = value and right
        return value

    def either():
        value = both()
        while peek()[1] == "||":
            take()
            right = both()
            value = value or right
        return value

    if not tokens:
        return job_status == "success"
    result = either()
    if position != len(tokens):
        sys.exit(f"cannot read the expression {condition!r}")
    if not any(kind == "name" and word in STATUS_FUNCTIONS for kind, word in tokens):
        result = job_status == "success" and result
    return bool(result)


def run_job(steps, github, outcome_of):
    """The names of the steps that run, in order, and the job's conclusion. `outcome_of(step)`
    tells how a step that runs ends, "success" or "failure"; a failure fails the job unless the
    step continues on error. A cache that restores nothing leaves `cache-hit` "false"."""
    status, ran, step_results = "success", [], {}
    for step in steps:
        context = {"github": github, "steps": step_results}
        if not evaluate(step.get("if", ""), context, status):
            if "id" in step:
                step_results[step["id"]] = {"outcome": "skipped", "conclusion": "skipped", "outputs": {}}
            continue
        ran.append(step.get("name"))
        outcome = outcome_of(step)
        outputs = {"cache-hit": "false"} if str(step.get("uses", "")).startswith("actions/cache") else {}
        continues = step.get("continue-on-error") is True
        if "id" in step:
            step_results[step["id"]] = {"outcome": outcome, "outputs": outputs,
                                        "conclusion": "success" if continues else outcome}
        if outcome == "failure" and not continues:
            status = "failure"
    return ran, status


def is_upload(step):
    return str(step.get("uses", "")).startswith("github/codeql-action/upload-sarif")


def is_gate(step):
    return "--output-format github" in step.get("run", "")


def is_build(step):
    return "/opt/quorvix/quorvix" in step.get("run", "")


def check_pull_request_gate(workflow):
    """On every pull request the gate runs and its outcome is the job's: also when the pull
    request comes from a fork, whose read-only token code scanning refuses, and when code
    scanning refuses the upload for any other reason. The build is saved before the gate."""
    steps = steps_of(workflow)
    for name, check in (("upload to code scanning", is_upload), ("gate", is_gate), ("build", is_build)):
        if sum(1 for step in steps if check(step)) != 1:
            sys.exit(f"the workflow needs exactly one {name} step")
    gate = next(step["name"] for step in steps if is_gate(step))
    saves = [step.get("name") for step in steps if str(step.get("uses", "")).startswith("actions/cache/save")
             and (step.get("with") or {}).get("path") == "/opt/quorvix"]
    pull_request = {"base": {"sha": "b" * 40}, "head": {"repo": {"full_name": "your-org/project"}}}
    own = {"event_name": "pull_request", "repository": "your-org/project", "sha": "a" * 40,
           "event": {"pull_request": pull_request}}
    fork = dict(own, event={"pull_request": dict(pull_request, head={"repo": {"full_name": "stranger/project"}})})
    cases = (("a pull request from a fork", fork, True), ("a pull request whose upload is accepted", own, False),
             ("a pull request whose upload is refused", own, True))
    for case, github, upload_refused in cases:
        for gate_outcome in ("success", "failure"):
            def outcome_of(step):
                if is_upload(step) and upload_refused:
                    return "failure"
                return gate_outcome if is_gate(step) else "success"
            ran, status = run_job(steps, github, outcome_of)
            if gate not in ran:
                sys.exit(f"on {case}, the step {gate!r} does not run")
            if status != gate_outcome:
                sys.exit(f"on {case}, the job ends in {status} when the gate ends in {gate_outcome}")
            if not any(save in ran[:ran.index(gate)] for save in saves):
                sys.exit(f"on {case}, the quorvix build is not saved before the gate runs")
    print("on every pull request the gate runs and decides the job")


def check_build_saved_once_built(workflow):
    """The build is restored by a step that saves nothing (actions/cache saves only when the whole
    job succeeds) and saved, under the key it was looked up by, by the step right after it."""
    steps = steps_of(workflow)
    build = next(index for index, step in enumerate(steps) if is_build(step))
    restore = next(step for step in steps if (step.get("with") or {}).get("path") == "/opt/quorvix")
    if not str(restore.get("uses", "")).startswith("actions/cache/restore@"):
        sys.exit(f"the quorvix build is restored with {restore.get('uses')}, which saves only when the job succeeds")
    save = steps[build + 1] if build + 1 < len(steps) else {}
    if not str(save.get("uses", "")).startswith("actions/cache/save@") or save.get("with") != restore.get("with"):
        sys.exit("the step after the build does not save it under the key it was restored by")
    print("the quorvix build is saved as soon as it is built")


def main():
    binary, workflow_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(workflow_path, encoding="utf-8") as f:
        workflow = yaml.safe_load(f)
    commands = [c for script in run_scripts(workflow) for c in quorvix_commands(script)]
    check_build_cache_key(workflow)
    check_build_saved_once_built(workflow)
    check_pull_request_gate(workflow)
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
