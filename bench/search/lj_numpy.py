"""Lennard-Jones energy and gradient with numpy, in the cluster files' length unit
(pair minimum at 1: V(r) = r^-12 - 2 r^-6), all pairs, rows in blocks so that memory
stays bounded for thousands of particles. Shared by the scipy peers of the benchmarks."""
import numpy as np


def energy_gradient(flat, block=512):
    x = flat.reshape(-1, 3)
    n = len(x)
    e = 0.0
    g = np.zeros_like(x)
    for start in range(0, n, block):
        stop = min(n, start + block)
        d = x[start:stop, None, :] - x[None, :, :]          # (b, n, 3)
        r2 = np.einsum('ijk,ijk->ij', d, d)
        idx = np.arange(start, stop)
        r2[idx - start, idx] = np.inf                       # no self pair
        r2 = np.maximum(r2, 1e-13)
        t = 1.0 / r2
        h = t * t * t
        # each pair is seen twice over all blocks: half the energy per visit
        e += 0.5 * np.sum(h * h - 2.0 * h)
        c = 12.0 * (h - h * h) * t
        g[start:stop] += np.einsum('ij,ijk->ik', c, d)
    return e, g.ravel()


def read_cluster(path):
    with open(path) as f:
        count = int(float(f.readline().split()[0]))
        f.readline()
        f.readline()
        rows = [list(map(float, f.readline().split()[:3])) for _ in range(count // 3)]
    return np.array(rows, dtype=float).ravel()
