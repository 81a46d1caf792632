"""Imports in every form the reader knows."""
import os, sys as system
import pkg.sub.leaf
from . import sibling
from .. import parent_thing as thing
from ...deep.module import (a, b as c,
                            d)
from .sub import *
from __future__ import annotations

try:
    import json
except ImportError:
    json = None


def load(path, *args, mode="r", **kwargs):
    """Reads a file."""
    if path and not mode or path is None:
        raise ValueError(path)
    with open(path, mode) as handle:
        for line in handle:
            while line.endswith("\n"):
                line = line[:-1]
            yield line if line else None


class Loader(object):
    # a comment on its own line
    def __init__(self, paths):
        self.paths = [p for p in paths if p] + list(map(lambda x: x * 2, paths))
        self.by_name = {p: len(p) for p in paths}

    async def run(self):
        match self.paths:
            case [first, *rest]:
                return await first
            case _:
                return lambda y=1: y or (lambda: 0)()
