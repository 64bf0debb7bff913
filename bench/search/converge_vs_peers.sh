#!/usr/bin/env bash
# Relaxing one random cluster to convergence, side by side in one run: our relaxation to
# convergence (the engine of `clustertool relax --converge`), scipy's L-BFGS-B on a numpy
# energy and gradient, and LAMMPS's `minimize` (lj/cut with a cutoff beyond the cluster,
# so the same all-pairs energy). Same start file, same stop: largest gradient component
# at most 1e-5. Prints each run's line and the time ratios.
#   bench/search/converge_vs_peers.sh [particles (5000)] [seed (1)] [build folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
n="${1:-5000}"; seed="${2:-1}"; build="${3:-$here/../../build}"
driver="$build/bench/bench_converge"
[ -x "$driver" ] || { echo "no $driver: build the benchmarks first" >&2; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
"$driver" --write-only "$n" "$seed" "$work/start.txt"
cp "$work/start.txt" "$work/ours.txt"

ours=$("$driver" --relax "$work/ours.txt"); echo "$ours"
lammps=$("$here/lammps_relax.sh" "$work/start.txt" 1e-5); echo "$lammps"
scipy=$(/usr/bin/python3 "$here/scipy_relax.py" "$work/start.txt" --gtol 1e-5); echo "$scipy"

seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<< "$1"; }
awk -v o="$(seconds "$ours")" -v l="$(seconds "$lammps")" -v s="$(seconds "$scipy")" -v n="$n" 'BEGIN {
    printf "n=%d: ours %.2f s, LAMMPS %.2f s (ratio %.1fx), scipy %.2f s (ratio %.1fx)\n", n, o, l, l / o, s, s / o }'
