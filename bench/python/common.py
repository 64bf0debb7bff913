"""What the Python benchmarks share: the timing of repeated runs, and test clusters."""

import statistics
import time

import numpy as np


def timed(f, runs):
    """Wall seconds of each of runs calls of f."""
    out = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        out.append(time.perf_counter() - start)
    return out


def spread(ts):
    """'median (min..max)' of seconds, in milliseconds."""
    return "%.3f ms (%.3f..%.3f)" % (1e3 * statistics.median(ts), 1e3 * min(ts), 1e3 * max(ts))


def lattice_cluster(n, seed=1, jitter=0.02):
    """n fcc sites nearest the origin (nearest neighbours at 1), each moved a little."""
    k = int(np.ceil((4 * n) ** (1 / 3))) + 2
    r = range(-k, k + 1)
    g = np.array([(i, j, m) for i in r for j in r for m in r if (i + j + m) % 2 == 0], float)
    g = g[np.argsort(np.linalg.norm(g, axis=1), kind="stable")][:n] / np.sqrt(2)
    return g + np.random.default_rng(seed).normal(0.0, jitter, g.shape)
