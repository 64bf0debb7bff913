"""Clusters and their files: every format round trip, the numpy view, the command
line's files byte for byte, and the ASE round trip."""

import json

import numpy as np
import pytest

import clusterlab


@pytest.mark.parametrize("out, fmt, units", [
    ("c.txt", "cluster", "rmin"),
    ("c.xyz", "xyz", "sigma"),
    ("c.extxyz", "xyz", "sigma"),
    ("c.lst", "list", "sigma"),
])
def test_round_trip_keeps_positions_and_says_format_and_unit(sample, out, fmt, units):
    c = clusterlab.read(sample("to38.txt"))
    clusterlab.write(c, out, format=fmt if out.endswith(".lst") else None)
    back = clusterlab.read(out, format=fmt if out.endswith(".lst") else None)
    assert back.format == fmt
    assert back.units == units
    assert len(back) == 38
    np.testing.assert_allclose(back.in_our_unit(), c.positions, rtol=0, atol=1e-9)


@pytest.mark.parametrize("source, out, units, fmt", [
    ("to38.txt", "c.xyz", None, None),
    ("to38.txt", "c_angstrom.xyz", "angstrom", None),
    ("to38.txt", "c.lst", None, "list"),
    ("to38.xyz", "c.txt", None, None),          # a foreign file into our layout
    ("to38.xyz", "c_rmin.xyz", "rmin", None),
])
def test_written_file_is_byte_for_byte_what_convert_writes(sample, tool, source, out, units, fmt):
    sample("to38.txt")
    tool("convert", "to38.txt", "to38.xyz")
    extra = (["--out-units", units] if units else []) + (["--to", fmt] if fmt else [])
    tool("convert", source, "cli_" + out, *extra)
    clusterlab.write(clusterlab.read(source), out, units=units, format=fmt)
    assert open(out, "rb").read() == open("cli_" + out, "rb").read()


def test_an_unchanged_cluster_file_is_written_as_it_was_read(sample):
    clusterlab.write(clusterlab.read(sample("to38.txt")), "copy.txt")
    assert open("copy.txt", "rb").read() == open("to38.txt", "rb").read()


def test_positions_are_a_view_of_the_clusters_storage(sample):
    c = clusterlab.read(sample("ico13.txt"))
    a, b = c.positions, c.positions
    assert a.dtype == np.float64 and a.shape == (13, 3)
    assert np.shares_memory(a, b)
    before = clusterlab.energy(c)
    a[0, 0] += 0.05                       # an edit in place is the cluster's
    assert c.positions[0, 0] == a[0, 0]
    assert clusterlab.energy(c) != before
    # New positions of another size: the old view stays valid, the cluster takes them.
    c.positions = np.zeros((2, 3)) + [[0, 0, 0], [1, 0, 0]]
    assert len(c) == 2 and clusterlab.energy(c) == -1.0
    assert a.shape == (13, 3) and np.isfinite(a).all()


def test_units_are_the_files_and_converted_as_the_readers_do(sample, tool):
    sample("ico13.txt")
    tool("convert", "ico13.txt", "a.xyz", "--units", "angstrom")
    c = clusterlab.read("a.xyz")
    assert c.units == "angstrom:3.405"
    assert c.sigma_angstrom == clusterlab.ARGON_SIGMA_ANGSTROM
    info = json.loads(tool("info", "a.xyz", "--json").stdout)[0]
    assert clusterlab.energy(c) == info["energy"]


def test_frames_of_a_trajectory(sample):
    frames = [clusterlab.read(sample(n)) for n in ("ico13.txt", "cubo13.txt", "hcp13.txt")]
    text = "".join(clusterlab.file_text(f, "xyz") for f in frames)
    open("t.xyz", "w").write(text)
    assert clusterlab.read("t.xyz").frame == 3                   # the last by default
    first = clusterlab.read("t.xyz", frame=1)
    assert (first.frame, first.frame_count) == (1, 3)
    assert len(clusterlab.read_frames("t.xyz")) == 3
    with pytest.raises(ValueError, match="no frame 4"):
        clusterlab.read("t.xyz", frame=4)


def test_ase_round_trip_keeps_positions_symbols_and_energy(sample):
    ase = pytest.importorskip("ase")
    c = clusterlab.read(sample("to38.txt"))
    atoms = c.to_ase()
    assert isinstance(atoms, ase.Atoms)
    assert atoms.get_chemical_symbols() == ["Ar"] * 38
    # Argon's sigma: nearest neighbours near 2^(1/6) * 3.405 = 3.82 angstrom.
    assert abs(np.linalg.norm(atoms.positions[0] - atoms.positions[1]) -
               np.linalg.norm(c.positions[0] - c.positions[1]) * 2 ** (1 / 6) * 3.405) < 1e-9
    back = clusterlab.Cluster.from_ase(atoms)
    assert back.units == "angstrom:3.405"
    assert back.symbols == ["Ar"] * 38
    assert clusterlab.energy(back) == pytest.approx(clusterlab.energy(c), rel=1e-12)
    other = clusterlab.Cluster.from_ase(atoms, units="angstrom:3.0")
    assert other.units == "angstrom:3"
    assert clusterlab.energy(other) != pytest.approx(clusterlab.energy(c), rel=1e-3)
