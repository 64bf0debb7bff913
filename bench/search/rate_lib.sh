# Shared by the benchmarks that time the search's quenches (sourced, not run).
# Needs $work, a scratch folder.

# Quenches per second of one search run: TOOL N STEPS [option...]; one walker, seed 1,
# a fresh table; the rate is the summary's quenches over its seconds, whichever summary
# layout the build prints.
search_rate() {
    local tool="$1" n="$2" steps="$3"; shift 3
    rm -rf "$work/run"; mkdir -p "$work/run"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$work/run/TabPot.dat"
    "$tool" search "$n" --steps "$steps" -j 1 --seed 1 --table "$work/run/TabPot.dat" "$@" 2>/dev/null |
        awk '$1 ~ /^[0-9]+$/ { old = $6 == "steps"; print (old ? $7 : $6) / (old ? $(NF - 1) : $7) }'
}

# values...: "median (lowest..highest)" in quenches per second, DIGITS decimals (2).
rate_summary() {
    local digits="${DIGITS:-2}"
    printf '%s\n' "$@" | sort -g | awk -v d="$digits" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%8." d "f q/s (%." d "f..%." d "f)", m, v[1], v[NR] }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
