#!/usr/bin/env bash
# The unbiased search (--unbiased: random starts only, lattice-search, surface and
# rotation moves, a population of walkers) against plain basin hopping, side by side:
#   lj38   time to LJ38's best known energy (-173.928427), one walker (-j 1), SEEDS seeds
#          (10): --unbiased and --plain run alternately seed by seed; median, quartiles
#          and range of each, and the ratio of the medians (plain / unbiased)
#   lj75   time to LJ75's (-397.492331) with --unbiased on WALKERS walkers (8), for
#          SEEDS75 seeds (3), LIMIT75 seconds (300) each
#   bench/search/unbiased_bench.sh [lj38|lj75|all] [build folder]
# Runs that miss within the limit (LIMIT, 120 s for LJ38) count as the limit, marked ">".
# Run one at a time on a quiet machine: the times are wall-clock seconds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
what="${1:-all}"; build="${2:-$here/../../build}"
tool="$(cd "$build/bin" && pwd)/clustertool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
SEEDS="${SEEDS:-10}"; LIMIT="${LIMIT:-120}"; SEEDS75="${SEEDS75:-3}"; LIMIT75="${LIMIT75:-300}"; WALKERS="${WALKERS:-8}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

fresh_table() {   # folder
    mkdir -p "$1"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$1/TabPot.dat"
}

# One run: prints "kind seed seconds reached quenches".
run() {   # kind n target walkers limit seed
    local kind="$1" n="$2" target="$3" walkers="$4" limit="$5" seed="$6" dir="$work/$1-$2-$6"
    fresh_table "$dir"
    local start end line
    start=$(date +%s.%N)
    line=$("$tool" search "$n" "--$kind" --target "$target" --time "$limit" -j "$walkers" --seed "$seed" \
           --table "$dir/TabPot.dat" 2>/dev/null | awk '$1 ~ /^[0-9]+$/' | tail -n 1)
    end=$(date +%s.%N)
    awk -v k="$kind" -v s="$seed" -v a="$start" -v b="$end" -v t="$target" -v line="$line" 'BEGIN {
        split(line, f, " "); reached = f[2] != "" && f[2] + 0 <= t + 1e-6
        q = f[6] == "steps" ? f[7] : f[6]   # whichever summary layout the build prints
        printf "%s %s %.3f %d %s\n", k, s, b - a, reached, q }'
}

# Median, quartiles and range of one kind's seconds in file (misses count as limit).
summary() {   # file kind limit
    awk -v k="$2" -v lim="$3" '$1 == k { t[++n] = $4 ? $3 : lim; miss += !$4 } END {
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        m = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        q1 = t[int((n + 3) / 4)]; q3 = t[int((3 * n + 3) / 4)]
        printf "%.3f %.3f %.3f %.3f %.3f %d %d\n", m, q1, q3, t[1], t[n], n - miss, n }' "$1"
}

if [[ "$what" == lj38 || "$what" == all ]]; then
    : > "$work/lj38.txt"
    for s in $(seq 1 "$SEEDS"); do
        for kind in unbiased plain; do run "$kind" 38 -173.928427 1 "$LIMIT" "$s" >> "$work/lj38.txt"; done
    done
    echo "kind seed seconds reached quenches"
    sort -k1,1 -k2,2n "$work/lj38.txt"
    for kind in unbiased plain; do
        read -r m q1 q3 lo hi hit all <<< "$(summary "$work/lj38.txt" "$kind" "$LIMIT")"
        echo "LJ38 -j 1 --$kind: median $m s, quartiles $q1..$q3 s, range $lo..$hi s ($hit/$all reached in $LIMIT s)"
        eval "median_$kind=$m"
    done
    awk -v p="$median_plain" -v u="$median_unbiased" 'BEGIN { printf "LJ38 ratio of medians plain / unbiased: %.2fx\n", p / u }'
fi

if [[ "$what" == lj75 || "$what" == all ]]; then
    : > "$work/lj75.txt"
    for s in $(seq 1 "$SEEDS75"); do run unbiased 75 -397.492331 "$WALKERS" "$LIMIT75" "$s" | tee -a "$work/lj75.txt"; done
    read -r m q1 q3 lo hi hit all <<< "$(summary "$work/lj75.txt" unbiased "$LIMIT75")"
    echo "LJ75 -j $WALKERS --unbiased: median $m s, range $lo..$hi s ($hit/$all reached in $LIMIT75 s)"
fi
