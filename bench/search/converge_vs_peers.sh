#!/usr/bin/env bash
# Relaxing one random cluster to convergence, side by side in one run: our relaxation to
# convergence (the engine of `clustertool relax --converge`), scipy's L-BFGS-B on a numpy
# energy and gradient, and LAMMPS's `minimize` (lj/cut with a cutoff beyond the cluster,
# so the same all-pairs energy). Same start file, same stop: largest gradient component
# at most 1e-5. Prints each run's line and the time ratios. The two peers run at the same
# time, after ours; PEER_LIMIT (seconds, default none) stops a peer that has not
# finished by then, and its time then counts as at least the limit (a ratio ">=").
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
limit="${PEER_LIMIT:-0}"
peer() {   # peer NAME COMMAND...: its result line, or a line saying where it was stopped
    local name="$1"; shift
    local start=$SECONDS
    if [ "$limit" -gt 0 ]; then
        timeout "$limit" "$@" || echo "$name stopped after $((SECONDS - start)) s unfinished seconds=$limit limit"
    else
        "$@"
    fi
}
peer LAMMPS "$here/lammps_relax.sh" "$work/start.txt" 1e-5 > "$work/lammps.out" &
peer scipy /usr/bin/python3 "$here/scipy_relax.py" "$work/start.txt" --gtol 1e-5 > "$work/scipy.out" &
wait
lammps=$(tail -n 1 "$work/lammps.out"); echo "$lammps"
scipy=$(tail -n 1 "$work/scipy.out"); echo "$scipy"

seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<< "$1"; }
bound() { grep -q ' limit$' <<< "$1" && echo ">=" || echo ""; }
awk -v o="$(seconds "$ours")" -v l="$(seconds "$lammps")" -v s="$(seconds "$scipy")" -v n="$n" \
    -v lb="$(bound "$lammps")" -v sb="$(bound "$scipy")" 'BEGIN {
    printf "n=%d: ours %.2f s, LAMMPS %s%.2f s (ratio %s%.1fx), scipy %s%.2f s (ratio %s%.1fx)\n",
           n, o, lb, l, lb, l / o, sb, s, sb, s / o }'
