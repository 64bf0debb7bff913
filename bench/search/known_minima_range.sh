#!/usr/bin/env bash
# The full search over a range from an empty table, in a fresh folder, on all cores:
# `search 13-150 --time TIME` for each of SEEDS, one after the other. Per seed: how many
# of the sizes with a best known energy (13-60, 75-77, 98, 102-104, 147, 150) end at it,
# which ones miss and by how much, and LJ98's line (the tetrahedral funnel the lattice
# cuts do not reach). Then `search 98 --time TIME98` for each seed: its seconds to its
# best (the summary's to_best).
#   bench/search/known_minima_range.sh [build folder]
# Environment: TIME (300), TIME98 (60), SEEDS ("1 2 3").
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
tool="$(cd "$build/bin" && pwd)/clustertool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
TIME="${TIME:-300}"; TIME98="${TIME98:-60}"; SEEDS="${SEEDS:-1 2 3}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

fresh_table() {   # folder
    rm -rf "$1"; mkdir -p "$1"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$1/TabPot.dat"
}

# The published global minima (known_minima.txt): 13..60, then size energy pairs.
known=$(awk '!/^#/ && $1 >= 13 && $1 <= 60 { printf "%s ", $2 }' "$here/known_minima.txt")
more=$(awk '!/^#/ && $1 > 60 { printf "%s %s ", $1, $2 }' "$here/known_minima.txt")

for seed in $SEEDS; do
    fresh_table "$work/range"
    (cd "$work/range" && "$tool" search 13-150 --time "$TIME" --seed "$seed" > out.txt 2>/dev/null) || true
    awk -v known="$known" -v more="$more" -v seed="$seed" 'BEGIN {
            split(known, k, " "); for (i = 1; i <= 48; i++) want[i + 12] = k[i]
            m = split(more, e, " "); for (i = 1; i < m; i += 2) want[e[i]] = e[i + 1] }
        ($1 in want) { c++; if ($2 <= want[$1] + 1e-6) hit++; else miss = miss sprintf(" %d (+%.6f)", $1, $2 - want[$1]) }
        END { printf "seed %s: %d of %d sizes at the best known energy; missed:%s\n", seed, hit, c, miss == "" ? " none" : miss }' \
        "$work/range/TabPot.dat"
    grep -E '^ +98 ' "$work/range/out.txt" | sed 's/^/    /' || true
done
for seed in $SEEDS; do
    fresh_table "$work/one"
    line="$(cd "$work/one" && "$tool" search 98 --time "$TIME98" --seed "$seed" 2>/dev/null | tail -n 1)"
    echo "search 98 --time $TIME98 --seed $seed: best $(echo "$line" | awk '{ print $2 }'), to_best $(echo "$line" | awk '{ print $NF }') s"
done
