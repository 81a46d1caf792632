import os.path
from collections import abc
import pkg.sub.leaf as leaf
from pkg import mod
from pkg.mod import *
from  import (a, b)
import missing_module.part
import app
