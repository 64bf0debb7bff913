"""search: the command line's files with one walker and a seed, new bests on the
calling thread, Ctrl-C and a stop token, and bad options as the command's lines."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import clusterlab
from conftest import new_table


def test_one_walker_and_a_seed_write_what_clustertool_search_writes(tool):
    new_table("cli")
    new_table("py")
    tool("search", "13", "--steps", "300", "--seed", "7", "-j", "1", "--keep", "3", "--table", "cli/TabPot.dat")
    r = clusterlab.search(13, steps=300, seed=7, walkers=1, keep=3, table="py/TabPot.dat")
    for f in ("TabPot.dat", "da013.000", "da013.min.xyz"):
        assert open("py/" + f, "rb").read() == open("cli/" + f, "rb").read(), f
    assert r.status == 0 and len(r) == 1
    s = r[0]
    assert (s.n, s.result, s.steps) == (13, "recorded", 300)
    assert s.best == s.table == clusterlab.Table("py/TabPot.dat").best(13)
    assert str(r).splitlines()[1].split()[:3] == ["13", "%.6f" % s.best, "%.6f" % s.table]


def test_on_best_is_called_on_the_calling_thread_for_every_new_best():
    new_table(".")
    seen = []
    r = clusterlab.search(range(13, 15), steps=200, seed=3, walkers=2, table_pass=False, log="run.jsonl",
                          on_best=lambda b: seen.append((threading.get_ident(), b.n, b.energy, b.source)))
    logged = [json.loads(line) for line in open("run.jsonl")]
    bests = [(e["n"], e["energy"]) for e in logged if e["event"] == "best"]     # the table's 14 decimals
    assert [n for n, _ in bests] == [n for _, n, _, _ in seen]
    assert [e for _, e in bests] == pytest.approx([e for _, _, e, _ in seen], abs=1e-13)
    assert [s.n for s in r] == [13, 14]
    assert seen and {t for t, *_ in seen} == {threading.get_ident()}
    table = clusterlab.Table("TabPot.dat")
    for n in (13, 14):
        energies = [e for _, m, e, _ in seen if m == n]
        assert energies == sorted(energies, reverse=True)        # each one lower
        assert energies[-1] == pytest.approx(table.best(n), abs=1e-13)   # the table keeps 14 decimals


def test_the_search_runs_with_the_interpreters_lock_released():
    new_table(".")
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.001)
    t = threading.Thread(target=count)
    t.start()
    start = time.monotonic()
    clusterlab.search(38, time=1.0, walkers=1, seed=1)
    done.set()
    t.join()
    assert time.monotonic() - start >= 0.9
    assert len(ticks) > 200          # the other thread ran all along


def test_a_token_of_the_callers_stops_the_search_with_its_records_kept():
    new_table(".")
    token = clusterlab.StopToken()
    threading.Timer(0.5, token.request_stop).start()
    start = time.monotonic()
    r = clusterlab.search(38, time=60, walkers=2, stop=token)
    assert time.monotonic() - start < 5
    assert token.stop_requested
    assert r[0].result in ("recorded", "skipped")
    if r[0].result == "recorded":
        assert clusterlab.Table("TabPot.dat").best(38) == r[0].table


def test_an_exception_in_on_best_stops_the_search_and_is_raised():
    new_table(".")
    calls = []

    def fail(best):
        calls.append(best)
        raise RuntimeError("enough")
    start = time.monotonic()
    with pytest.raises(RuntimeError, match="enough"):
        clusterlab.search(38, time=60, walkers=2, on_best=fail)
    assert time.monotonic() - start < 5
    assert len(calls) == 1
    assert clusterlab.Table("TabPot.dat").best(38) <= calls[0].energy   # kept


def test_ctrl_c_ends_the_search_within_a_second_with_keyboard_interrupt():
    new_table(".")
    script = textwrap.dedent("""
        import sys, time, clusterlab
        found = []
        def best(b):
            found.append(b.energy)
            if len(found) == 1:
                print("searching", flush=True)
        try:
            clusterlab.search(38, time=120, walkers=2, on_best=best)
        except KeyboardInterrupt:
            print("interrupted %.17g" % found[-1], flush=True)
            sys.exit(0)
        print("not interrupted", flush=True)
    """)
    p = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True, env=os.environ)
    assert p.stdout.readline().strip() == "searching"
    time.sleep(0.3)
    sent = time.monotonic()
    p.send_signal(signal.SIGINT)
    out = p.stdout.readline().split()
    p.wait(timeout=10)
    assert time.monotonic() - sent < 1.0
    assert p.returncode == 0 and out[0] == "interrupted"
    table = clusterlab.Table("TabPot.dat")
    assert table.best(38) == float(out[1])                 # every record kept
    assert clusterlab.energy(table.record_cluster(38)) == pytest.approx(float(out[1]), abs=1e-9)


@pytest.mark.parametrize("kwargs, error, line", [
    (dict(sizes=1), ValueError, "size 1 outside 2..1612"),
    (dict(sizes=range(20, 13)), ValueError, "not empty"),
    (dict(sizes=range(13, 20, 2)), ValueError, "rises by 1"),
    (dict(sizes=38, walkers=0), ValueError, "-j needs a number of walkers"),
    (dict(sizes=38, step=2.0), ValueError, "--step needs a displacement"),
    (dict(sizes=range(13, 15), target=-50.0), ValueError, "--target stops one size"),
    (dict(sizes=38, unbiased=True, plain=True), ValueError, "--unbiased and --plain"),
    (dict(sizes="38"), TypeError, "sizes must be"),
    (dict(sizes=38, steps=10, table="missing/TabPot.dat"), clusterlab.Error, "TabPot.dat"),
])
def test_bad_options_raise_the_commands_line(kwargs, error, line):
    with pytest.raises(error, match=line):
        clusterlab.search(**kwargs)
    assert not pathlib.Path("missing").exists()
