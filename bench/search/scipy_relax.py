#!/usr/bin/python3
"""Relaxes a cluster file with scipy's L-BFGS-B on the numpy energy and gradient, stopping
when the largest gradient component is at most --gtol (L-BFGS-B's projected-gradient
test is exactly that for an unbounded problem). Prints one line of figures."""
import argparse
import sys
import time

import numpy as np
from scipy.optimize import minimize

sys.path.insert(0, __import__('os').path.dirname(__file__))
from lj_numpy import energy_gradient, read_cluster  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument('file')
p.add_argument('--gtol', type=float, default=1e-5)
a = p.parse_args()
x0 = read_cluster(a.file)
calls = [0]


def fun(x):
    calls[0] += 1
    return energy_gradient(x)


t0 = time.perf_counter()
start_energy = energy_gradient(x0)[0]
r = minimize(fun, x0, jac=True, method='L-BFGS-B',
             options={'gtol': a.gtol, 'ftol': 0.0, 'maxiter': 10**7, 'maxfun': 10**7, 'maxcor': 10})
t = time.perf_counter() - t0
e, g = energy_gradient(r.x)
print('scipy-L-BFGS-B n=%d start=%.8f final=%.8f largest=%.3g evaluations=%d seconds=%.3f (%s)'
      % (len(x0) // 3, start_energy, e, np.max(np.abs(g)), calls[0], t, r.message))
