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

rate() {   # n steps extra-option...: prints quenches per second of one run
    local n="$1" steps="$2"; shift 2
    rm -rf "$work/run"; mkdir -p "$work/run"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$work/run/TabPot.dat"
    "$tool" search "$n" --steps "$steps" -j 1 --seed 1 --table "$work/run/TabPot.dat" "$@" 2>/dev/null |
        awk '$1 ~ /^[0-9]+$/ { print $6 / $7 }'
}

summary() {   # values...: "median (lowest..highest)"
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%8.1f q/s (%.1f..%.1f)", m, v[1], v[NR] }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for c in "38 $STEPS38" "147 $STEPS147"; do
    without=(); with=()
    for ((k = 0; k < RUNS; k++)); do
        without+=("$(rate $c)")
        with+=("$(rate $c --keep "$KEEP" --log "$work/run/search.jsonl")")
    done
    printf 'LJ%-4s without %s  with --keep %s --log %s  with/without %.3f\n' "${c%% *}" "$(summary "${without[@]}")" "$KEEP" \
        "$(summary "${with[@]}")" "$(awk -v a="$(median "${with[@]}")" -v b="$(median "${without[@]}")" 'BEGIN { print a / b }')"
done
