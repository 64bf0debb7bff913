"""The analysis (info's values) and the records: the table's best, recording through
the record service, the overview as rows and its plots."""

import json

import numpy as np
import pytest

import clusterlab
from conftest import new_table


@pytest.mark.parametrize("name", ["ico13.txt", "cubo13.txt", "to38.txt", "ico147.txt"])
def test_analysis_gives_what_info_prints(sample, tool, name):
    info = json.loads(tool("info", sample(name), "--json").stdout)[0]
    a = clusterlab.analyse(clusterlab.read(name))
    assert (a.n, a.energy, a.gradient_norm, a.type, a.label) == \
        (info["n"], info["energy"], info["gradient_norm"], info["type"], info["label"])
    assert (a.classes, a.shell_max, a.per_shell, a.unshelled) == \
        (info["classes"], info["shell_max"], info["shells"], info["unshelled"])
    assert np.bincount(a.particle_class[a.particle_class >= 0], minlength=7).tolist() == a.classes
    assert np.bincount(a.particle_shell[a.particle_shell != 99]).tolist() == a.per_shell


def test_growth_site_and_comparison(sample):
    ico = clusterlab.read(sample("ico13.txt"))
    g = clusterlab.growth_site(ico)
    assert g.site.shape == (3,) and g.energy < -2.0        # binds to a face of the surface
    grown = clusterlab.Cluster(np.vstack([ico.positions, g.site]))
    assert clusterlab.energy(grown) == pytest.approx(clusterlab.energy(ico) + g.energy, abs=1e-9)
    assert clusterlab.growth_site_probe_energy(ico) < 0
    same = clusterlab.compare(ico, ico)
    assert (same.unpaired_a, same.unpaired_b, same.unpaired) == (0, 0, 0)
    moved = ico.copy()
    moved.positions[:4] += 0.5
    other = clusterlab.compare(ico, moved)
    assert other.unpaired > 0 and other.unpaired == other.unpaired_a + other.unpaired_b


def test_record_through_the_record_service_as_relax_table_does(sample, tool, own_folder):
    cli = new_table("cli")
    (own_folder / "py").mkdir()
    py = clusterlab.Table.create("py/TabPot.dat")
    sample("to38.txt")
    tool("relax", "to38.txt", "--table", cli)
    r = clusterlab.relax(clusterlab.read(sample("to38.txt", "again.txt")))
    result = py.record(r.cluster)
    assert result.recorded and result.previous == 0.0
    assert result.record_file.endswith("da038.000")
    for f in ("TabPot.dat", "da038.000"):
        assert open("py/" + f, "rb").read() == open("cli/" + f, "rb").read(), f
    assert py.best(38) == result.energy
    assert not py.record(clusterlab.read("to38.txt"))        # higher: nothing written
    assert py.best(38) == result.energy
    assert clusterlab.energy(py.record_cluster(38)) == pytest.approx(result.energy, abs=1e-9)
    assert py.entries().shape == (clusterlab.LARGEST_RECORD_SIZE + 1,)


def test_overview_rows_are_records_rows_and_plots_are_written(sample, tool):
    t = clusterlab.Table.create("TabPot.dat")
    for name in ("ico13.txt", "to38.txt", "ico55.txt", "ico147.txt"):
        t.record(clusterlab.relax(clusterlab.read(sample(name))).cluster)
    open("reference.txt", "w").write("13 -44.326801\n38 -173.928427\n55 -279.248470\n147 -876.461207\n")
    rows = t.overview(reference="reference.txt")
    cli = json.loads(tool("records", "TabPot.dat", "--json", "--reference", "reference.txt").stdout)
    assert [r["n"] for r in rows] == [13, 38, 55, 147]
    assert all(r["check"] == "ok" and r["verdict"] == "at" for r in rows)
    assert [r["label"] for r in rows] == ["IC", "FU", "IC", "IC"]
    assert [(r["n"], r["energy"]) for r in rows] == [(r["n"], r["energy"]) for r in cli["records"]]
    assert t.overview_text("csv") == tool("records", "TabPot.dat", "--csv").stdout
    t.plot("records.png", 500, 400)
    assert open("records.png", "rb").read(8) == b"\x89PNG\r\n\x1a\n"
    t.plot("records.svg")
    assert b"<svg" in open("records.svg", "rb").read(400)


@pytest.mark.parametrize("make, error, line", [
    (lambda: clusterlab.Table("none.dat"), FileNotFoundError, "none.dat"),
    (lambda: clusterlab.Table.create("TabPot.dat").best(1613), ValueError, "size 1613 outside 1..1612"),
    (lambda: clusterlab.Table.create("TabPot.dat").overview(reference="none.txt"), FileNotFoundError, "none.txt"),
    (lambda: clusterlab.Table.create("TabPot.dat").plot("p.png", 0, 10), clusterlab.Error, "--size"),
])
def test_bad_records_input_raises_the_commands_line(make, error, line):
    with pytest.raises(error, match=line):
        make()
