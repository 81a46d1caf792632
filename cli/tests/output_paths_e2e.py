#!/usr/bin/env python3
"""Runs `quorvix report` where a configuration file or a committed link chooses the destination.

Usage: output_paths_e2e.py QUORVIX SNAPSHOT

A path from a configuration file (quorvix.toml, a file named with --config, the metadata table of
a Cargo.toml) or a default path must stay inside the working directory and out of its `.git`,
links included: an absolute path, a ".." step, a ".git" component, a link leading out or into
`.git`, or a FIFO where the file is to be is refused with an error naming who chose the path, and
nothing there is written or created. A path the caller gives on the command line (--output.*.path,
or --config KEY=VALUE) may lead anywhere: its links are written through, and a descriptor of the
process (standard output) is written where it stands.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

ADVICE = "outside the working directory — pass --output.{kind}.path to write there"
GIT_ADVICE = "where git keeps the repository — pass --output.{kind}.path to write there"
NOT_REGULAR_ADVICE = "not a regular file — pass --output.{kind}.path to write there"


class Scratch:
    """A working directory beside the snapshot (one that held it would be held as a download's),
    with a file outside it that must stay whole."""

    def __init__(self, binary, snapshot, root):
        self.binary, self.root = binary, root
        self.work = os.path.join(root, "work")
        os.mkdir(self.work)
        shutil.copy(snapshot, os.path.join(root, "snapshot.json"))
        self.victim = os.path.join(root, "victim.rc")
        with open(self.victim, "w") as f:
            f.write("keep")

    def file(self, name, text):
        with open(os.path.join(self.work, name), "w") as f:
            f.write(text)

    def run(self, *args):
        result = subprocess.run([self.binary, "report", "../snapshot.json", *args], cwd=self.work,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return result.returncode, result.stderr.decode()

    def victim_whole(self):
        with open(self.victim) as f:
            return f.read() == "keep"


def fail(message):
    sys.exit(message)


def expect_refused(scratch, args, kind, origin, reason, destination, advice=ADVICE):
    expect_refused_line(scratch, args, f"error: writing {kind} to {destination}: {origin} {reason}, {advice.format(kind=kind)}")


def expect_refused_line(scratch, args, line):
    status, stderr = scratch.run(*args)
    if status != 1 or line not in stderr:
        fail(f"{args}: expected status 1 and\n  {line}\ngot status {status}:\n{stderr}")
    if not scratch.victim_whole():
        fail(f"{args}: the file outside the working directory was overwritten")


def expect_written(scratch, args, path):
    status, stderr = scratch.run(*args)
    if status != 0 or not os.path.isfile(path):
        fail(f"{args}: expected {path} written, got status {status}:\n{stderr}")


def configuration_file_paths(scratch):
    toml = os.path.join(scratch.work, "quorvix.toml")
    scratch.file("quorvix.toml", f'[output.html]\npath = "{scratch.victim}"\n')
    expect_refused(scratch, [], "html", f"`output.html.path` in {toml}", "is an absolute path", scratch.victim)
    scratch.file("quorvix.toml", '[output.html]\npath = "out/../../victim.rc"\n')
    expect_refused(scratch, [], "html", f"`output.html.path` in {toml}", "goes up with `..`", "out/../../victim.rc")
    if os.path.exists(os.path.join(scratch.work, "out")):
        fail("a refused path still created its directory")
    os.remove(toml)

    scratch.file("other.toml", f'[output.json]\npath = "{scratch.victim}"\n')
    # A file named there is held to the working directory, the checkout it lies in.
    expect_refused_line(scratch, ["--config", "other.toml"],
                        f"error: writing json to {scratch.victim}: `output.json.path` in other.toml leads outside the "
                        f"checkout {scratch.work} of the configuration file — pass --output.json.path to write there")
    os.remove(os.path.join(scratch.work, "other.toml"))

    scratch.file("Cargo.toml", f'[package]\nname = "p"\n\n[package.metadata.quorvix.output.json]\npath = "{scratch.victim}"\n')
    cargo = os.path.join(scratch.work, "Cargo.toml")
    expect_refused(scratch, [], "json", f"`output.json.path` in {cargo}#metadata.quorvix", "is an absolute path",
                   scratch.victim)
    os.remove(cargo)
    print("absolute and `..` paths from configuration files refused: ok")


def links_leading_out(scratch):
    elsewhere = os.path.join(scratch.root, "elsewhere")
    os.mkdir(elsewhere)
    link = os.path.join(scratch.work, ".quorvix")
    os.symlink("../elsewhere", link)
    status, stderr = scratch.run()
    # The link is named by the place its own text names, not by where the machine's links take it
    # in the end.
    expected = f"the default path leads through the link .quorvix to {elsewhere}, {ADVICE.format(kind='json')}"
    if status != 1 or expected not in stderr:
        fail(f"default path through a link out: expected\n  {expected}\ngot status {status}:\n{stderr}")
    if os.listdir(elsewhere):
        fail(f"written through the link: {os.listdir(elsewhere)}")
    os.remove(link)

    os.symlink("../missing/deeper", link)
    status, stderr = scratch.run()
    if status != 1 or os.path.exists(os.path.join(scratch.root, "missing")):
        fail(f"a dangling link out: status {status}, or its target was created:\n{stderr}")
    os.remove(link)

    os.symlink("../victim.rc", os.path.join(scratch.work, "out.json"))
    scratch.file("quorvix.toml", '[output.json]\npath = "out.json"\n')
    toml = os.path.join(scratch.work, "quorvix.toml")
    expect_refused(scratch, [], "json", f"`output.json.path` in {toml}",
                   f"leads through the link out.json to {scratch.root}/victim.rc", "out.json")
    os.remove(toml)
    os.remove(os.path.join(scratch.work, "out.json"))
    print("links leading out of the working directory refused, nothing written there: ok")


def links_staying_inside(scratch):
    os.mkdir(os.path.join(scratch.work, "reports"))
    link = os.path.join(scratch.work, ".quorvix")
    os.symlink("reports", link)
    status, stderr = scratch.run("--output.json")
    written = os.listdir(os.path.join(scratch.work, "reports"))
    if status != 0 or len(written) != 1 or not written[0].endswith(".json"):
        fail(f"a link inside: status {status}, written {written}:\n{stderr}")
    os.remove(link)
    print("a link that stays inside is followed: ok")


def special_files_at_configuration_paths(scratch):
    toml = os.path.join(scratch.work, "quorvix.toml")
    os.mkfifo(os.path.join(scratch.work, "pipe.json"))
    os.symlink("pipe.json", os.path.join(scratch.work, "to-pipe.json"))
    for name in ("pipe.json", "to-pipe.json"):
        scratch.file("quorvix.toml", f'[output.json]\npath = "{name}"\n')
        expect_refused(scratch, [], "json", f"`output.json.path` in {toml}", "names a FIFO", name, NOT_REGULAR_ADVICE)
    if not stat.S_ISFIFO(os.stat(os.path.join(scratch.work, "pipe.json")).st_mode):
        fail("the FIFO was replaced")
    print("a FIFO at a configuration path refused at once: ok")


def git_directory_paths(scratch):
    git_config = os.path.join(scratch.work, ".git", "config")
    for directory in ("objects", "refs"):
        os.makedirs(os.path.join(scratch.work, ".git", directory))
    for name, text in (("config", "[core]\n"), ("HEAD", "ref: refs/heads/main\n")):
        with open(os.path.join(scratch.work, ".git", name), "w") as f:
            f.write(text)
    toml = os.path.join(scratch.work, "quorvix.toml")
    scratch.file("quorvix.toml", '[output.json]\npath = ".git/config"\n')
    expect_refused(scratch, [], "json", f"`output.json.path` in {toml}", "goes into `.git`", ".git/config",
                   GIT_ADVICE)
    # With a `.git` the working directory is a checkout, whose links into it are refused whoever
    # chose the path.
    os.symlink(".git", os.path.join(scratch.work, "reports"))
    scratch.file("quorvix.toml", '[output.json]\npath = "reports/config"\n')
    expect_refused_line(scratch, [], f"error: writing json to reports/config: the link {scratch.work}/reports in the "
                        f"checkout {scratch.work} of the working directory leads into its `.git`, to {scratch.work}/.git")
    with open(git_config) as f:
        if f.read() != "[core]\n":
            fail("the repository's configuration was replaced")
    expect_written(scratch, ["--output.json.path", ".git/quorvix.json"], os.path.join(scratch.work, ".git/quorvix.json"))
    print("configuration paths into .git refused, command-line paths free: ok")


def command_line_paths(scratch):
    scratch.file("quorvix.toml", f'[output.html]\npath = "{scratch.victim}"\n')
    chosen = os.path.join(scratch.root, "chosen.html")
    expect_written(scratch, ["--output.html.path", chosen], chosen)
    inline = os.path.join(scratch.root, "inline", "snapshot.json")
    expect_written(scratch, ["--config", f"output.json.path={inline}", "--output.html.path", chosen], inline)
    if not scratch.victim_whole():
        fail("the configuration's path was written although the command line chose another")
    os.remove(os.path.join(scratch.work, "quorvix.toml"))
    print("paths from the command line lead anywhere: ok")


def command_line_links(scratch):
    target = os.path.join(scratch.root, "target.json")
    with open(target, "w") as f:
        f.write("old")
    link = os.path.join(scratch.work, "out.json")
    os.symlink("../target.json", link)
    expect_written(scratch, ["--output.json.path", "out.json"], target)
    with open(target) as f:
        if not f.read().startswith("{"):
            fail("the file the link leads to was not written")
    if not os.path.islink(link):
        fail("the link was replaced by a file")

    # As /dev/stdout does, a link of the caller's leads to the process's standard output, here a
    # file: the snapshot goes there where standard output stands, the scorecard after it, and no
    # link is replaced.
    to_stdout = os.path.join(scratch.work, "to-stdout")
    os.symlink("/proc/self/fd/1", to_stdout)
    captured = os.path.join(scratch.root, "stdout.txt")
    with open(captured, "w") as out:
        result = subprocess.run([scratch.binary, "report", "../snapshot.json", "--output.scorecard",
                                 "--output.json.path", "to-stdout"], cwd=scratch.work, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.PIPE, timeout=60)
    with open(captured) as f:
        text = f.read()
    if result.returncode != 0 or not text.startswith("{\n") or "}\nscorecard  (" not in text:
        fail(f"standard output through a link: status {result.returncode}:\n{result.stderr.decode()}\n{text}")
    if not os.path.islink(to_stdout) or sorted(os.listdir(scratch.root)) != ["snapshot.json", "stdout.txt", "target.json", "victim.rc", "work"]:
        fail(f"something was replaced or left behind: {sorted(os.listdir(scratch.root))}")
    print("a link on the command line is written through, standard output in place: ok")


def main():
    binary, snapshot = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for case in (configuration_file_paths, links_leading_out, links_staying_inside,
                 special_files_at_configuration_paths, git_directory_paths, command_line_paths, command_line_links):
        with tempfile.TemporaryDirectory(prefix="quorvix-paths-") as root:
            case(Scratch(binary, snapshot, os.path.realpath(root)))


if __name__ == "__main__":
    main()
