"""Energy and forces through clusterlab.ase.LennardJones against ASE's own
LennardJones (its cut-off far beyond the cluster, so every pair counts and its shift of
each pair by the energy at the cut-off vanishes: the same potential), side by side
on 38, 147 and 1000 particles: medians and spread over the runs, and the ratio.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/ase_calculator.py [RUNS]
"""

import statistics
import sys

from ase import Atoms
from ase.calculators.lj import LennardJones as AseLennardJones

from clusterlab.ase import LennardJones
from common import lattice_cluster, spread, timed

RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 9
SIGMA = 3.405


def one_call(atoms, calc):
    """A fresh evaluation of energy and forces (the calculator forgets the last one)."""
    def call():
        calc.reset()
        atoms.get_potential_energy()
        atoms.get_forces()
    atoms.calc = calc
    return call


print("energy and forces, median (min..max) of %d runs" % RUNS)
print("%6s  %-30s  %-30s  %s" % ("N", "clusterlab.ase", "ase.calculators.lj", "ratio"))
sys.stdout.flush()
for n in (38, 147, 1000):
    x = lattice_cluster(n) * 2 ** (1 / 6) * SIGMA
    ours, theirs = Atoms("Ar%d" % n, positions=x), Atoms("Ar%d" % n, positions=x)
    a = one_call(ours, LennardJones(sigma=SIGMA))
    b = one_call(theirs, AseLennardJones(sigma=SIGMA, rc=1000 * SIGMA, smooth=False))
    a(), b()                                   # warm up
    ta, tb = [], []
    for _ in range(RUNS):                      # alternating, so both see the same machine
        ta += timed(a, 1)
        tb += timed(b, 1)
    assert abs(ours.get_potential_energy() - theirs.get_potential_energy()) < 1e-9 * abs(ours.get_potential_energy())
    print("%6d  %-30s  %-30s  %.0fx" % (n, spread(ta), spread(tb), statistics.median(tb) / statistics.median(ta)))
