#!/usr/bin/env python3
"""Runs `quorvix report` end to end on a copy of a fixture project and reads its artifacts back.

Usage: report_e2e.py QUORVIX PROJECT_FIXTURE

Shows: the default templated paths under .quorvix/ with their progress lines, the canonical
indented JSON snapshot, `check` finding the same violations in the tree, the JSON and the page,
the diff page of a baseline report, and that a failure (closed standard output, a destination
that cannot be created) ends with status 1 while the artifacts written before it stay whole.
"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

STAMP = re.compile(r"^\[\d\d:\d\d:\d\d\.\d{3}\] ", re.M)


class Run:
    def __init__(self, binary, work):
        self.binary, self.work = binary, work

    def __call__(self, *args, status=0, stdout=subprocess.PIPE):
        result = subprocess.run([self.binary, *args], cwd=self.work, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.PIPE, timeout=120, env={**os.environ, "TZ": "UTC"},
                                restore_signals=True)
        stderr = STAMP.sub("", result.stderr.decode())
        if result.returncode != status:
            fail(f"quorvix {' '.join(args)}: exit status {result.returncode}, expected {status}\n{stderr}")
        # External-command lines depend on the machine.
        lines = [line for line in stderr.splitlines() if not line.startswith("↳ ")]
        return (result.stdout or b"").decode(), lines


def fail(message):
    sys.exit(message)


def expect(condition, message):
    if not condition:
        fail(message)


def read(path):
    with open(path, "rb") as f:
        return f.read().decode()


def embedded(page, element_id):
    match = re.search(f'<script type="application/json" id="{element_id}">(.*?)</script>', page, re.S)
    expect(match, f"no {element_id} block in the page")
    return match.group(1)


def default_paths(run):
    _, lines = run("report")
    files = sorted(os.listdir(os.path.join(run.work, ".quorvix")))
    expect(len(files) == 2, f"expected a JSON and an HTML file, got {files}")
    html_name, json_name = files
    snapshot = json.loads(read(os.path.join(run.work, ".quorvix", json_name)))
    generated = datetime.datetime.strptime(snapshot["generated_at"][:19], "%Y-%m-%dT%H:%M:%S")
    stem = generated.strftime("%Y%m%d-%H%M%S") + "-000"  # no git facts: twelve zeros, three kept
    expect((html_name, json_name) == (stem + ".html", stem + ".json"), f"unexpected names {files}")
    expected = ["▶ quorvix report", "config: built-in defaults (no config file found)",
                f"json-report=.quorvix/{json_name}", f"html-report=.quorvix/{html_name}"]
    expect(lines[:-1] == expected and lines[-1].startswith("✓ quorvix report — "), f"progress lines: {lines}")
    print("default paths and progress lines: ok")
    return ".quorvix/" + json_name, ".quorvix/" + html_name


def canonical_json(run, json_path):
    text = read(os.path.join(run.work, json_path))
    expect(text.startswith('{\n  "command": ') and text.endswith("\n}\n"), "JSON snapshot is not indented text")
    again, _ = run("report", json_path, "--output.json.path=-")
    expect(again == text, "writing the snapshot read back does not reproduce it byte for byte")
    print("canonical indented JSON: ok")


def same_violations(run, json_path, html_path):
    page = read(os.path.join(run.work, html_path))
    expect(embedded(page, "qx-baseline") == "null", "a page without baseline embeds a baseline")
    outputs = {}
    for source in (".", json_path, html_path):
        outputs[source], _ = run("check", source, "--output-format", "json", status=1)
    expect(len(set(outputs.values())) == 1, f"check results differ: {outputs}")
    rules = [violation["rule"] for violation in json.loads(outputs["."])]
    expect(rules == ["cycle.mutual"], f"unexpected violations {rules}")
    print("check reads the same violations from the tree, the JSON and the page: ok")


def diff_page(run, json_path):
    _, lines = run("report", "--baseline", json_path, "--output.html.path=out/page.html")
    expect("html-report=out/page-diff.html" in lines, f"progress lines: {lines}")
    page = read(os.path.join(run.work, "out", "page-diff.html"))
    expect(embedded(page, "qx-baseline") != "null", "the diff page has no baseline")
    expect(not os.path.exists(os.path.join(run.work, "out", "page.html")), "the plain page was written too")
    print("baseline report writes the diff page: ok")


def closed_stdout(run, json_path):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        _, lines = run("report", json_path, "--output.json.path=out/again.json", "--output.scorecard",
                       status=1, stdout=write_end)
    finally:
        os.close(write_end)
    expected_tail = ["error: writing scorecard to stdout: writing to standard output: Broken pipe (os error 32)",
                     "Error: writing scorecard to stdout"]
    expect(lines[2:4] == ["json-report=out/again.json", expected_tail[0]] and lines[4] == expected_tail[1],
           f"standard error: {lines}")
    expect(read(os.path.join(run.work, "out", "again.json")) == read(os.path.join(run.work, json_path)),
           "the JSON written before the failure is not whole")
    print("closed standard output: error, status 1, earlier artifact whole: ok")


def blocked_destination(run, json_path):
    _, lines = run("report", json_path, "--output.json.path=out/keep.json", "--output.html.path=out/keep.json/page.html",
                   status=1)
    expect("error: creating directory out/keep.json: Not a directory (os error 20)" in lines, f"standard error: {lines}")
    expect(read(os.path.join(run.work, "out", "keep.json")) == read(os.path.join(run.work, json_path)),
           "the JSON written before the failure is not whole")
    leftovers = [name for name in os.listdir(os.path.join(run.work, "out")) if name.endswith(".tmp")]
    expect(not leftovers, f"temporary files left behind: {leftovers}")
    print("destination that cannot be created: error, status 1, earlier artifact whole: ok")


def main():
    binary, fixture = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="quorvix-report-") as scratch:
        work = os.path.join(scratch, "work")
        shutil.copytree(fixture, work)
        run = Run(binary, work)
        json_path, html_path = default_paths(run)
        canonical_json(run, json_path)
        same_violations(run, json_path, html_path)
        diff_page(run, json_path)
        closed_stdout(run, json_path)
        blocked_destination(run, json_path)


if __name__ == "__main__":
    main()
