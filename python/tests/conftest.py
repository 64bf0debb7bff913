"""Shared fixtures of the module's tests: each test in a fresh folder of its own, the
command line's programs, the sample clusters and an empty best-energy table."""

import os
import pathlib
import shutil
import subprocess

import pytest

import clusterlab

# Child interpreters of the tests find the same package, from any folder.
os.environ["PYTHONPATH"] = os.pathsep.join(
    [str(pathlib.Path(clusterlab.__file__).resolve().parent.parent)] +
    [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
EXAMPLES = SOURCE / "examples"
BIN = pathlib.Path(os.environ.get("CLUSTERLAB_BIN", SOURCE / "build" / "bin")).resolve()


@pytest.fixture(autouse=True)
def own_folder(tmp_path, monkeypatch):
    """Every test runs in an empty folder of its own."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.fixture
def sample():
    """Copies a sample cluster of examples/ here and gives its name."""
    def copy(name, as_name=None):
        target = as_name or name
        shutil.copyfile(EXAMPLES / name, target)
        return target
    return copy


def clustertool(*args, check=True):
    """Runs clustertool with the arguments; its completed process (text)."""
    p = subprocess.run([str(BIN / "clustertool"), *map(str, args)], capture_output=True, text=True)
    if check and p.returncode != 0:
        raise AssertionError("clustertool %s: status %d\n%s" % (" ".join(map(str, args)), p.returncode, p.stderr))
    return p


@pytest.fixture
def tool():
    return clustertool


def new_table(folder):
    """An empty best-energy table in folder (made there), its path."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    clustertool("table", "--new", folder / "TabPot.dat")
    return folder / "TabPot.dat"


@pytest.fixture
def table():
    return new_table
