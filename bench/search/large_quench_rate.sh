#!/usr/bin/env bash
# Quenches per second of the search's walk on large clusters in two builds, side by side
# (runs alternating, one walker, a fixed seed, a fresh table per run; the rate is the
# summary's quenches over its seconds): the full search from its lattice starts and
# plain basin hopping from a random cluster, at 500, 1000 and 1600 particles. Prints the
# median and the spread (lowest..highest) over RUNS runs (5) for each case and the ratio
# of the medians (new / old).
#   bench/search/large_quench_rate.sh OLD_BIN NEW_BIN
# Steps per case: STEPS500 (60), STEPS1000 (30), STEPS1600 (12) for the full search,
# half as many for plain basin hopping (whose first quench, of a random cluster, is
# long).
set -euo pipefail
old="$(cd "$1" && pwd)/clustertool"; new="$(cd "$2" && pwd)/clustertool"
RUNS="${RUNS:-5}"; STEPS500="${STEPS500:-60}"; STEPS1000="${STEPS1000:-30}"; STEPS1600="${STEPS1600:-12}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/rate_lib.sh"

for c in "500 $STEPS500" "500 $((STEPS500 / 2)) --plain" "1000 $STEPS1000" "1000 $((STEPS1000 / 2)) --plain" \
         "1600 $STEPS1600" "1600 $((STEPS1600 / 2)) --plain"; do
    o=(); w=()
    for ((k = 0; k < RUNS; k++)); do
        o+=("$(search_rate "$old" $c)")
        w+=("$(search_rate "$new" $c)")
    done
    printf 'N %-5s %-6s old %s  new %s  new/old %.2f\n' "${c%% *}" "$([[ "$c" == *--plain ]] && echo plain || echo full)" \
        "$(rate_summary "${o[@]}")" "$(rate_summary "${w[@]}")" "$(awk -v a="$(median "${w[@]}")" -v b="$(median "${o[@]}")" 'BEGIN { print a / b }')"
done
