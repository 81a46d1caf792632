#!/usr/bin/env python3
"""Runs `quorvix report` on a checkout whose links or configuration choose where an output goes.

Usage: tree_output_paths_e2e.py QUORVIX PROJECT_FIXTURE SNAPSHOT

Each case lays out a scratch directory: work/tree is a copy of the project that is analysed,
outside/ lies beside work/. Where work/ holds a `.git` that git takes as a repository, work/ is
the checkout that holds the tree; else the tree is its own checkout, and the working directory
that holds it is held too. Where pr/ holds a `.git`, it is a pull request's checkout that the run
starts in, or that holds the analysed path or a configuration named with --config. An output path,
whoever chose it, is never written through a link that lies inside the tree or any checkout and
leads out of it or into a `.git` in it, nor past such a link by a `..` that leaves it, nor to a
FIFO there; a path a configuration in a checkout (a quorvix.toml or Cargo.toml, found or named)
chose must lead into that checkout; an analysed path through a checkout's link out of it is not
analysed, nor a snapshot or a baseline. A working directory without a `.git` that holds the
snapshot given as input is held as one that holds the tree is, and so is its directory that holds
either (a download beside another). `/` and the caller's home (HOME, where a case sets it) are
never held as such; of a repository rooted at either, what git tracks is held, and the rest is
judged as though the repository were not there; where git cannot read it, all of it is held.
Links of the caller's outside these, links that stay inside them, the caller's own `..`, a FIFO of
the caller's outside them, and a snapshot input outside them are written through as before. A
refusal names where a link leads as a place that works from anywhere. A refused run changes
nothing anywhere: no file, no directory, no temporary file.
"""
import json
import os
import shutil
import subprocess
import stat
import sys
import tempfile
import threading


TREE = "the analysed tree {R}/work/tree"
CHECKOUT = "the checkout {R}/work of the analysed tree"
PR = "the checkout {R}/pr of the working directory"


# What a refusal of a path on the command line tells its caller to do instead.
MINE = " — name where the link leads instead, or write elsewhere"


def link_out(link, text, boundary=TREE, where="out of it"):
    """The refusal of a link, which names the place its text names from the link's own directory."""
    place = text if text.startswith("/") else "{R}/" + os.path.normpath(os.path.join(os.path.dirname(link), text))
    return f"the link {{R}}/{link} in {boundary} leads {where}, to {place}"


def from_tree_config(config, boundary=TREE, where="outside"):
    return f"`output.json.path` in {{R}}/{config} leads {where} {boundary} — pass --output.json.path to write there"




def repository(git):
    """What git needs to take `git` as a repository, and a configuration that must stay as it is."""
    return {f"{git}/HEAD": ("file", "ref: refs/heads/main\n"), f"{git}/config": ("file", "[core]\n"),
            f"{git}/objects": ("dir",), f"{git}/refs": ("dir",)}


# Makes work/ a checkout.
GIT = repository("work/.git")
# Makes work/ a real repository whose commit holds what the layout put there before it; what comes
# after is untracked, as what a CI job or the caller adds after the checkout is.
COMMITTED = {"work": ("commit",)}
# A pull request's checkout beside the analysed tree, where the run starts.
PR_GIT = repository("pr/.git")
# Without a .git, the working directory that holds the tree is held.
WORKING = "the working directory {R}/work that holds the analysed tree"
# ... and, run from above, its directory that holds the tree.
DOWNLOAD = "the directory {R}/work of the working directory that holds the analysed tree"


def toml(path):
    return f'[output.json]\npath = "{path}"\n'


CARGO_WITH_PATH = '[package]\nname = "t"\nversion = "0.1.0"\n\n[package.metadata.quorvix.output.json]\npath = "{}"\n'

# (name, layout, working directory, arguments, expected[, home]). Layout, in order: path ->
# ("file", text), ("link", target), ("dir",), ("fifo",), ("snapshot",) (a copy of the snapshot) or
# ("commit"[, path...]) (a repository at the path whose one commit holds the paths named, else
# everything in it), relative to the scratch directory. Expected: ("refused",
# destination shown, message), ("failed", the run's error before anything is written),
# ("written", the one file that changes) or ("piped", a FIFO that a reader the test starts gets
# the snapshot through). Home: the directory HOME names for the run, relative to the scratch directory.
CASES = [
    ("an existing link out of the tree",
     {"outside/victim": ("file", "keep"), "work/tree/quorvix.json": ("link", "../../outside/victim")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/quorvix.json", "../../outside/victim") + MINE)),
    ("a dangling link out of the tree",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("a directory link out of the tree",
     {"outside/victim": ("file", "keep"), "work/tree/reports": ("link", "../../outside")},
     "work/tree", ["report", ".", "--output.json.path", "reports/victim"],
     ("refused", "reports/victim", link_out("work/tree/reports", "../../outside"))),
    ("a link of the tree onto another that leads out",
     {"work/tree/quorvix.json": ("link", "latest.json"), "work/tree/latest.json": ("link", "../../outside/other.json")},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/latest.json", "../../outside/other.json"))),
    ("`..` from a subdirectory back onto a link out",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work/tree/src", ["report", "..", "--output.json.path", "../quorvix.json"],
     ("refused", "../quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("the tree named from the directory above",
     {"work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work", ["report", "tree", "--output.json.path", "tree/quorvix.json"],
     ("refused", "tree/quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("the tree named through a link of the caller's",
     {"work/checkout": ("link", "tree"), "work/tree/quorvix.json": ("link", "../../outside/new.json")},
     "work", ["report", "checkout", "--output.json.path", "checkout/quorvix.json"],
     ("refused", "checkout/quorvix.json", link_out("work/tree/quorvix.json", "../../outside/new.json"))),
    ("a link of the tree that stays inside it",
     {"work/tree/kept/old.json": ("file", "old"), "work/tree/latest.json": ("link", "kept/old.json")},
     "work/tree", ["report", ".", "--output.json.path", "latest.json"],
     ("written", "work/tree/kept/old.json")),
    ("a link of the caller's outside the tree and the working directory",
     {"outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work/tree", ["report", ".", "--output.json.path", "../mine.json"],
     ("written", "outside/victim")),
    ("a link out of the working directory that holds the tree, without a .git",
     {"outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("refused", "mine.json", link_out("work/mine.json", "../outside/victim", WORKING))),
    ("a FIFO in the working directory that holds the tree, without a .git",
     {"work/out.fifo": ("fifo",)},
     "work", ["report", "tree", "--output.json.path", "out.fifo"],
     ("refused", "out.fifo", f"the path names a FIFO in {WORKING}, not a regular file")),
    ("a snapshot input in a working directory without a .git",
     {"outside/victim": ("file", "keep"), "work/tree/quorvix.json": ("link", "../../outside/victim")},
     "work/tree", ["report", "snapshot.json", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/tree/quorvix.json", "../../outside/victim",
                                          "the working directory {R}/work/tree that holds the snapshot"))),
    ("a snapshot input that the working directory does not hold",
     {"work/precious.txt": ("file", "keep"), "outside/mine.json": ("link", "../work/precious.txt")},
     "outside", ["report", "../work/tree/snapshot.json", "--output.json.path", "mine.json"],
     ("written", "work/precious.txt")),
    ("a link of one download into another beside it, run from above both",
     {"outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim")},
     ".", ["report", "work/tree", "--output.json.path", "work/q.json"],
     ("refused", "work/q.json", link_out("work/q.json", "../outside/victim", DOWNLOAD))),
    # The caller's home and / are no pull request's checkout as such. A repository rooted there (a
    # CI job that sets HOME to its workspace, a home kept in git for its dotfiles) holds what git
    # tracks, wherever what the run reads lies; the rest is judged as though it were not there.
    ("a link of the caller's in a home without a .git that holds the tree",
     {"outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("written", "outside/victim"), "work"),
    ("a link of the caller's in a home kept in git, the tree with a .git of its own",
     {**GIT, **repository("work/tree/.git"), "outside/victim": ("file", "keep"),
      "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("written", "outside/victim"), "work"),
    ("the analysed path through a link of a home kept in git, the tree with a .git of its own",
     {**repository("home/.git"), **repository("work/tree/.git"), "home/src": ("link", "../work")},
     "home/src/tree", ["report", "{R}/home/src/tree", "--output.json.path", "{R}/outside/x.json"],
     ("written", "outside/x.json"), "home"),
    ("the analysed path through a link of a home kept in git, the tree without a .git",
     {**repository("home/.git"), "home/src": ("link", "../work")},
     "home/src/tree", ["report", "{R}/home/src/tree", "--output.json.path", "{R}/outside/x.json"],
     ("written", "outside/x.json"), "home"),
    ("a committed link out of a checkout that is the home",
     {"outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim"), **COMMITTED},
     "work", ["report", "tree", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", CHECKOUT)), "work"),
    ("a committed link out of a checkout that is the home, named by a link in it to its root",
     {"work/.home": ("link", "."), "outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim"),
      **COMMITTED},
     "work", ["report", "tree", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", CHECKOUT)), "work/.home"),
    ("a committed link out of a checkout that is the home, the snapshot input kept outside it",
     {"outside/kept.json": ("snapshot",), "outside/victim": ("file", "keep"),
      "work/q.json": ("link", "../outside/victim"), **COMMITTED},
     "work", ["report", "{R}/outside/kept.json", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", "the checkout {R}/work of the working directory")),
     "work"),
    ("the job's own link, made after the checkout that is the home",
     {**COMMITTED, "outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("written", "outside/victim"), "work"),
    ("a link in a checkout that is the home whose index git cannot read",
     {**GIT, "work/.git/index": ("file", "not an index"), "outside/kept.json": ("snapshot",),
      "outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim")},
     "work", ["report", "{R}/outside/kept.json", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", "the checkout {R}/work of the working directory")),
     "work"),
    ("a snapshot input in a checkout that is the home",
     {"outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim"), **COMMITTED},
     "work", ["report", "tree/snapshot.json", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", "the checkout {R}/work of the working directory")),
     "work"),
    ("a configuration named in a checkout that is the home, committed as a link out of it",
     {"outside/env": ("file", "SECRET=1\n"), "work/quorvix.toml": ("link", "../outside/env"), **COMMITTED},
     "work", ["report", "tree", "--config", "quorvix.toml"],
     ("failed", "configuration error: reading quorvix.toml: leads outside the checkout {R}/work that holds it; "
                "name the file it leads to with --config"), "work"),
    ("the member's quorvix.toml naming the checkout's reports/, in a checkout that is the home",
     {"work/tree/quorvix.toml": ("file", toml("reports/api.json")), **COMMITTED},
     "work", ["report", "tree", "--output.json"],
     ("written", "work/reports/api.json"), "work"),
    ("a download's quorvix.toml naming a file of a home kept in git",
     {"work/.bashrc": ("file", "keep"), "work": ("commit", ".bashrc"),
      "work/tree/quorvix.toml": ("file", toml(".bashrc"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", ".bashrc", from_tree_config("work/tree/quorvix.toml")), "work"),
    ("a download's link into the rest of a home kept in git, a snapshot input in it",
     {"work/.bashrc": ("file", "keep"), "work": ("commit", ".bashrc"), "work/tree/rc.json": ("link", "../.bashrc")},
     "work/tree", ["report", "snapshot.json", "--output.json.path", "rc.json"],
     ("refused", "rc.json", link_out("work/tree/rc.json", "../.bashrc",
                                     "the working directory {R}/work/tree that holds the snapshot")), "work"),
    ("a download's quorvix.toml naming a file of a home whose index git cannot read",
     {**GIT, "work/.git/index": ("file", "not an index"), "work/.bashrc": ("file", "keep"),
      "work/tree/quorvix.toml": ("file", toml(".bashrc"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", ".bashrc", from_tree_config("work/tree/quorvix.toml")), "work"),
    ("a FIFO of the caller's, run from /",
     {"outside/pipe": ("fifo",)},
     "/", ["report", "{R}/work/tree", "--output.json.path", "{R}/outside/pipe"],
     ("piped", "outside/pipe")),
    ("the tree's quorvix.toml naming a file beside the tree",
     {"work/precious.txt": ("file", "precious"), "work/tree/quorvix.toml": ("file", toml("precious.txt"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", "precious.txt", from_tree_config("work/tree/quorvix.toml"))),
    ("the tree's Cargo.toml naming a file beside the tree",
     {"work/precious.txt": ("file", "precious"), "work/tree/Cargo.toml": ("file", CARGO_WITH_PATH.format("precious.txt"))},
     "work", ["report", "tree", "--plugin", "javascript", "--output.json"],
     ("refused", "precious.txt",
      from_tree_config("work/tree/Cargo.toml#metadata.quorvix"))),
    ("the tree's quorvix.toml naming a file in the tree, from above",
     {"work/tree/quorvix.toml": ("file", toml("tree/out/report.json"))},
     "work", ["report", "tree", "--output.json"],
     ("written", "work/tree/out/report.json")),
    ("the tree's quorvix.toml naming a file in the tree, from inside",
     {"work/tree/quorvix.toml": ("file", toml("out/report.json"))},
     "work/tree", ["report", ".", "--output.json"],
     ("written", "work/tree/out/report.json")),
    ("the tree's quorvix.toml named with --config is still the tree's",
     {"work/precious.txt": ("file", "precious"), "work/tree/quorvix.toml": ("file", toml("precious.txt"))},
     "work", ["report", "tree", "--config", "tree/quorvix.toml", "--output.json"],
     ("refused", "precious.txt",
      "`output.json.path` in tree/quorvix.toml leads outside the analysed tree {R}/work/tree — pass --output.json.path to write there")),
    ("a quorvix.toml of the caller's named with --config",
     {"work/precious.txt": ("file", "precious"), "work/mine.toml": ("file", toml("precious.txt"))},
     "work", ["report", "tree", "--config", "mine.toml", "--output.json"],
     ("written", "work/precious.txt")),
    ("the caller's quorvix.toml through a link of the tree out of it",
     {"work/quorvix.toml": ("file", toml("tree/reports/report.json")), "work/elsewhere/keep": ("file", "keep"),
      "work/tree/reports": ("link", "../elsewhere")},
     "work", ["report", "tree", "--output.json"],
     ("refused", "tree/reports/report.json",
      link_out("work/tree/reports", "../elsewhere") + " — name where the link leads with --output.json.path instead")),
    ("an existing link in the checkout, outside the tree, leading out",
     {**GIT, "outside/victim": ("file", "keep"), "work/quorvix.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/quorvix.json", "../outside/victim", CHECKOUT))),
    ("a dangling link in the checkout leading out",
     {**GIT, "work/quorvix.json": ("link", "../outside/new.json")},
     "work", ["report", "tree", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", link_out("work/quorvix.json", "../outside/new.json", CHECKOUT))),
    ("a directory link in the checkout leading out",
     {**GIT, "outside/victim": ("file", "keep"), "work/reports": ("link", "../outside")},
     "work", ["report", "tree", "--output.json.path", "reports/victim"],
     ("refused", "reports/victim", link_out("work/reports", "../outside", CHECKOUT))),
    ("a directory link in the checkout leading into its .git",
     {**GIT, "work/reports": ("link", ".git")},
     "work", ["report", "tree", "--output.json.path", "reports/config"],
     ("refused", "reports/config", link_out("work/reports", ".git", CHECKOUT, "into its `.git`"))),
    ("the member's quorvix.toml naming the checkout's reports/, from the checkout's root",
     {**GIT, "work/tree/quorvix.toml": ("file", toml("reports/api.json"))},
     "work", ["report", "tree", "--output.json"],
     ("written", "work/reports/api.json")),
    ("the member's quorvix.toml naming a file in the checkout's .git",
     {**GIT, "work/tree/quorvix.toml": ("file", toml(".git/config"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", ".git/config", from_tree_config("work/tree/quorvix.toml", CHECKOUT, "into the `.git` of"))),
    ("the member's quorvix.toml naming a file outside the checkout",
     {**GIT, "outside/victim": ("file", "keep"), "work/tree/quorvix.toml": ("file", toml("../outside/victim"))},
     "work", ["report", "tree", "--output.json"],
     ("refused", "../outside/victim", from_tree_config("work/tree/quorvix.toml", CHECKOUT))),
    ("a link of the caller's outside the checkout",
     {**GIT, "mine": ("link", "outside")},
     ".", ["report", "work/tree", "--output.json.path", "mine/x.json"],
     ("written", "outside/x.json")),
    ("a link in the checkout that stays inside it",
     {**GIT, "work/build/keep": ("file", "keep"), "work/out": ("link", "build")},
     "work", ["report", "tree", "--output.json.path", "out/y.json"],
     ("written", "work/build/y.json")),
    ("a FIFO in the tree at the command line's path",
     {"work/tree/quorvix.json": ("fifo",)},
     "work/tree", ["report", ".", "--output.json.path", "quorvix.json"],
     ("refused", "quorvix.json", f"the path names a FIFO in {TREE}, not a regular file — write elsewhere")),
    ("a FIFO in the working directory's checkout, with a snapshot input",
     {**PR_GIT, "pr/f.json": ("fifo",)},
     "pr", ["report", "../work/tree/snapshot.json", "--output.json.path", "f.json"],
     ("refused", "f.json", f"the path names a FIFO in {PR}, not a regular file")),
    ("a link out of the working directory's checkout, with a snapshot input",
     {**PR_GIT, "outside/victim": ("file", "keep"), "pr/q.json": ("link", "../outside/victim")},
     "pr", ["report", "../work/tree/snapshot.json", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("pr/q.json", "../outside/victim", PR))),
    ("a link out of the working directory's checkout, analysing a tree beside it",
     {**PR_GIT, "outside/victim": ("file", "keep"), "pr/base.json": ("link", "../outside/victim")},
     "pr", ["report", "../work/tree", "--output.json.path", "base.json"],
     ("refused", "base.json", link_out("pr/base.json", "../outside/victim", PR))),
    ("a link of the working directory's checkout that stays inside it",
     {**PR_GIT, "pr/build/keep": ("file", "keep"), "pr/out": ("link", "build")},
     "pr", ["report", "../work/tree", "--output.json.path", "out/base.json"],
     ("written", "pr/build/base.json")),
    ("a link in the checkout to a submodule's .git file",
     {**GIT, "work/vendor/lib/.git": ("file", "gitdir: ../../.git/modules/lib\n"),
      "work/q.json": ("link", "vendor/lib/.git")},
     "work", ["report", "tree", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "vendor/lib/.git", CHECKOUT, "into its `.git`"))),
    ("the tree is a submodule: a link of the superproject's checkout out of it",
     {**GIT, **repository("work/.git/modules/tree"), "work/tree/.git": ("file", "gitdir: ../.git/modules/tree\n"),
      "outside/victim": ("file", "keep"),
      "work/q.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/q.json", "../outside/victim", CHECKOUT))),
    ("a link in the tree into a nested repository's .git",
     {"work/tree/nested/.git/config": ("file", "[core]\n"), "work/tree/q.json": ("link", "nested/.git/config")},
     "work/tree", ["report", ".", "--output.json.path", "q.json"],
     ("refused", "q.json", link_out("work/tree/q.json", "nested/.git/config", TREE, "into its `.git`"))),
    ("`..` after a link of the checkout that leads to its root",
     {**GIT, "work/out": ("link", ".")},
     "work", ["report", "tree", "--output.json.path", "out/../q.json"],
     ("refused", "out/../q.json", f"the link {{R}}/work/out in {CHECKOUT} and a `..` after it lead out of it")),
    ("the caller's own `..` from the checkout's root",
     {**GIT},
     "work", ["report", "tree", "--output.json.path", "../q.json"],
     ("written", "q.json")),
    ("a FIFO of the caller's outside the checkout",
     {**GIT, "outside/pipe": ("fifo",)},
     "work", ["report", "tree", "--output.json.path", "../outside/pipe"],
     ("piped", "outside/pipe")),
    # What git would not take as a repository marks no checkout: the one above stays held.
    *((f"a .git in the tree that is {shape}, from above the checkout",
       {**GIT, **git, "outside/victim": ("file", "keep"), "work/q.json": ("link", "../outside/victim")},
       ".", ["report", "work/tree", "--output.json.path", "work/q.json"],
       ("refused", "work/q.json", link_out("work/q.json", "../outside/victim", CHECKOUT)))
      for shape, git in [("an empty directory", {"work/tree/.git": ("dir",)}),
                         ("a link to /", {"work/tree/.git": ("link", "/")}),
                         ("a file naming a missing directory", {"work/tree/.git": ("file", "gitdir: /nonexistent\n")})]),
    ("a .git that came with the tree, in a working directory without one",
     {**repository("work/tree/.git"), "outside/victim": ("file", "keep"), "work/mine.json": ("link", "../outside/victim")},
     "work", ["report", "tree", "--output.json.path", "mine.json"],
     ("refused", "mine.json", link_out("work/mine.json", "../outside/victim", WORKING))),
    ("a configuration named with `..` out of the tree, linked to the environment",
     {"work/quorvix.toml": ("link", "/proc/self/environ")},
     "work/tree", ["report", ".", "--config", "../quorvix.toml"],
     ("failed", "configuration error: reading ../quorvix.toml: leads outside the checkout {R}/work/tree that holds "
                "it; name the file it leads to with --config")),
    ("a configuration in the checkout named by an absolute path through a link of the caller's",
     {**GIT, "linked": ("link", "work"), "work/ci/quorvix.toml": ("file", toml("reports/x.json"))},
     "work", ["report", "tree", "--config", "{R}/linked/ci/quorvix.toml", "--output.json"],
     ("written", "work/reports/x.json")),
    ("a link of the tree out of it into the checkout that holds it",
     {**GIT, "work/precious.txt": ("file", "precious"), "work/tree/report.json": ("link", "../precious.txt")},
     "work", ["report", "tree", "--output.json.path", "tree/report.json"],
     ("refused", "tree/report.json", link_out("work/tree/report.json", "../precious.txt"))),
    ("the analysed path through a link of a checkout that leads out of it",
     {**PR_GIT, "pr/api": ("link", "../work/tree"), "outside/victim": ("file", "keep"),
      "pr/q.json": ("link", "../outside/victim")},
     ".", ["report", "pr/api", "--output.json.path", "pr/q.json"],
     ("failed", "input pr/api goes through a link out of a checkout; name the directory it leads to instead: "
                "the link {R}/pr/api in the checkout {R}/pr leads out of it, to {R}/work/tree")),
    ("a snapshot input through a link of the working directory's checkout out of it",
     {**PR_GIT, "outside/other.json": ("snapshot",), "pr/snap.json": ("link", "../outside/other.json")},
     "pr", ["report", "snap.json", "--output.json.path", "x.json"],
     ("failed", "snapshot snap.json goes through a link out of a checkout; name the file it leads to instead: "
                "the link {R}/pr/snap.json in the checkout {R}/pr of the working directory leads out of it, to "
                "{R}/outside/other.json")),
    ("a baseline through a link of the working directory's checkout out of it",
     {**PR_GIT, "outside/other.json": ("snapshot",), "pr/base.json": ("link", "../outside/other.json")},
     "pr", ["check", "../work/tree", "--baseline", "base.json"],
     ("failed", "baseline base.json goes through a link out of a checkout; name the file it leads to instead: "
                "the link {R}/pr/base.json in the checkout {R}/pr of the working directory leads out of it, to "
                "{R}/outside/other.json")),
    ("a configuration named in another checkout, choosing a path outside it",
     {**PR_GIT, "work/precious.txt": ("file", "precious"), "pr/quorvix.toml": ("file", toml("work/precious.txt"))},
     ".", ["report", "work/tree", "--config", "pr/quorvix.toml", "--output.json"],
     ("refused", "work/precious.txt",
      "`output.json.path` in pr/quorvix.toml leads outside the checkout {R}/pr of the configuration file — "
      "pass --output.json.path to write there")),
    ("a configuration named in another checkout, linked out of it",
     {**PR_GIT, "outside/env": ("file", "SECRET=1\n"), "pr/quorvix.toml": ("link", "../outside/env")},
     ".", ["report", "work/tree", "--config", "pr/quorvix.toml"],
     ("failed", "configuration error: reading pr/quorvix.toml: leads outside the checkout {R}/pr that holds it; "
                "name the file it leads to with --config")),
]

# Where rustup and cargo keep their state, which a run with another HOME must still find (quorvix
# asks rustc for its sysroot), and not write into the case's home.
TOOL_HOMES = {name: os.environ.get(name) or os.path.expanduser(default)
              for name, default in [("RUSTUP_HOME", "~/.rustup"), ("CARGO_HOME", "~/.cargo")]}

# A refused run must end at once, not wait for a reader of a FIFO.
TIMEOUT_SECONDS = 60


def state(root):
    """Every entry below the root: a link's target, a file's bytes, or a directory."""
    entries = {}
    for directory, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[relative] = ("link", os.readlink(path))
            elif stat.S_ISFIFO(os.stat(path).st_mode):
                entries[relative] = ("fifo",)
            elif os.path.isdir(path):
                entries[relative] = ("dir",)
            else:
                with open(path, "rb") as f:
                    entries[relative] = ("file", f.read())
    return entries


def lay_out(root, project, snapshot, layout):
    shutil.copytree(project, os.path.join(root, "work", "tree"))
    shutil.copy(snapshot, os.path.join(root, "work", "tree", "snapshot.json"))
    os.makedirs(os.path.join(root, "outside"))
    for relative, (kind, *value) in layout.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "commit":
            commit(path, value or ["-A"])
        elif kind == "snapshot":
            shutil.copy(snapshot, path)
        elif kind == "link":
            os.symlink(value[0], path)
        elif kind == "dir":
            os.makedirs(path)
        elif kind == "fifo":
            os.mkfifo(path)
        else:
            with open(path, "w") as f:
                f.write(value[0])


def commit(directory, paths):
    env = {**os.environ, "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1", "GIT_AUTHOR_NAME": "a",
           "GIT_AUTHOR_EMAIL": "a@b", "GIT_COMMITTER_NAME": "a", "GIT_COMMITTER_EMAIL": "a@b"}
    for args in (["init", "-q"], ["add", "-f", *paths], ["commit", "-qm", "pull request"]):
        subprocess.run(["git", "-C", directory, *args], env=env, check=True, capture_output=True)


class FifoReader:
    """Reads a FIFO to its end in a thread, from the moment a writer opens it."""

    def __init__(self, path):
        self.path, self.text = path, b""
        self.thread = threading.Thread(target=self.read)
        self.thread.start()

    def read(self):
        with open(self.path, "rb") as f:
            self.text = f.read()

    def finish(self):
        # A run that never opened the FIFO leaves the reader waiting in open(): a writer of our own
        # releases it. Where the reader is gone already, there is none to release.
        try:
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
        self.thread.join()
        return self.text.decode()


def run_case(binary, project, snapshot, case):
    name, layout, cwd, args, expected, *home = case
    with tempfile.TemporaryDirectory(prefix="quorvix-tree-paths-") as scratch:
        root = os.path.realpath(scratch)
        lay_out(root, project, snapshot, layout)
        before = state(root)
        reader = FifoReader(os.path.join(root, expected[1])) if expected[0] == "piped" else None
        env = {**os.environ, **TOOL_HOMES, "HOME": os.path.join(root, home[0])} if home else None
        try:
            result = subprocess.run([binary, *(argument.format(R=root) for argument in args)],
                                    cwd=os.path.join(root, cwd), stdin=subprocess.DEVNULL, env=env,
                                    capture_output=True, timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return f"{name}: still running after {TIMEOUT_SECONDS}s"
        finally:
            piped = reader.finish() if reader else None
        stderr = result.stderr.decode()
        after = state(root)
        changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        if expected[0] == "failed":
            line = f"error: {expected[1].format(R=root)}"
            if result.returncode != 1 or line not in stderr or changed:
                return f"{name}: expected status 1, nothing changed, and\n  {line}\ngot status {result.returncode}:\n{stderr}"
        elif expected[0] == "refused":
            line = f"error: writing json to {expected[1]}: {expected[2].format(R=root)}"
            if result.returncode != 1 or line not in stderr:
                return f"{name}: expected status 1 and\n  {line}\ngot status {result.returncode}:\n{stderr}"
            if changed:
                return f"{name}: refused, yet changed {changed}"
        elif expected[0] == "piped":
            if result.returncode != 0 or '"graphs"' not in piped:
                return f"{name}: expected the snapshot through {expected[1]}, got status {result.returncode}:\n{stderr}"
            if changed:
                return f"{name}: written through the FIFO, yet changed {changed}"
        else:
            target = os.path.join(root, expected[1])
            if result.returncode != 0:
                return f"{name}: expected {expected[1]} written, got status {result.returncode}:\n{stderr}"
            # The directories made on the way to it change too.
            changed = [path for path in changed if not expected[1].startswith(path + "/")]
            if changed != [expected[1]]:
                return f"{name}: expected only {expected[1]} to change, changed {changed}"
            with open(target) as f:
                if "graphs" not in json.load(f):
                    return f"{name}: {expected[1]} holds no snapshot"
    return None


def main():
    binary, project, snapshot = (os.path.abspath(argument) for argument in sys.argv[1:4])
    failures = [failure for case in CASES if (failure := run_case(binary, project, snapshot, case))]
    for case in CASES:
        print(f"{case[0]}: {'FAILED' if any(f.startswith(case[0] + ':') for f in failures) else 'ok'}")
    if failures:
        sys.exit("\n\n".join(failures))


if __name__ == "__main__":
    main()
