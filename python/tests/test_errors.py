"""Bad input: a Python exception with the command line's line, never a crash or a
half-written file."""

import os

import numpy as np
import pytest

import clusterlab


def nan_cluster():
    c = clusterlab.Cluster(np.eye(3))
    c.positions[1, 1] = np.nan
    return c


@pytest.mark.parametrize("call, error, line", [
    (lambda: clusterlab.read("none.txt"), FileNotFoundError, "none.txt: no such file"),
    (lambda: clusterlab.read("bad.txt"), ValueError, "bad.txt"),
    (lambda: clusterlab.read("ok.txt", units="bohr"), ValueError, "unknown units 'bohr'"),
    (lambda: clusterlab.read("ok.txt", format="pdb"), ValueError, "pdb"),
    (lambda: clusterlab.read("ok.txt", frame=2), ValueError, "no frame 2"),
    (lambda: clusterlab.energy(np.zeros((4, 2))), ValueError, r"\(N, 3\) array, not shape \(4, 2\)"),
    (lambda: clusterlab.energy(np.zeros(6)), ValueError, "not shape"),
    (lambda: clusterlab.energy(np.array([["a", "b", "c"]])), TypeError, "real numbers"),
    (lambda: clusterlab.energy(np.zeros((2, 3), complex)), TypeError, "real numbers, not dtype complex128"),
    (lambda: clusterlab.energy("ok.txt"), TypeError, "real numbers"),
    (lambda: clusterlab.energy(np.array([[0, 0, np.inf], [1, 0, 0]])), ValueError, "not finite"),
    (lambda: clusterlab.energy(nan_cluster()), ValueError, "not finite"),
    (lambda: clusterlab.Cluster(np.ones((2, 4))), ValueError, "not shape"),
    (lambda: clusterlab.Cluster(np.eye(3), units="furlong"), ValueError, "unknown units 'furlong'"),
    (lambda: clusterlab.write(nan_cluster(), "out.txt"), ValueError, "not finite"),
    (lambda: clusterlab.write(clusterlab.read("ok.txt"), "folder"), OSError, "folder"),
    (lambda: clusterlab.relax(nan_cluster()), ValueError, "not finite"),
    (lambda: clusterlab.relax(clusterlab.read("ok.txt"), kelvix="none"), clusterlab.Error, "none"),
    (lambda: clusterlab.Table.create("TabPot.dat").record(clusterlab.Cluster(np.zeros((0, 3)))), ValueError,
     "no particles"),
    (lambda: clusterlab.analyse(clusterlab.Cluster(np.zeros((0, 3)))), ValueError, "no particles"),
    (lambda: clusterlab.relax(clusterlab.Cluster(np.zeros((0, 3)))), ValueError, "no particles"),
    (lambda: clusterlab.png_bytes(clusterlab.Cluster(np.zeros((0, 3)))), ValueError, "no particles"),
    (lambda: clusterlab.render(nan_cluster(), "out.png"), ValueError, "not finite"),
    (lambda: clusterlab.render(clusterlab.read("ok.txt"), "out.gif"), ValueError, ".png, .svg or .pdf"),
])
def test_bad_input_raises_and_writes_nothing(call, error, line):
    open("ok.txt", "w").write(clusterlab.file_text(clusterlab.Cluster(np.eye(3)), "cluster"))
    open("bad.txt", "w").write("   9\n 1 2\n")
    os.mkdir("folder")
    with pytest.raises(error, match=line) as raised:
        call()
    assert isinstance(raised.value, (clusterlab.Error, TypeError, ValueError))
    assert not any(os.path.exists(f) for f in ("out.txt", "out.png", "out.gif"))
    assert os.path.isdir("folder")
    assert set(os.listdir(".")) - {"TabPot.dat", "clusterlab.lock"} == {"bad.txt", "folder", "ok.txt"}


def test_every_function_has_a_docstring_and_search_reads_like_the_readme():
    for name in clusterlab.__all__:
        thing = getattr(clusterlab, name)
        if callable(thing):
            assert (thing.__doc__ or "").strip(), name
    doc = clusterlab.search.__doc__
    assert doc.startswith("search(sizes, time=None, steps=None, target=None, walkers=None, seed=None,")
    for words in ("Basin hopping", "on_best", "calling thread", "Ctrl-C", "KeyboardInterrupt", "StopToken",
                  "clustertool search N --steps K --seed S -j 1"):
        assert words in doc, words
