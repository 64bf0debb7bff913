#!/usr/bin/env bash
# The table pass at the end of a range, measured side by side: `search 13-60 --time TIME -j
# JOBS` from an empty table, with the pass and with --no-table-pass, both at once (same
# machine load), RUNS times. Per run: how many of the 48 sizes end at the best known
# energy in each table, how many sizes the pass recorded and each one's source (its
# "pass N energy neighbour up|down" lines), and where the two tables differ. At the end
# the median and spread (min..max) over the runs.
#   bench/search/table_pass_sweep.sh [build folder]
# Environment: TIME (120), JOBS (8), RUNS (3).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
tool="$(cd "$build/bin" && pwd)/clustertool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
TIME="${TIME:-120}"; JOBS="${JOBS:-8}"; RUNS="${RUNS:-3}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

fresh_table() {   # folder
    mkdir -p "$1"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$1/TabPot.dat"
}

# Best known energies of LJ13..LJ60 (the published global minima, known_minima.txt).
known=$(awk '!/^#/ && $1 >= 13 && $1 <= 60 { printf "%s ", $2 }' "$here/known_minima.txt")

hits() {   # table: sizes 13..60 at the best known energy
    awk -v known="$known" 'BEGIN { split(known, k, " ") } NR >= 14 && NR <= 61 {
        n = NR - 1; hit += $2 <= k[n - 12] + 1e-6 } END { print hit + 0 }' "$1"
}

median_spread() {   # numbers on stdin: "median (min..max)"
    sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%g (%g..%g)", m, v[1], v[NR] }'
}

: > "$work/hits-pass"; : > "$work/hits-nopass"; : > "$work/recorded"
for run in $(seq 1 "$RUNS"); do
    fresh_table "$work/pass-$run"; fresh_table "$work/nopass-$run"
    "$tool" search 13-60 --time "$TIME" -j "$JOBS" --table "$work/pass-$run/TabPot.dat" \
        > "$work/pass-$run/out" 2> "$work/pass-$run/err" &
    "$tool" search 13-60 --time "$TIME" -j "$JOBS" --no-table-pass --table "$work/nopass-$run/TabPot.dat" \
        > "$work/nopass-$run/out" 2> "$work/nopass-$run/err" &
    wait
    hp=$(hits "$work/pass-$run/TabPot.dat"); hn=$(hits "$work/nopass-$run/TabPot.dat")
    echo "$hp" >> "$work/hits-pass"; echo "$hn" >> "$work/hits-nopass"
    passed=$(grep -c '^pass ' "$work/pass-$run/out" || true)
    echo "$passed" >> "$work/recorded"
    sources=$(awk '/^pass / { printf " %d(%s)", $2, $5 }' "$work/pass-$run/out")
    rounds=$(grep 'table pass 13-60:' "$work/pass-$run/err" | awk '{ print $4 " round(s), " $(NF - 1) " s" }')
    differ=$(paste "$work/pass-$run/TabPot.dat" "$work/nopass-$run/TabPot.dat" | awk 'NR >= 14 && NR <= 61 {
        if ($2 < $4 - 1e-6) lower = lower " " $1; if ($2 > $4 + 1e-6) higher = higher " " $1 }
        END { printf "pass lower at:%s; pass higher at:%s", lower ? lower : " none", higher ? higher : " none" }')
    echo "run $run: at the best known energy: with the pass $hp of 48, without $hn of 48;" \
         "the pass recorded $passed sizes (${rounds:-no round}):${sources:- none}; $differ"
done
echo "with the pass:    $(median_spread < "$work/hits-pass") of 48 at the best known energy"
echo "without the pass: $(median_spread < "$work/hits-nopass") of 48 at the best known energy"
echo "sizes the pass recorded: $(median_spread < "$work/recorded")"
