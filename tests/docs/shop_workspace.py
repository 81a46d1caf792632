"""A copy of examples/shop to run documented commands in, as a user would: its own git repository,
and `quorvix` on the PATH."""
import os
import shutil
import subprocess
import tempfile
from contextlib import contextmanager

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

GIT_IDENTITY = {
    "GIT_AUTHOR_NAME": "quorvix tests", "GIT_AUTHOR_EMAIL": "tests@quorvix.invalid",
    "GIT_COMMITTER_NAME": "quorvix tests", "GIT_COMMITTER_EMAIL": "tests@quorvix.invalid",
}


@contextmanager
def shop_workspace(binary):
    """Yields (directory, environment): the copy of the example, committed, and an environment
    whose PATH finds the given quorvix binary first."""
    with tempfile.TemporaryDirectory(prefix="quorvix-docs-") as work:
        tools = os.path.join(work, "bin")
        os.mkdir(tools)
        os.symlink(os.path.abspath(binary), os.path.join(tools, "quorvix"))
        shop = os.path.join(work, "shop")
        shutil.copytree(os.path.join(REPO_ROOT, "examples", "shop"), shop)
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        git_env = dict(env, **GIT_IDENTITY)
        for command in (["git", "init", "-q", "-b", "main"], ["git", "add", "."], ["git", "commit", "-q", "-m", "shop"]):
            subprocess.run(command, cwd=shop, env=git_env, check=True, stdin=subprocess.DEVNULL)
        yield shop, env
