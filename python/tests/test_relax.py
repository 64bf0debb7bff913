"""relax: the relaxed cluster, energy, evaluations and passes of clustertool relax, and
the file it writes byte for byte."""

import numpy as np
import pytest

import clusterlab


def relax_line(tool, path, *extra):
    """clustertool relax's summary row of path: (final energy, evaluations, passes)."""
    out = tool("relax", path, *extra).stdout.splitlines()
    head, row = out[0].split(), out[1].split()
    cols = dict(zip(head, row))
    return float(cols["final"]), int(cols["evals"]), int(cols.get("passes", 0))


@pytest.mark.parametrize("name, method", [
    ("to38.txt", "kelvix"),
    ("to38.txt", "converge"),
    ("to38.xyz", "kelvix"),                 # written back as XYZ, in its own units
    ("to38_angstrom.xyz", "converge"),
    ("perturbed.txt", "kelvix"),            # a cluster made here, in the viewer's layout
])
def test_relaxed_file_is_byte_for_byte_what_clustertool_relax_leaves(sample, tool, name, method):
    sample("to38.txt")
    tool("convert", "to38.txt", "to38.xyz")
    tool("convert", "to38.txt", "to38_angstrom.xyz", "--units", "angstrom")
    made = clusterlab.read("to38.txt")
    made.positions += np.random.default_rng(3).normal(0.0, 0.03, made.positions.shape)
    clusterlab.write(made, "perturbed.txt")

    c = clusterlab.read(name)
    ext = name[name.index("."):]
    open("cli" + ext, "wb").write(open(name, "rb").read())
    energy, evals, passes = relax_line(tool, "cli" + ext, *(["--converge"] if method == "converge" else []))

    r = clusterlab.relax(c, method=method)
    clusterlab.write(r.cluster, "py" + ext)
    assert open("py" + ext, "rb").read() == open("cli" + ext, "rb").read()
    assert r.cluster.units == c.units and r.cluster.format == c.format
    assert round(r.energy, 10) == energy
    assert r.evaluations == evals
    if method == "converge":
        assert r.passes == passes
    assert r.start_energy > r.energy
    assert open(name, "rb").read() != open("py" + ext, "rb").read()   # the input stays


def test_relax_refuses_particles_at_one_place_and_a_bad_method():
    c = clusterlab.Cluster(np.zeros((2, 3)))
    with pytest.raises(ValueError, match="not finite"):
        clusterlab.relax(c)
    with pytest.raises(ValueError, match="kelvix or converge"):
        clusterlab.relax(clusterlab.Cluster(np.eye(3)), method="fast")


def test_kelvix_is_found_in_the_build_tree():
    assert clusterlab.kelvix_program().endswith("/kelvix")
