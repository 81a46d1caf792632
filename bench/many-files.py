#!/usr/bin/env python3
"""Times a whole `quorvix report` on a generated JavaScript tree of many small files.

    bench/many-files.py generate [--files N]
    bench/many-files.py compare QUORVIX... [--files N] [--rounds R]

`generate` writes bench/corpora/many-files-N/ (ignored by git), a git repository with one commit:
N files in nested folders of 100, each with two relative imports (half of them without the
extension), and one folder in ten closing its import chain into a cycle. The same N always gives the same bytes.

`compare` generates the tree if it is missing, then runs `quorvix report` (snapshot and page, every
worker) with each given build, round after round, interleaved so that a drift in the machine's
load touches every build alike. Prints one markdown row per build: medians of wall time, CPU time
(user + system, children included), peak resident memory, the main-thread-only share, the run's own
stage timings and the two writes, read from its progress stamps. The snapshots and pages of every
build are compared byte for byte, leaving out what names the moment of the run (time stamp, timings).

The main-thread-only share is the part of the wall time in which the program's main thread ran and
none of its other threads did: measured from outside, by reading /proc/PID/task/*/schedstat (its
first field is a thread's time on a CPU, in nanoseconds) every 10 ms, longer than a scheduler tick, at
which a running thread's time is brought up to date, and adding up the intervals in which only the
main thread's time grew. It is what more workers cannot shorten. A
thread that ends between two samples loses its last interval's time, and the sampling costs the
machine a little CPU of its own.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
CORPORA = BENCH / "corpora"
PER_FOLDER = 100
FOLDERS_PER_FOLDER = 10
FIXED_DATE = "2026-01-01T00:00:00Z"


def folder_of(index):
    """Nested folders, FOLDERS_PER_FOLDER wide, each holding PER_FOLDER files."""
    folder = index // PER_FOLDER
    parts = []
    while True:
        parts.append(f"d{folder % FOLDERS_PER_FOLDER}")
        folder //= FOLDERS_PER_FOLDER
        if folder == 0:
            break
    return "/".join(reversed(parts))


def file_path(index):
    return f"src/{folder_of(index)}/m{index}.js"


def relative_import(source, target):
    path = os.path.relpath(file_path(target), os.path.dirname(file_path(source)))
    if not path.startswith("."):
        path = "./" + path
    # half the imports leave out the extension, so the resolver has to try candidates
    return path if target % 2 == 0 else path[: -len(".js")]


def file_text(index, count):
    # Imports point forward, to the folder's next file and to one far across the tree, so the
    # graph holds only the cycles made on purpose: one folder in ten closes its chain, and the last
    # file imports the two before it.
    folder_start = index - index % PER_FOLDER
    folder_end = min(folder_start + PER_FOLDER, count)
    if index == count - 1:
        near, far = index - 1, index - 2
    else:
        closes_chain = index == folder_end - 1 and (index // PER_FOLDER) % 10 == 0
        near = folder_start if closes_chain else index + 1
        far = index + 1 + (index * 7919 + 13) % (count - index - 1)
    return (
        f"import {{ step as a }} from '{relative_import(index, near)}';\n"
        f"import {{ step as b }} from '{relative_import(index, far)}';\n"
        "\n"
        f"export function step(x) {{\n"
        f"  if (x > {index % 97}) {{\n"
        "    return a(x - 1) + b(x - 2);\n"
        "  }\n"
        f"  for (let i = 0; i < x; i++) x += i % {index % 7 + 2} === 0 ? 1 : 2;\n"
        "  return x;\n"
        "}\n"
    )


def generate(count):
    tree = CORPORA / f"many-files-{count}"
    if (tree / ".git").is_dir():
        return tree
    work = Path(tempfile.mkdtemp(dir=CORPORA.mkdir(parents=True, exist_ok=True) or CORPORA))
    for index in range(count):
        path = work / file_path(index)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(file_text(index, count))
    (work / "package.json").write_text('{ "name": "many-files", "version": "1.0.0" }\n')
    environment = dict(os.environ, GIT_AUTHOR_NAME="bench", GIT_AUTHOR_EMAIL="bench@example.invalid",
                       GIT_COMMITTER_NAME="bench", GIT_COMMITTER_EMAIL="bench@example.invalid",
                       GIT_AUTHOR_DATE=FIXED_DATE, GIT_COMMITTER_DATE=FIXED_DATE)
    for command in (["git", "init", "-q", "-b", "main"], ["git", "add", "-A"], ["git", "commit", "-q", "-m", "tree"]):
        subprocess.run(command, cwd=work, env=environment, check=True)
    work.rename(tree)
    return tree


# "[HH:MM:SS.mmm] text" on each progress line
STAMP = re.compile(r"^\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\] (.*)$")


def progress_steps(stderr):
    """Seconds up to each progress line from the one before, keyed by the line's text up to its
    first "=" or " — ": "json-report" is the snapshot's write, "html-report" the page's."""
    stamped = []
    for line in stderr.splitlines():
        match = STAMP.match(line)
        if match:
            hours, minutes, seconds, millis = (int(part) for part in match.groups()[:4])
            text = re.split(r"=| — ", match.group(5))[0]
            stamped.append((hours * 3600 + minutes * 60 + seconds + millis / 1000, text))
    return {text: at - earlier for (earlier, _), (at, text) in zip(stamped, stamped[1:])}


SAMPLE_SECONDS = 0.010


def thread_cpu_ns(pid):
    """Each living thread's time on a CPU so far, by thread id."""
    times = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return times
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stats:
                times[int(task)] = int(stats.read().split()[0])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass  # the thread ended while being read
    return times


class MainOnlySampler(threading.Thread):
    """Adds up the seconds in which the process's main thread ran alone (see the module's docstring)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.alone = 0.0
        self.finished = threading.Event()

    def run(self):
        earlier, earlier_at = thread_cpu_ns(self.pid), time.perf_counter()
        while not self.finished.wait(SAMPLE_SECONDS):
            now, now_at = thread_cpu_ns(self.pid), time.perf_counter()
            grew = {task for task, ns in now.items() if ns > earlier.get(task, 0)}
            if grew == {self.pid}:
                self.alone += now_at - earlier_at
            earlier, earlier_at = now, now_at


def measure(command, cwd):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    sampler = MainOnlySampler(process.pid)
    sampler.start()
    stderr = process.stderr.read().decode(errors="replace")
    sampler.finished.set()
    sampler.join()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed:\n{stderr}")
    steps = progress_steps(stderr)
    stages = {timing["stage"]: timing["ms"] / 1000
              for timing in json.loads((cwd / "snapshot.json").read_text())["timings"]}
    return {"wall": seconds, "CPU": usage.ru_utime + usage.ru_stime, "peak": usage.ru_maxrss / 1024,
            "main only": sampler.alone / seconds, **stages, "snapshot write": steps["json-report"], "page write": steps["html-report"]}


# what names the moment of the run: its time stamp and stage timings
MOMENT = re.compile(rb'"(generated_at|ms)":\s*("[^"]*"|\d+)')


def same_output(first, second):
    return MOMENT.sub(b"", first.read_bytes()) == MOMENT.sub(b"", second.read_bytes())


def compare(builds, count, rounds):
    tree = generate(count)
    results = [[] for _ in builds]
    with tempfile.TemporaryDirectory() as scratch:
        # every build runs in the same place with the same output names, since the snapshot holds the
        # command and the working directory; each build's last outputs are kept aside for comparing
        scratch = Path(scratch)
        outputs = ["snapshot.json", "page.html"]
        kept = [scratch / f"build-{number}" for number in range(len(builds))]
        for place in kept:
            place.mkdir()
        for round_number in range(1, rounds + 1):
            print(f"round {round_number} of {rounds}, load {os.getloadavg()[0]:.1f}", file=sys.stderr)
            for build, runs, place in zip(builds, results, kept):
                command = [build, "report", "--output.json.path", outputs[0], "--output.html.path", outputs[1], tree]
                runs.append(measure(command, scratch))
                for name in outputs:
                    (scratch / name).rename(place / name)
        for build, place in zip(builds[1:], kept[1:]):
            for name in outputs:
                same = same_output(kept[0] / name, place / name)
                print(f"{name} of {build}: {'same' if same else 'DIFFERENT'} as the first build's", file=sys.stderr)
    columns = list(results[0][0])
    print("| build | " + " | ".join(columns) + " |")
    print("|---|" + "---:|" * len(columns))
    for build, runs in zip(builds, results):
        cells = []
        for column in columns:
            median = statistics.median(run[column] for run in runs)
            if column == "peak":
                cells.append(f"{median:.0f} MB")
            elif column == "main only":
                cells.append(f"{median:.0%}")
            else:
                cells.append(f"{median:.2f} s")
        print(f"| {build} | " + " | ".join(cells) + " |")
    print(f"\nMedians of {rounds} interleaved rounds on a tree of {count} files, load "
          f"{os.getloadavg()[0]:.1f} at the end. Stages are the run's own timings; the writes come from its progress "
          "stamps.")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("mode", choices=["generate", "compare"])
    parser.add_argument("builds", nargs="*", type=Path, help="quorvix programs to compare")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    if args.mode == "generate":
        print(generate(args.files))
    else:
        if not args.builds:
            parser.error("compare needs at least one quorvix program")
        compare([build.resolve() for build in args.builds], args.files, args.rounds)


if __name__ == "__main__":
    main()
