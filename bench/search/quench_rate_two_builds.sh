#!/usr/bin/env bash
# Quenches per second of the search's walk in two builds, side by side: the runs of the
# two builds alternate, so both see the same machine load. One walker, a fixed seed, a
# fresh table per run; the rate is the summary's quenches over its seconds (the walk
# only, not the program's start). Prints the median and the spread (lowest..highest)
# over RUNS runs (7) for each case, and the ratio of the medians (new / old).
#   bench/search/quench_rate_two_builds.sh OLD_BIN NEW_BIN
# Cases: the full search and plain basin hopping on LJ38 (STEPS38, 3000 steps), the
# full search on LJ147 (STEPS147, 300 steps) and plain basin hopping on 1000 particles
# (STEPS1000, 2 steps: three quenches of a random start).
set -euo pipefail
old="$(cd "$1" && pwd)/clustertool"; new="$(cd "$2" && pwd)/clustertool"
RUNS="${RUNS:-7}"; STEPS38="${STEPS38:-3000}"; STEPS147="${STEPS147:-300}"; STEPS1000="${STEPS1000:-2}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/rate_lib.sh"

for c in "38 $STEPS38" "38 $STEPS38 --plain" "147 $STEPS147" "1000 $STEPS1000 --plain"; do
    o=(); w=()
    for ((k = 0; k < RUNS; k++)); do
        o+=("$(search_rate "$old" $c)")
        w+=("$(search_rate "$new" $c)")
    done
    printf 'LJ%-4s %-8s old %s  new %s  new/old %.3f\n' "${c%% *}" "$([[ "$c" == *--plain ]] && echo plain || echo full)" \
        "$(rate_summary "${o[@]}")" "$(rate_summary "${w[@]}")" "$(awk -v a="$(median "${w[@]}")" -v b="$(median "${o[@]}")" 'BEGIN { print a / b }')"
done
