#!/usr/bin/python3
"""scipy.optimize.basinhopping on an N-particle Lennard-Jones cluster, with L-BFGS-B on
the numpy energy and gradient, in the cluster files' unit (pair minimum at 1), from a
random start. Stops at --target (within 1e-6), after --niter steps or after --limit
seconds. Prints one line: seconds, quenches, best energy, whether the target was met."""
import argparse
import os
import sys
import time

import numpy as np
from scipy.optimize import basinhopping

sys.path.insert(0, os.path.dirname(__file__))
from lj_numpy import energy_gradient  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument('--n', type=int, required=True)
p.add_argument('--seed', type=int, default=1)
p.add_argument('--target', type=float, default=None)
p.add_argument('--niter', type=int, default=10**9)
p.add_argument('--limit', type=float, default=600.0)
p.add_argument('--T', type=float, default=0.8)
p.add_argument('--step', type=float, default=0.4)
a = p.parse_args()

rng = np.random.default_rng(a.seed)
radius = (a.n / (4.0 / 3.0 * np.pi * 0.7)) ** (1.0 / 3.0) + 0.5
pts = []
while len(pts) < a.n:
    q = rng.uniform(-radius, radius, 3)
    if q @ q <= radius * radius and all(np.sum((q - r) ** 2) >= 0.64 for r in pts):
        pts.append(q)
x0 = np.array(pts).ravel()

quenches = [0]
best = [np.inf]
t0 = time.perf_counter()


class Stop(Exception):
    pass


def callback(x, f, accept):
    quenches[0] += 1
    best[0] = min(best[0], f)
    if a.target is not None and f <= a.target + 1e-6:
        return True
    if time.perf_counter() - t0 > a.limit:
        return True
    return False


res = basinhopping(energy_gradient, x0, niter=a.niter, T=a.T, stepsize=a.step, seed=a.seed,
                   minimizer_kwargs={'method': 'L-BFGS-B', 'jac': True, 'options': {'gtol': 1e-5}},
                   callback=callback)
t = time.perf_counter() - t0
best[0] = min(best[0], res.fun)
reached = a.target is not None and best[0] <= a.target + 1e-6
print('scipy-basinhopping n=%d seed=%d seconds=%.3f quenches=%d best=%.6f reached=%d'
      % (a.n, a.seed, t, quenches[0] + 1, best[0], reached))
