#!/usr/bin/env python3
"""Checks of a table a long `clustertool search N-M --log LOG` left behind.

    bench/search/whole_table_check.py FOLDER [--log LOG] [--range 13-1612]
                                     [--tool clustertool] [--pass-time S] [-j J]
                                     [--second FOLDER]

FOLDER holds TabPot.dat and its da%03d.000 records. Printed:
  - how many sizes of the range have a record;
  - the sizes with a best known energy we can check (13-60, and a few larger ones), at it
    or not;
  - the Mackay icosahedra 309, 561, 923, 1415 against their relaxed energies;
  - the pair-energy rule (the records command's own check);
  - with --pass-time S: the table pass over the range on a copy of the folder (S seconds):
    how many sizes it still improves, as a share of the range;
  - with --log: each size's search time to its last improvement (the seconds spent on
    that size until then, over all its rounds) and the sizes that took most;
  - with --second FOLDER: how many sizes agree with a second run's table within 1e-6,
    and where they differ.
"""
import argparse
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The published global minima we can check (known_minima.txt beside this script).
KNOWN = {}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "known_minima.txt")) as _f:
    for _line in _f:
        if _line.strip() and not _line.startswith("#"):
            _n, _e = _line.split()
            KNOWN[int(_n)] = float(_e)
# The relaxed Mackay icosahedra (the search's lattice start, relaxed on all pairs).
MACKAY = {309: -2007.218985, 561: -3842.393626, 923: -6552.722600, 1415: -10308.889017}


def read_table(path):
    table = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                e = float(parts[1])
                if e != 0.0:
                    table[int(parts[0])] = e
    return table


def time_to_last_improvement(log, first, last):
    """Per size: (seconds of search on it until its last new best, total seconds, source)."""
    intervals = {}   # n -> [(start, end)]
    bests = {}       # n -> (t, found)
    passes = {}
    with open(log) as f:
        for line in f:
            try:
                ev = json.loads(line)
            except ValueError:
                continue
            kind = ev.get("event")
            n = ev.get("n")
            if kind == "size" and n is not None:
                intervals.setdefault(n, []).append((ev["t"] - ev["seconds"], ev["t"]))
            elif kind == "best" and n is not None:
                bests[n] = (ev["t"], ev.get("found", "?"))
            elif kind == "pass" and n is not None:
                passes[n] = ev["t"]
    out = {}
    for n in range(first, last + 1):
        spans = sorted(intervals.get(n, []))
        total = sum(e - s for s, e in spans)
        if n not in bests:
            continue
        tb, found = bests[n]
        spent = 0.0
        for s, e in spans:
            if tb >= e:
                spent += e - s
            elif tb >= s:
                spent += tb - s
                break
        if n in passes and passes[n] > tb:
            found = "table pass"
        out[n] = (spent, total, found)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--log")
    ap.add_argument("--range", default="13-1612")
    ap.add_argument("--tool", default="clustertool")
    ap.add_argument("--pass-time", type=float, default=0)
    ap.add_argument("-j", type=int, default=os.cpu_count())
    ap.add_argument("--second")
    a = ap.parse_args()
    first, last = (int(v) for v in a.range.split("-"))
    table_path = os.path.join(a.folder, "TabPot.dat")
    table = read_table(table_path)

    sizes = range(first, last + 1)
    missing = [n for n in sizes if n not in table]
    print(f"recorded: {len(sizes) - len(missing)} of {len(sizes)} sizes"
          + (f"; without a record: {missing[:20]}{' ...' if len(missing) > 20 else ''}" if missing else ""))

    checked = [n for n in sorted(KNOWN) if first <= n <= last]
    off = [(n, table.get(n), KNOWN[n]) for n in checked if n not in table or table[n] > KNOWN[n] + 1e-6]
    below = [n for n in checked if n in table and table[n] < KNOWN[n] - 1e-6]
    print(f"best known energies: {len(checked) - len(off)} of {len(checked)} checkable sizes at them"
          + "".join(f"; {n} at {e} (known {k})" for n, e, k in off)
          + (f"; below the known value (check!): {below}" if below else ""))

    for n, e in MACKAY.items():
        if first <= n <= last:
            got = table.get(n)
            state = "at it" if got is not None and abs(got - e) <= 1e-6 else (
                "below it" if got is not None and got < e else "above it")
            print(f"Mackay {n}: {got} (relaxed icosahedron {e}): {state}")

    r = subprocess.run([a.tool, "records", table_path, "--range", a.range, "--csv"],
                       capture_output=True, text=True)
    rows = list(csv.DictReader(io.StringIO(r.stdout)))
    files_bad = [row["n"] for row in rows if row["check"] != "ok"]
    breaks = [row["n"] for row in rows if row["breaks_pair_rule"] == "yes"]
    print(f"records (status {r.returncode}): {len(rows)} rows; record files not ok: "
          f"{files_bad if files_bad else 'none'}; pair-energy rule broken at: {breaks if breaks else 'none'}")

    if a.pass_time > 0:
        work = tempfile.mkdtemp()
        try:
            for name in os.listdir(a.folder):
                if name == "TabPot.dat" or re.fullmatch(r"da\d{3,4}\.000", name):
                    shutil.copy(os.path.join(a.folder, name), work)
            p = subprocess.run([a.tool, "search", a.range, "--table-pass", "--time", str(a.pass_time),
                                "-j", str(a.j), "--table", os.path.join(work, "TabPot.dat")],
                               capture_output=True, text=True)
            improved = [l.split()[1] for l in p.stdout.splitlines() if l.startswith("pass ")]
            share = 100.0 * len(improved) / len(sizes)
            print(f"table pass after the run ({a.pass_time:g} s budget, status {p.returncode}): improved "
                  f"{len(improved)} of {len(sizes)} sizes ({share:.2f} %): {' '.join(improved[:40])}")
        finally:
            shutil.rmtree(work)

    if a.log:
        t = time_to_last_improvement(a.log, first, last)
        if t:
            spent = sorted(v[0] for v in t.values())
            med = spent[len(spent) // 2]
            print(f"time to the last improvement, per size: median {med:.1f} s, "
                  f"90th percentile {spent[int(0.9 * (len(spent) - 1))]:.1f} s, max {spent[-1]:.1f} s")
            for lo, hi in ((first, 150), (151, 400), (401, 1000), (1001, last)):
                part = sorted(v[0] for n, v in t.items() if lo <= n <= hi)
                if part:
                    tot = [v[1] for n, v in t.items() if lo <= n <= hi]
                    print(f"  {lo}-{hi}: median {part[len(part) // 2]:.1f} s to the last improvement, "
                          f"max {part[-1]:.1f} s; {sum(tot):.0f} s of search on these sizes")
            slowest = sorted(t.items(), key=lambda kv: -kv[1][0])[:15]
            print("  took most: " + ", ".join(f"{n} {v[0]:.0f} s ({v[2]})" for n, v in slowest))

    if a.second:
        other = read_table(os.path.join(a.second, "TabPot.dat"))
        both = [n for n in sizes if n in table and n in other]
        agree = [n for n in both if abs(table[n] - other[n]) <= 1e-6]
        lower = [n for n in both if table[n] < other[n] - 1e-6]
        higher = [n for n in both if table[n] > other[n] + 1e-6]
        print(f"against {a.second}: {len(agree)} of {len(both)} sizes agree within 1e-6; "
              f"lower here at {lower}; lower there at {higher}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
