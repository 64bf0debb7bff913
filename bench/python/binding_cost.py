"""The cost of the binding: a seeded one-walker search from Python (the call, in the
interpreter) against the same search from the command line (the whole clustertool
process), alternating, each on an empty table of its own. The two write the same files;
the Python side is to stay within 3 % of the command line.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/binding_cost.py [RUNS] [STEPS]
"""

import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

import clusterlab
from common import spread, timed

RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 7
STEPS = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
N, SEED = 38, 5
BIN = pathlib.Path(os.environ.get("CLUSTERLAB_BIN", pathlib.Path(__file__).resolve().parents[2] / "build" / "bin"))
work = pathlib.Path(tempfile.mkdtemp(prefix="binding_cost_"))


def fresh(side):
    folder = work / side
    folder.mkdir(exist_ok=True)
    for f in folder.iterdir():
        f.unlink()
    clusterlab.Table.create(str(folder / "TabPot.dat"))
    return str(folder / "TabPot.dat")


def from_python():
    clusterlab.search(N, steps=STEPS, seed=SEED, walkers=1, table=fresh("py"))


def from_command_line():
    table = fresh("cli")
    subprocess.run([str(BIN / "clustertool"), "search", str(N), "--steps", str(STEPS), "--seed", str(SEED),
                    "-j", "1", "--table", table], check=True, capture_output=True)


from_python(), from_command_line()          # warm up (and the page cache)
tp, tc = [], []
for _ in range(RUNS):
    tp += timed(from_python, 1)
    tc += timed(from_command_line, 1)
same = all(open(work / "py" / f, "rb").read() == open(work / "cli" / f, "rb").read() for f in ("TabPot.dat", "da038.000"))
print("search %d --steps %d --seed %d -j 1, %d runs each, median (min..max)" % (N, STEPS, SEED, RUNS))
print("  python       %s" % spread(tp))
print("  command line %s" % spread(tc))
print("  python / command line: %.3f  (same files: %s)" % (statistics.median(tp) / statistics.median(tc), same))
