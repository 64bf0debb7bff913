#!/usr/bin/env bash
# Times `clustertool records` on a full table: every size 2..1612 with a record file
# (compact cuts of the fcc lattice, the energies a smooth formula), plain, with a PNG plot
# and with an SVG plot; and `clustertool render` of a vector figure (SVG and PDF) of the
# 1415-particle Mackay icosahedron. Prints the median of RUNS runs and the spread
# (min..max).
#   bench/records/records_bench.sh [BIN] [RUNS]     (BIN: folder with clustertool; the
#   sample generator cluster_examples is taken from BIN/../helpers)
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import itertools, math
# fcc sites sorted by distance from a site: the N nearest make a compact cluster.
r = 7
sites = [(x, y, z) for x, y, z in itertools.product(range(-r, r + 1), repeat=3) if (x + y + z) % 2 == 0]
sites.sort(key=lambda p: (p[0]**2 + p[1]**2 + p[2]**2, p))
k = 1 / math.sqrt(2)
with open("TabPot.dat", "w") as t:
    for n in range(0, 1613):
        e = 0.0 if n < 2 else -(8.5 * n - 19.5 * n ** (2 / 3) + 7.0 * n ** (1 / 3))
        t.write("%4d  %22.14f\n" % (n, e))
        if n < 2:
            continue
        with open("da%03d.000" % n, "w") as f:
            f.write("%5d\n%5d\n%5d\n" % (3 * n, 0, 1))
            for x, y, z in sites[:n]:
                f.write("%30.25f %30.25f %30.25f\n" % (x * k, y * k, z * k))
PY
median() { sort -g | awk '{a[NR]=$1} END {printf "median %.3f s (spread %.3f..%.3f s, %d runs)", a[int((NR+1)/2)], a[1], a[NR], NR}'; }
for what in "plain" "png" "svg"; do
  case $what in plain) args=();; png) args=(--plot out.png);; svg) args=(--plot out.svg);; esac
  for i in $(seq "$runs"); do
    s=$(date +%s.%N); "$bin/clustertool" records "${args[@]}" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$e - $s" | bc -l
  done | median; echo "  records ${args[*]:-(table only)} on 1611 sizes"
done
"$bin/../helpers/cluster_examples" ico 7 ico1415.txt >/dev/null
for out in figure.svg figure.pdf; do
  for i in $(seq "$runs"); do
    s=$(date +%s.%N)
    "$bin/clustertool" render ico1415.txt -o "$out" --fit --shaded --radius 0.5 >/dev/null 2>&1
    e=$(date +%s.%N)
    echo "$e - $s" | bc -l
  done | median; echo "  render ico1415.txt -o $out --fit --shaded --radius 0.5"
done
