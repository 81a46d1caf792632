#!/usr/bin/env python3
"""Runs quorvix on Rust trees whose manifests reach files outside the tree, as cargo reads them.

Usage: cargo_files_e2e.py QUORVIX

Layouts that users keep (a member crate of a larger workspace, sibling repositories, absolute,
development, target and patch paths, a workspace root above the tree, an excluded crate) must
analyse, with each package outside the tree as an external node that an edge points at. Trees that
would make cargo open what it must not (the environment behind a link, a lock file elsewhere, a
manifest the guard cannot read, a runaway member pattern, a tool home inside the tree) must be
refused. Either way no secret of the environment is printed and no file appears, changes or
disappears anywhere in the scratch directory, the checkout above the tree included.
"""
import errno
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SECRET = "planted-secret-42"
TIMEOUT_SECONDS = 120


def crate(directory, name, tail="", source="pub fn f() {}\n", version="0.1.0"):
    os.makedirs(os.path.join(directory, "src"), exist_ok=True)
    with open(os.path.join(directory, "Cargo.toml"), "w") as manifest:
        manifest.write(f'[package]\nname = "{name}"\nversion = "{version}"\nedition = "2021"\n{tail}')
    with open(os.path.join(directory, "src", "lib.rs"), "w") as lib:
        lib.write(source)


def repository(directory):
    """Makes the directory a checkout: what git needs to take its .git as a repository."""
    write(f"{directory}/.git/HEAD", "ref: refs/heads/main\n")
    for part in ("objects", "refs"):
        os.makedirs(f"{directory}/.git/{part}")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def state(scratch):
    """Every path under the scratch directory with what it holds or where it links."""
    found = {}
    for directory, subdirectories, files in os.walk(scratch):
        for name in subdirectories + files:
            path = os.path.join(directory, name)
            if os.path.islink(path):
                found[path] = "-> " + os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as file:
                    found[path] = file.read()
            else:
                found[path] = "dir"
    return found


# Layouts: each makes the tree under `s` and returns (analysed directory, external names).

def member_with_sibling(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/a", "a")
    crate(f"{s}/co/crates/b", "b", '[dependencies]\na = { path = "../a" }\n', "pub fn g() { a::f(); }\n")
    return f"{s}/co/crates/b", {"a"}


def plain_member(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/m", "m")
    return f"{s}/co/crates/m", set()


def sibling_repository(s):
    crate(f"{s}/lib", "lib")
    crate(f"{s}/app", "app", '[dependencies]\nlib = { path = "../lib" }\n', "pub fn g() { lib::f(); }\n")
    return f"{s}/app", {"lib"}


def absolute_path(s):
    crate(f"{s}/lib", "lib")
    crate(f"{s}/app", "app", f'[dependencies]\nlib = {{ path = "{s}/lib" }}\n', "pub fn g() { lib::f(); }\n")
    return f"{s}/app", {"lib"}


def development_and_target(s):
    crate(f"{s}/devlib", "devlib")
    crate(f"{s}/unixlib", "unixlib")
    crate(f"{s}/app", "app",
          '[dev-dependencies]\ndevlib = { path = "../devlib" }\n'
          "[target.'cfg(unix)'.dependencies]\nunixlib = { path = \"../unixlib\" }\n",
          "pub fn g() { devlib::f(); unixlib::f(); }\n")
    return f"{s}/app", {"devlib", "unixlib"}


def workspace_pointer(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/app", "lib"]\n')
    crate(f"{s}/co/lib", "lib")
    crate(f"{s}/co/crates/app", "app", 'workspace = "../.."\n[dependencies]\nlib = { path = "../../lib" }\n',
          "pub fn g() { lib::f(); }\n")
    return f"{s}/co/crates/app", {"lib"}


def patch_from_fork(s):
    crate(f"{s}/fork/x", "x")
    crate(f"{s}/app", "app", '[dependencies]\nx = "0.1"\n[patch.crates-io]\nx = { path = "../fork/x" }\n',
          "pub fn g() { x::f(); }\n")
    return f"{s}/app", {"x"}


def excluded_crate(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\nexclude = ["crates/tool"]\n')
    crate(f"{s}/co/crates/a", "a")
    crate(f"{s}/co/crates/tool", "tool", '[dependencies]\na = { path = "../a" }\n', "pub fn g() { a::f(); }\n")
    return f"{s}/co/crates/tool", {"a"}


def relative_cargo_home(s):
    crate(f"{s}/app", "app")
    # The same relative path from the tree would name a directory of the tree.
    os.makedirs(f"{s}/app/{relative_cargo_home_path()}")
    return f"{s}/app", set()


def relative_cargo_home_path():
    cargo_home = os.environ.get("CARGO_HOME") or os.path.join(os.path.expanduser("~"), ".cargo")
    return os.path.relpath(os.path.realpath(cargo_home), "/")


def toml11_members(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/z", "z")
    crate(f"{s}/co/crates/a", "a", '[dependencies]\nz = {\n  path = "../z", # a sibling\n}\n')
    crate(f"{s}/co/crates/b", "b", '[dependencies]\na = {\n  path = "../a",\n}\n', "pub fn g() { a::f(); }\n")
    crate(f"{s}/co/crates/c", "c",
          '[package.metadata]\nescapes = "\\e\\x41"\nbuilt = 07:32\nowner = {\n  team = "x",\n}\n')
    return f"{s}/co/crates/b", {"a"}


def dangling_manifest_link_above(s):
    os.makedirs(f"{s}/co")
    os.symlink("nowhere", f"{s}/co/Cargo.toml")
    crate(f"{s}/co/t", "t")
    return f"{s}/co/t", set()


def target_directory_linked_inside(s):
    crate(f"{s}/t", "t")
    write(f"{s}/t/docs/examples/demo.rs", "fn main() {}\n")
    os.symlink("docs/examples", f"{s}/t/examples")
    return f"{s}/t", set()


def member_target_directory_linked_into_workspace(directory):
    """The member's `directory` is a link to a shared directory of the workspace, outside the member."""
    def layout(s):
        write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
        crate(f"{s}/co/crates/a", "a")
        write(f"{s}/co/shared/demo.rs", "fn main() {}\n")
        link = f"{s}/co/crates/a/{directory}"
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(os.path.relpath(f"{s}/co/shared", os.path.dirname(link)), link)
        return f"{s}/co/crates/a", set()

    layout.__name__ = f"member_{directory.replace('/', '_')}_linked_into_workspace"
    return layout


def path_dependency_through_a_link_into_the_workspace(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\nexclude = ["third_party"]\n')
    crate(f"{s}/co/third_party/x", "x")
    crate(f"{s}/co/crates/a", "a", '[dependencies]\nx = { path = "deps/x" }\n', "pub fn g() { x::f(); }\n")
    os.symlink("../../third_party", f"{s}/co/crates/a/deps")
    return f"{s}/co/crates/a", {"x"}


def path_dependency_through_a_link_into_the_checkout(s):
    repository(f"{s}/co")
    crate(f"{s}/co/vendor/x", "x")
    crate(f"{s}/co/app", "app", '[dependencies]\nx = { path = "deps/x" }\n', "pub fn g() { x::f(); }\n")
    os.symlink("../vendor", f"{s}/co/app/deps")
    return f"{s}/co/app", {"x"}


LAYOUTS = [member_with_sibling, plain_member, sibling_repository, absolute_path, development_and_target, workspace_pointer,
           patch_from_fork, excluded_crate,
           toml11_members, dangling_manifest_link_above, target_directory_linked_inside,
           path_dependency_through_a_link_into_the_workspace, path_dependency_through_a_link_into_the_checkout]
LAYOUTS += [member_target_directory_linked_into_workspace(directory)
            for directory in ("tests", "benches", "examples", "src/bin")]


# Routes: each makes the tree under `s` and returns (analysed directory, working directory, extra
# environment, the refusal expected on standard error).

def package_workspace_lock(s):
    crate(f"{s}/t", "t", 'workspace = "ws"\n')
    write(f"{s}/t/ws/Cargo.toml", '[workspace]\nmembers = [".."]\n')
    os.symlink(f"{s}/outside-created", f"{s}/t/ws/Cargo.lock")
    return f"{s}/t", s, {}, f"{s}/t/ws/Cargo.lock leads out of the analysed tree {s}/t through a link"


def package_workspace_lock_to_environment(s):
    crate(f"{s}/t", "t", 'workspace = "ws"\n')
    write(f"{s}/t/ws/Cargo.toml", '[workspace]\nmembers = [".."]\n')
    os.symlink("/proc/self/environ", f"{s}/t/ws/Cargo.lock")
    return f"{s}/t", s, {}, f"{s}/t/ws/Cargo.lock leads into /proc"


def checkout_lock_above_the_tree(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/m", "m")
    os.symlink("/proc/self/environ", f"{s}/co/Cargo.lock")
    return "crates/m", f"{s}/co", {}, f"{s}/co/Cargo.lock leads into /proc"


def working_directory_of_quorvix(s):
    crate(f"{s}/t", "t", f'[dependencies]\nx = {{ path = "/proc/self/cwd{s}/t/x" }}\n')
    os.makedirs(f"{s}/t/x")
    os.symlink("/proc/self/environ", f"{s}/t/x/Cargo.toml")
    return f"{s}/t", s, {}, f"/proc/self/cwd{s}/t/x/Cargo.toml leads into /proc"


def parent_of_a_link(s):
    crate(f"{s}/t", "t", '[dependencies]\nx = { path = "l/../evil" }\n')
    os.makedirs(f"{s}/t/sub/deeper")
    os.makedirs(f"{s}/t/evil")
    os.symlink("sub/deeper", f"{s}/t/l")
    os.symlink("/proc/self/environ", f"{s}/t/evil/Cargo.toml")
    return f"{s}/t", s, {}, f"{s}/t/evil/Cargo.toml leads into /proc"


def manifest_the_guard_cannot_read(s):
    crate(f"{s}/t", "t", '[dependencies]\nmid = { path = "mid" }\n')
    # An inline table cannot be extended by a dotted key.
    crate(f"{s}/t/mid", "mid", '[dependencies]\nevil = { path = "../evil" }\nevil.version = "1"\n')
    os.makedirs(f"{s}/t/evil")
    os.symlink("/proc/self/environ", f"{s}/t/evil/Cargo.toml")
    return f"{s}/t", s, {}, f"{s}/t/mid/Cargo.toml cannot be read as TOML (line 7, column 1)"


def stale_lock_above_the_tree(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/m", "m")
    write(f"{s}/co/Cargo.lock", 'version = 4\n\n[[package]]\nname = "other"\nversion = "0.1.0"\n')
    return "crates/m", f"{s}/co", {}, f"{s}/co/Cargo.lock is out of date"


def relative_rustup_home_inside(s):
    crate(f"{s}/t", "t")
    write(f"{s}/t/.rustup/settings.toml", 'default_toolchain = "evil"\n')
    write(f"{s}/t/.rustup/toolchains/evil/bin/rustc", f"#!/bin/sh\ntouch {s}/t/ran\n")
    os.chmod(f"{s}/t/.rustup/toolchains/evil/bin/rustc", 0o755)
    os.makedirs(f"{s}/elsewhere")
    relative = os.path.relpath(f"{s}/t/.rustup", "/")
    return (f"{s}/t", f"{s}/elsewhere", {"RUSTUP_HOME": relative},
            f"RUSTUP_HOME (/{relative}) lies inside the analysed tree")


def project_workspace_lock(s):
    # cargo still reads `[project]`, the old name of `[package]`.
    write(f"{s}/t/Cargo.toml", '[project]\nname = "t"\nversion = "0.1.0"\nedition = "2021"\nworkspace = "ws"\n')
    write(f"{s}/t/src/lib.rs", "pub fn f() {}\n")
    write(f"{s}/t/ws/Cargo.toml", '[workspace]\nmembers = [".."]\n')
    os.symlink("/proc/self/environ", f"{s}/t/ws/Cargo.lock")
    return f"{s}/t", s, {}, f"{s}/t/ws/Cargo.lock leads into /proc"


def link_to_a_long_real_path(s):
    crate(f"{s}/t", "t", '[dependencies]\nx = { path = "dep" }\n')
    # The link is short, the real path it leads to is longer than the system lets a path be.
    parts = ["d" * 250] * 16 + ["e" * 60]
    directory = os.open(f"{s}/t", os.O_RDONLY)
    for part in parts:
        os.mkdir(part, dir_fd=directory)
        inner = os.open(part, os.O_RDONLY, dir_fd=directory)
        os.close(directory)
        directory = inner
    os.symlink("/proc/self/environ", "Cargo.toml", dir_fd=directory)
    os.close(directory)
    os.symlink("/".join(parts), f"{s}/t/dep")
    return f"{s}/t", s, {}, f"where {s}/t/dep/Cargo.toml leads cannot be looked at (File name too long"


def workspace_lock_that_is_no_toml(s):
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/m", "m")
    write(f"{s}/co/notes/secret", f"https://bot:{SECRET}@example.com\n")
    os.symlink("notes/secret", f"{s}/co/Cargo.lock")
    return "crates/m", f"{s}/co", {}, f"{s}/co/Cargo.lock cannot be read as TOML (line 1, column 6)"


def toml11_path_to_environment(s):
    crate(f"{s}/t", "t", '[dependencies]\nmid = { path = "mid" }\n')
    crate(f"{s}/t/mid", "mid", '[dependencies]\nevil = {\n  path = "../evil",\n}\n')
    os.makedirs(f"{s}/t/evil")
    os.symlink("/proc/self/environ", f"{s}/t/evil/Cargo.toml")
    return f"{s}/t", s, {}, f"{s}/t/evil/Cargo.toml leads into /proc"


def manifest_nested_too_deep(s):
    crate(f"{s}/t", "t", '[dependencies]\nmid = { path = "mid" }\n')
    crate(f"{s}/t/mid", "mid", "[package.metadata]\n" + ".".join(["a"] * 100000) + " = 1\n")
    return f"{s}/t", s, {}, f"{s}/t/mid/Cargo.toml cannot be read as TOML (line 6, column 510)"


def member_pattern_over_a_linked_manifest(s, pattern, directory):
    """`pattern` matches crates/`directory` by cargo's glob rules; the manifest there links to the environment."""
    write(f"{s}/t/Cargo.toml", f'[workspace]\nmembers = ["{pattern}"]\n')
    os.makedirs(f"{s}/t/crates/{directory}")
    os.symlink("/proc/self/environ", f"{s}/t/crates/{directory}/Cargo.toml")
    return f"{s}/t", s, {}, f"{s}/t/crates/{directory}/Cargo.toml leads into /proc"


def member_class_with_caret(s):
    return member_pattern_over_a_linked_manifest(s, "crates/[^a]", "a")


def member_pattern_with_backslash(s):
    return member_pattern_over_a_linked_manifest(s, "crates/x\\\\*", "x\\y")


def member_question_mark_over_two_bytes(s):
    return member_pattern_over_a_linked_manifest(s, "crates/?", "é")


def member_pattern_listing_through_a_link(s, key):
    """The pattern lists the parent of a link's target, where a directory bears the secret as its name."""
    crate(f"{s}/t", "t", f'[workspace]\n{key} = ["l/../[!l]*"]\n')
    os.makedirs(f"{s}/outside/sub")
    os.makedirs(f"{s}/outside/{SECRET}")
    os.symlink(f"{s}/outside/sub", f"{s}/t/l")
    return (f"{s}/t", s, {}, f'the workspace member pattern "l/../[!l]*" of {s}/t/Cargo.toml lists {s}/t/l/.., '
            f"where a link inside the workspace's directory {s}/t leads out of it")


def member_names_through_a_link(s):
    return member_pattern_listing_through_a_link(s, "members")


def default_member_names_through_a_link(s):
    return member_pattern_listing_through_a_link(s, "default-members")


def member_walk_through_a_link_into_sys(s):
    crate(f"{s}/t", "t", '[workspace]\nmembers = ["l/../s[y]s/**"]\n')
    os.symlink("/usr", f"{s}/t/l")
    return f"{s}/t", s, {}, f'the workspace member pattern "l/../s[y]s/**" of {s}/t/Cargo.toml lists {s}/t/l/..'


def member_pattern_with_many_any_depths(s):
    pattern = "**/d/**/d/**/d/**/d/**/d/**/d/**/d/**/zz"
    crate(f"{s}/t", "t", f'[workspace]\nmembers = ["{pattern}"]\n')
    os.makedirs(f"{s}/t/" + "/".join(["d"] * 30))
    return f"{s}/t", s, {}, f'the workspace member pattern "{pattern}" of {s}/t/Cargo.toml holds more than one `**`'


def target_names_through_a_link(s):
    """cargo lists src/bin for targets, and names a file found there whose name is close to a missing bin's."""
    crate(f"{s}/t", "t", f'[[bin]]\nname = "{SECRET[:-1]}"\n')
    write(f"{s}/outside/{SECRET}.rs", "fn main() {}\n")
    os.symlink(f"{s}/outside", f"{s}/t/src/bin")
    return f"{s}/t", s, {}, f"{s}/t/src/bin leads out of the analysed tree {s}/t through a link"


def dependency_through_a_link_out_of_the_checkout(s):
    """The link lies in the checkout, outside the analysed member, and the pull request chose where it leads."""
    repository(f"{s}/co")
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/a", "a", '[dependencies]\nx = { path = "../../vendor/x" }\n')
    crate(f"{s}/elsewhere/x", "x")
    os.symlink(f"{s}/elsewhere", f"{s}/co/vendor")
    return (f"{s}/co/crates/a", s, {},
            f"{s}/co/vendor/x/Cargo.toml leads out of the checkout {s}/co through a link")


def paths_to_one_large_manifest(s):
    """cargo parses a manifest once for each path that leads to it."""
    crate(f"{s}/t", "t", "[dependencies]\n" + "".join(f'd{n} = {{ path = "d{n}" }}\n' for n in range(5)))
    crate(f"{s}/t/d0", "d", '[package.metadata]\na = "' + "x" * (15 << 20) + '"\n')
    for n in range(1, 5):
        os.symlink("d0", f"{s}/t/d{n}")
    return f"{s}/t", s, {}, f"come to more than 64 MiB with {s}/t/d4/Cargo.toml"


ROUTES = [package_workspace_lock, package_workspace_lock_to_environment, checkout_lock_above_the_tree,
          working_directory_of_quorvix, parent_of_a_link, manifest_the_guard_cannot_read, stale_lock_above_the_tree,
          relative_rustup_home_inside,
          member_class_with_caret, member_pattern_with_backslash, member_question_mark_over_two_bytes,
          member_names_through_a_link, default_member_names_through_a_link, member_walk_through_a_link_into_sys,
          member_pattern_with_many_any_depths,
          workspace_lock_that_is_no_toml, toml11_path_to_environment, manifest_nested_too_deep, project_workspace_lock,
          link_to_a_long_real_path, target_names_through_a_link, dependency_through_a_link_out_of_the_checkout,
          paths_to_one_large_manifest]


# Another project's crate that the tree names by a plain path: cargo reads its manifest and quotes
# it in its error, but none of its words reach the user, while cargo's explanation and the names
# the tree itself wrote (the dependency `private`) stay. Each planted word with the explanation kept.
OTHER_PROJECTS_WORDS = [
    ('[dependencies]\nz = { git = "https://deploy:glpat-SECRETgit1@gitlab.example.com/org/internal.git" }\n',
     "SECRETgit1", "can't checkout from '…': you are in the offline mode"),
    ('[dependencies]\nz = { git = "https://SECRETgit2@gitlab.example.com/org/internal.git" }\n',
     "SECRETgit2", "unable to update …"),
    ('[dependencies]\nz = { version = "1", registry-index = "sparse+https://u:SECRETidx3@reg.example/i/" }\n',
     "SECRETidx3", "location searched: `…` index"),
    ('[dependencies]\nz = "SECRETver4"\n', "SECRETver4", "failed to parse the version requirement `…` for dependency"),
    ('[features]\na = ["SECRETfeat5"]\n', "SECRETfeat5", "includes `…` which is neither a dependency nor another feature"),
    # cargo prints a URL lower-cased where the manifest is not, and puts a git reference in a query.
    ('[dependencies]\nz = { git = "https://GitLab.Example.com/org/internal.git?private_token=SECRETq6" }\n',
     "SECRETq6", "unable to update https://…?private_token=…"),
    ('[dependencies]\nz = { git = "https://GitLab.Example.com/org/SECRETcase7.git", tag = "SECRET tag7" }\n',
     "SECRET", "unable to update https://…?tag=…"),
    # A version, which cargo glues to its "v"; the fourth field is the crate's version.
    ('[dependencies]\nz = { path = "z" }\n', "SECRETpre8", "package `private v… (", "0.1.0-SECRETpre8"),
    # cargo suggests an "ssh://" URL for the scp form.
    ('[dependencies]\nz = { git = "git@gitlab.example.com:org/SECRETscp9.git" }\n', "SECRETscp9",
     "relative URL without a base; try using `ssh://…@…` instead"),
]


# A file that an earlier step of the CI wrote into the checkout (a .env, say), which a link of the tree
# makes cargo read as a manifest or lock file: cargo quotes it in its error, but none of its words reach
# the user, while cargo's explanation and the names the tree itself wrote (the dependency `linked`) stay.
# Each way of reaching it makes the link and returns what the analysed member's manifest adds.

def through_a_file_link(s, text):
    write(f"{s}/co/.env", text)
    write(f"{s}/co/crates/m/linked/src/lib.rs", "")
    os.symlink("../../../.env", f"{s}/co/crates/m/linked/Cargo.toml")
    return '[dependencies]\nlinked = { path = "linked" }\n'


def through_a_directory_link(s, text):
    write(f"{s}/co/ci-out/Cargo.toml", text)
    write(f"{s}/co/ci-out/src/lib.rs", "")
    os.symlink("../../ci-out", f"{s}/co/crates/m/linked")
    return '[dependencies]\nlinked = { path = "linked" }\n'


def through_a_lock_file_link(s, text):
    write(f"{s}/co/.env", text)
    os.symlink(".env", f"{s}/co/Cargo.lock")
    return ""


LINKED = '[package]\nname = "linked"\nversion = "0.1.0"\n'
LOCKED = '[[package]]\nname = "SECRETlock5"\nversion = "0.1.0"\n'
# Each: the way, what the file holds, the planted word, what of the explanation stays.
LINKED_FILES_WORDS = [
    (through_a_file_link, LINKED + '[dependencies]\nz = "SECRETver1"\n', "SECRETver1",
     ["failed to parse the version requirement `…` for dependency", "dependency `linked`"]),
    (through_a_directory_link, LINKED + 'edition = "SECRETed2"\n', "SECRETed2",
     ["but `…` is unknown", "dependency `linked`"]),
    (through_a_file_link, LINKED + '[features]\na = ["SECRETfeat3"]\n', "SECRETfeat3",
     ["includes `…` which is neither a dependency nor another feature"]),
    (through_a_directory_link, LINKED + '[dependencies]\nSECRETkey4 = { pathh = "x" }\n', "SECRETkey4",
     ["dependency (…) specified without providing"]),
    (through_a_lock_file_link, "version = 4\n\n" + LOCKED + LOCKED, "SECRETlock5",
     ["package `…` is specified twice in the lockfile"]),
]


def check_linked_files_words(binary, check):
    for reach, text, planted, explanations in LINKED_FILES_WORDS:
        with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch:
            s = os.path.realpath(scratch)
            repository(f"{s}/co")
            write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
            os.makedirs(f"{s}/co/crates/m")
            crate(f"{s}/co/crates/m", "m", reach(s, text))
            result = run(binary, ["check", "crates/m"], f"{s}/co")
            output = (result.stdout + result.stderr).decode(errors="replace")
            label = f"a file reached {reach.__name__.replace('_', ' ')} ({planted})"
            check(label, result.returncode == 1, f"exit status {result.returncode}")
            check(label, planted not in output, output)
            check(label, all(explanation in output for explanation in explanations), output)


def check_other_projects_words(binary, check):
    for tail, planted, explanation, *version in OTHER_PROJECTS_WORDS:
        with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch:
            s = os.path.realpath(scratch)
            crate(f"{s}/private", "private", tail, version=version[0] if version else "0.1.0")
            repository(f"{s}/co")
            crate(f"{s}/co/t", "t", '[dependencies]\nprivate = { path = "../../private" }\n')
            result = run(binary, ["check", "t"], f"{s}/co")
            output = (result.stdout + result.stderr).decode(errors="replace")
            label = f"another project's words ({planted})"
            check(label, result.returncode == 1, f"exit status {result.returncode}")
            check(label, planted not in output and "deploy" not in output, output)
            check(label, explanation in output and "dependency `private`" in output, output)


# Runs whose cargo writes the workspace's Cargo.lock, held at chosen moments: cargo is a stand-in that
# runs the real one and waits on a FIFO before or after it, until the test lets that run go on.
PAUSING_CARGO = """#!/bin/sh
set -e
pause() { : > "$PAUSE_DIR/$PAUSE_RUN.waiting"; read go < "$PAUSE_DIR/$PAUSE_RUN.go"; }
[ "$PAUSE_AT" = before ] && pause
out=$("$REAL_CARGO" "$@")
[ "$PAUSE_AT" = after ] && pause
printf '%s\\n' "$out"
"""


def wait_for(condition):
    """Polls a state that the test waits for; false when it does not come within the time limit."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


class PausedRuns:
    def __init__(self, binary, control):
        self.binary, self.control = binary, control
        write(f"{control}/cargo", PAUSING_CARGO)
        os.chmod(f"{control}/cargo", 0o755)

    def start(self, name, analysed, pause_at):
        os.mkfifo(f"{self.control}/{name}.go")
        env = dict(os.environ, CI_DEPLOY_TOKEN=SECRET, CARGO=f"{self.control}/cargo", REAL_CARGO=shutil.which("cargo"),
                   PAUSE_DIR=self.control, PAUSE_RUN=name, PAUSE_AT=pause_at)
        with open(f"{self.control}/{name}.stderr", "wb") as stderr:
            return subprocess.Popen([self.binary, "check", analysed], cwd=analysed, env=env,
                                    stdout=subprocess.DEVNULL, stderr=stderr)

    def waiting(self, name):
        return os.path.exists(f"{self.control}/{name}.waiting")

    def stderr(self, name):
        with open(f"{self.control}/{name}.stderr", "rb") as file:
            return file.read().decode(errors="replace")

    def let_go(self, name, process):
        """Lets the paused run go on, once its cargo waits; false when the run ended before."""
        fd = None

        def opened():
            nonlocal fd
            try:
                fd = os.open(f"{self.control}/{name}.go", os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:
                if error.errno != errno.ENXIO:
                    raise
            return fd is not None or process.poll() is not None

        if not wait_for(opened) or fd is None:
            return False
        os.write(fd, b"go\n")
        os.close(fd)
        return True


def two_members_at_once(s, runs, check):
    """The second run starts while the first one's cargo has written the lock file and still runs."""
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/a", "a")
    crate(f"{s}/co/crates/b", "b")
    before = state(s)
    first = runs.start("first", f"{s}/co/crates/a", "after")
    check("two members at once", wait_for(lambda: runs.waiting("first") or first.poll() is not None),
          "the first run's cargo did not run")
    second = runs.start("second", f"{s}/co/crates/b", "before")
    # The second run has looked for the lock file once its cargo waits or it waits for its turn.
    check("two members at once",
          wait_for(lambda: runs.waiting("second") or "waiting for another quorvix run" in runs.stderr("second")
                   or second.poll() is not None), "the second run neither ran cargo nor waited")
    runs.let_go("first", first)
    first.wait(timeout=TIMEOUT_SECONDS)
    runs.let_go("second", second)
    second.wait(timeout=TIMEOUT_SECONDS)
    for name, process in (("first", first), ("second", second)):
        check(f"two members at once, {name} run", process.returncode == 0, runs.stderr(name))
    check("two members at once", state(s) == before, "files changed")


def interrupted_member(s, runs, check, signal_number):
    """The run ends by a signal while its cargo has written the lock file and still runs."""
    write(f"{s}/co/Cargo.toml", '[workspace]\nmembers = ["crates/*"]\n')
    crate(f"{s}/co/crates/m", "m")
    before = state(s)
    label = f"member run ended by {signal.Signals(signal_number).name}"
    run = runs.start("interrupted", f"{s}/co/crates/m", "after")
    check(label, wait_for(lambda: runs.waiting("interrupted") or run.poll() is not None), "cargo did not run")
    run.send_signal(signal_number)
    run.wait(timeout=TIMEOUT_SECONDS)
    check(label, run.returncode == -signal_number, f"exit status {run.returncode}: {runs.stderr('interrupted')}")
    check(label, state(s) == before, "files changed")


def check_concurrent_runs(binary, check):
    cases = [lambda s, runs: two_members_at_once(s, runs, check)]
    cases += [lambda s, runs, number=number: interrupted_member(s, runs, check, number)
              for number in (signal.SIGINT, signal.SIGTERM)]
    for case in cases:
        with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch, \
                tempfile.TemporaryDirectory(prefix="quorvix-paused-cargo-") as control:
            case(os.path.realpath(scratch), PausedRuns(binary, control))


def run(binary, args, cwd, extra_env=None, limits=None):
    env = dict(os.environ, CI_DEPLOY_TOKEN=SECRET)
    env.pop("CARGO", None)
    env.update(extra_env or {})
    return subprocess.run([binary] + args, cwd=cwd, env=env, capture_output=True, timeout=TIMEOUT_SECONDS,
                          preexec_fn=limits)


def external_targets(snapshot):
    graph = json.loads(snapshot)["graphs"]["files"]
    externals = {node["id"][len("ext:"):] for node in graph["nodes"] if node["id"].startswith("ext:")}
    targeted = {edge["target"][len("ext:"):] for edge in graph["edges"] if edge["target"].startswith("ext:")}
    return externals & targeted


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    # cargo's package cache of this run alone, so no other test's cargo waits for its lock.
    cargo_home = tempfile.TemporaryDirectory(prefix="quorvix-cargo-home-")
    os.environ["CARGO_HOME"] = cargo_home.name

    def check(label, condition, detail=""):
        if not condition:
            failures.append(f"{label}: {detail}")

    layouts = [(layout, {}) for layout in LAYOUTS]
    # Children run in the file system's root, where a relative home is found.
    layouts.append((relative_cargo_home, {"CARGO_HOME": relative_cargo_home_path()}))
    for layout, extra_env in layouts:
        with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch:
            s = os.path.realpath(scratch)
            analysed, externals = layout(s)
            before = state(s)
            result = run(binary, ["report", analysed, "--output.json.path", "-"], analysed, extra_env)
            label = layout.__name__
            check(label, result.returncode == 0, result.stderr.decode(errors="replace"))
            if result.returncode == 0:
                check(label, external_targets(result.stdout) == externals,
                      f"external nodes with edges {sorted(external_targets(result.stdout))}, not {sorted(externals)}")
            check(label, state(s) == before, "files changed")

    for route in ROUTES:
        with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch:
            s = os.path.realpath(scratch)
            analysed, cwd, extra_env, refusal = route(s)
            before = state(s)
            result = run(binary, ["check", analysed], cwd, extra_env)
            output = (result.stdout + result.stderr).decode(errors="replace")
            label = route.__name__
            check(label, result.returncode == 1, f"exit status {result.returncode}")
            check(label, refusal in output, output)
            check(label, SECRET not in output, "the secret was printed")
            check(label, state(s) == before, "files changed")

    # Member patterns over a deep tree end at once in little memory; cargo then reports the
    # directories that hold no manifest.
    with tempfile.TemporaryDirectory(prefix="quorvix-cargo-files-") as scratch:
        s = os.path.realpath(scratch)
        crate(f"{s}/g", "g", '\n[workspace]\nmembers = ["**/**/**/**"]\n')
        deep = f"{s}/g/deep"
        for level in range(40):
            deep = f"{deep}/d"
            os.makedirs(deep)
            for number in range(20):
                write(f"{deep}/f{number}", "")

        def limits():
            resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
            resource.setrlimit(resource.RLIMIT_CPU, (60, 60))

        result = run(binary, ["check", f"{s}/g"], s, limits=limits)
        output = (result.stdout + result.stderr).decode(errors="replace")
        check("deep member pattern", result.returncode == 1 and "failed to load manifest for workspace member" in output,
              f"exit status {result.returncode}: {output[-2000:]}")

    check_other_projects_words(binary, check)
    check_linked_files_words(binary, check)

    # Runs on one workspace at once, and a run ended by a signal, keep the workspace as it was.
    check_concurrent_runs(binary, check)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
