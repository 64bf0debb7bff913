"""The installed module: cmake --install puts the package into the interpreter's site
folder under the prefix, and the installed module finds the installed kelvix."""

import os
import pathlib
import subprocess
import sys

import pytest

BUILD = os.environ.get("CLUSTERLAB_BUILD")
SITE = os.environ.get("CLUSTERLAB_PYTHON_INSTALL_DIR")


@pytest.mark.skipif(not BUILD or not SITE, reason="run through CTest, which names the build folder")
def test_installed_module_finds_the_installed_kelvix(sample):
    prefix = pathlib.Path("prefix").resolve()
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)], check=True, capture_output=True)
    package = prefix / SITE / "clusterlab"
    assert (package / "__init__.py").exists() and (package / "ase.py").exists()
    sample("to38.txt")
    script = ("import clusterlab\n"
              "print(clusterlab.__file__)\n"
              "print(clusterlab.kelvix_program())\n"
              "print(repr(clusterlab.relax(clusterlab.read('to38.txt')).energy))\n")
    env = {k: v for k, v in os.environ.items() if not k.startswith("CLUSTERLAB")}
    env["PYTHONPATH"] = str(prefix / SITE)
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    module, kelvix, energy = out.stdout.split()
    assert pathlib.Path(module).resolve() == (package / "__init__.py").resolve()
    assert pathlib.Path(kelvix).resolve() == (prefix / "bin" / "kelvix").resolve()
    assert float(energy) == pytest.approx(-173.92842659, abs=1e-8)
