"""Energies: the viewer's exact sum against clustertool info, the fast sweep's gradient,
the per-particle energies, and the ASE calculator against ASE's own Lennard-Jones."""

import json

import numpy as np
import pytest

import clusterlab


def lattice_cluster(n, seed=1, jitter=0.02):
    """n fcc sites nearest the origin (nearest neighbours at 1), each moved a little."""
    k = int(np.ceil((4 * n) ** (1 / 3))) + 2
    r = range(-k, k + 1)
    g = np.array([(i, j, m) for i in r for j in r for m in r if (i + j + m) % 2 == 0], float)
    g = g[np.argsort(np.linalg.norm(g, axis=1), kind="stable")][:n] / np.sqrt(2)
    return g + np.random.default_rng(seed).normal(0.0, jitter, g.shape)


@pytest.mark.parametrize("name, convert", [
    ("to38.txt", None),
    ("ico55.txt", None),
    ("hcp13.txt", "x.xyz"),                   # read in sigma
    ("ico147.txt", "x_angstrom.xyz"),         # read in angstrom
])
def test_energy_is_the_viewers_to_the_last_bit(sample, tool, name, convert):
    path = sample(name)
    if convert:
        tool("convert", name, convert, *(["--units", "angstrom"] if "angstrom" in convert else []))
        path = convert
    info = json.loads(tool("info", path, "--json").stdout)[0]
    c = clusterlab.read(path)
    assert clusterlab.energy(c) == info["energy"]
    assert clusterlab.gradient_norm(c) == info["gradient_norm"]


def test_an_array_is_taken_in_our_unit(sample):
    c = clusterlab.read(sample("ico13.txt"))
    assert clusterlab.energy(c.positions) == clusterlab.energy(c)
    assert clusterlab.energy(np.array([[0, 0, 0], [1, 0, 0]])) == -1.0   # integers taken too


@pytest.mark.parametrize("units", ["rmin", "sigma", "angstrom:3.4"])
def test_gradient_is_the_derivative_per_length_of_the_clusters_unit(units):
    x = lattice_cluster(19, jitter=0.05)
    scale = {"rmin": 1.0, "sigma": 2 ** (-1 / 6), "angstrom:3.4": 2 ** (-1 / 6) / 3.4}[units]
    c = clusterlab.Cluster(x / scale, units=units)
    e, g = clusterlab.energy_gradient(c)
    assert e == pytest.approx(clusterlab.energy(c), rel=1e-13)
    assert g.shape == (19, 3)
    h = 1e-6 / scale
    for i, k in [(0, 0), (7, 1), (18, 2)]:
        up, down = c.copy(), c.copy()
        up.positions[i, k] += h
        down.positions[i, k] -= h
        numeric = (clusterlab.energy(up) - clusterlab.energy(down)) / (2 * h)
        assert g[i, k] == pytest.approx(numeric, rel=1e-5, abs=1e-6 * scale ** -1)


def test_particle_energies_add_up_to_twice_the_energy(sample):
    c = clusterlab.read(sample("to38.txt"))
    p = clusterlab.particle_energies(c)
    assert p.shape == (38,)
    assert p.sum() == pytest.approx(2 * clusterlab.energy(c), rel=1e-13)


@pytest.mark.parametrize("n", [13, 147, 2000])
def test_ase_calculator_agrees_with_ases_lennard_jones(n):
    ase = pytest.importorskip("ase")
    from ase.calculators.lj import LennardJones as AseLennardJones
    from clusterlab.ase import LennardJones

    sigma, epsilon = 3.405, 0.0104
    atoms = ase.Atoms("Ar%d" % n, positions=lattice_cluster(n) * 2 ** (1 / 6) * sigma)
    theirs = atoms.copy()
    # A cut-off far beyond the cluster: ASE shifts each pair by its energy at rc, which
    # there is below 1e-17 epsilon; no smoothing.
    theirs.calc = AseLennardJones(sigma=sigma, epsilon=epsilon, rc=1000 * sigma, smooth=False)
    atoms.calc = LennardJones(sigma=sigma, epsilon=epsilon)
    e, f = atoms.get_potential_energy(), atoms.get_forces()
    assert abs(e - theirs.get_potential_energy()) <= 1e-10 * abs(e)
    assert np.abs(f - theirs.get_forces()).max() <= 1e-10 * np.abs(f).max()
    assert np.abs(atoms.get_potential_energies() - theirs.get_potential_energies()).max() <= 1e-10 * abs(e)


def test_ase_optimizer_on_our_calculator_finds_relaxs_minimum(sample):
    pytest.importorskip("ase")
    from ase.optimize import BFGS
    from clusterlab.ase import LennardJones

    c = clusterlab.read(sample("to38.txt"))
    atoms = c.to_ase()
    atoms.calc = LennardJones(sigma=3.405)
    BFGS(atoms, logfile=None).run(fmax=1e-6, steps=2000)
    back = clusterlab.Cluster.from_ase(atoms)
    assert clusterlab.energy(back) == pytest.approx(clusterlab.relax(c).energy, abs=1e-6)


def test_calculator_refuses_a_periodic_cell():
    ase = pytest.importorskip("ase")
    from clusterlab.ase import LennardJones

    atoms = ase.Atoms("Ar2", positions=[[0, 0, 0], [3.8, 0, 0]], cell=[10, 10, 10], pbc=True)
    atoms.calc = LennardJones(sigma=3.405)
    with pytest.raises(ValueError, match="no periodic cell"):
        atoms.get_potential_energy()
