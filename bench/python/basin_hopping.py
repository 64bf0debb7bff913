"""Time to LJ38's putative global minimum, -173.928427: clusterlab.search(38,
unbiased=True, walkers=1) (random starts only, no lattice cuts or records) against
ASE's BasinHopping (FIRE quenches, kT 0.8 and steps of 0.4 as our search starts with),
on the same potential (our ASE calculator, so the two differ in the search alone), 10
seeds, each capped at 120 s. A run that does not get there within the cap counts as
the cap (">").

    PYTHONPATH=build/python /usr/bin/python3 bench/python/basin_hopping.py [ours|ase|both] [SEEDS] [CAP]
"""

import statistics
import sys
import tempfile
import time

import numpy as np

import clusterlab

SIDE = sys.argv[1] if len(sys.argv) > 1 else "both"
SEEDS = [int(s) for s in sys.argv[2].split(",")] if len(sys.argv) > 2 else list(range(1, 11))
CAP = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
TARGET = -173.928427


def ours(seed):
    folder = tempfile.mkdtemp(prefix="lj38_ours_")
    table = clusterlab.Table.create(folder + "/TabPot.dat")
    start = time.perf_counter()
    r = clusterlab.search(38, unbiased=True, walkers=1, seed=seed, target=TARGET, time=CAP, table=table.path)
    seconds = time.perf_counter() - start
    return seconds, r[0].best is not None and r[0].best <= TARGET + 1e-6


class Reached(Exception):
    pass


def theirs(seed):
    from ase import Atoms
    from ase.optimize import FIRE
    from ase.optimize.basin import BasinHopping
    from clusterlab.ase import LennardJones

    rng = np.random.default_rng(seed)
    np.random.seed(seed)                       # BasinHopping's moves
    atoms = Atoms("Ar38", positions=rng.uniform(-1.75, 1.75, (38, 3)))
    atoms.calc = LennardJones(sigma=2 ** (-1 / 6))          # our unit: the pair minimum at 1
    start = time.perf_counter()

    class Capped(BasinHopping):
        def log(self, step, En, Emin):
            if Emin <= TARGET + 1e-5:
                raise Reached()
            if time.perf_counter() - start > CAP:
                raise TimeoutError()

    folder = tempfile.mkdtemp(prefix="lj38_ase_")
    bh = Capped(atoms, temperature=0.8, optimizer=FIRE, fmax=1e-3, dr=0.4, logfile=None,
                trajectory=folder + "/lowest.traj", optimizer_logfile=None,
                local_minima_trajectory=folder + "/minima.traj")
    try:
        bh.run(10 ** 9)
    except Reached:
        return time.perf_counter() - start, True
    except TimeoutError:
        pass
    return CAP, False


def report(name, runs):
    ts = [t for t, _ in runs]
    reached = sum(ok for _, ok in runs)
    print("%-28s reached %2d/%d  median %s s  (min %.2f, max %.2f)" % (
        name, reached, len(runs), ("%.2f" % statistics.median(ts)) if reached * 2 > len(runs) else
        "> %.0f" % CAP, min(ts), max(ts)), flush=True)


for side, run, name in (("ours", ours, "clusterlab.search unbiased"), ("ase", theirs, "ase BasinHopping")):
    if SIDE not in (side, "both"):
        continue
    runs = []
    for seed in SEEDS:
        runs.append(run(seed))
        print("  %s seed %d: %.2f s %s" % (side, seed, runs[-1][0], "reached" if runs[-1][1] else "not reached"),
              flush=True)
    report(name, runs)
