#!/usr/bin/env bash
# What --keep and --log cost a search: quenches per second of one build's search with and
# without `--keep K --log FILE`, runs alternating (one walker, fixed seed, a fresh table
# per run), median and spread over RUNS runs (7), and the ratio with/without.
#   bench/search/keep_log_cost.sh BIN        (BIN: the folder with clustertool)
# Cases: the full search on LJ38 (STEPS38, 3000 steps) and on LJ147 (STEPS147, 300 steps);
# KEEP minima (10) are kept.
set -euo pipefail
tool="$(cd "$1" && pwd)/clustertool"
RUNS="${RUNS:-7}"; STEPS38="${STEPS38:-3000}"; STEPS147="${STEPS147:-300}"; KEEP="${KEEP:-10}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/rate_lib.sh"
DIGITS=1

for c in "38 $STEPS38" "147 $STEPS147"; do
    without=(); with=()
    for ((k = 0; k < RUNS; k++)); do
        without+=("$(search_rate "$tool" $c)")
        with+=("$(search_rate "$tool" $c --keep "$KEEP" --log "$work/run/search.jsonl")")
    done
    printf 'LJ%-4s without %s  with --keep %s --log %s  with/without %.3f\n' "${c%% *}" "$(rate_summary "${without[@]}")" "$KEEP" \
        "$(rate_summary "${with[@]}")" "$(awk -v a="$(median "${with[@]}")" -v b="$(median "${without[@]}")" 'BEGIN { print a / b }')"
done
