#!/usr/bin/env bash
# The large clusters' quench (relaxNearFirst) of two trees side by side: each runs
# bench_near_first_minima on the same STARTS (30) random N-particle starts (1000) and on
# their minima kicked by KICK (0.25), in JOBS (3) parts at once. Prints, per kind of
# start, how often the old tree's near-first quench ends within 1e-6 of its all-pairs
# quench, how often the new tree's ends within 1e-6 of the old's, and the total seconds.
#   bench/search/near_first_minima.sh OLD_TREE NEW_BUILD
# OLD_TREE is a source tree with its build in OLD_TREE/build (the program is compiled
# there against its numerics and common libraries); NEW_BUILD a build folder holding
# bench/bench_near_first_minima.
set -euo pipefail
old="$(cd "$1" && pwd)"; new="$(cd "$2" && pwd)/bench/bench_near_first_minima"
N="${N:-1000}"; STARTS="${STARTS:-30}"; KICK="${KICK:-0.25}"; JOBS="${JOBS:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O2 -I"$old" -o "$work/old" "$here/near_first_minima.cpp" \
    "$old/build/numerics/libclusterlab_numerics.a" "$old/build/common/libclusterlab_common.a"
per=$(( (STARTS + JOBS - 1) / JOBS ))
for tool in old new; do
    bin="$work/old"; [[ $tool == new ]] && bin="$new"
    for ((j = 0; j < JOBS; j++)); do
        first=$(( 1 + j * per )); count=$(( STARTS - j * per < per ? STARTS - j * per : per ))
        (( count > 0 )) && "$bin" "$N" "$count" "$KICK" "$first" > "$work/$tool.$j" &
    done
    wait
    cat "$work/$tool".* | awk '$1 ~ /^[0-9]+$/' | sort -k1,1n -k2,2 > "$work/$tool.all"
done
paste -d' ' "$work/old.all" "$work/new.all" | awk '
function near(a, b) { return (a - b < 1e-6 && b - a < 1e-6) }
{ n[$2]++; same[$2] += near($3, $4); kept[$2] += near($4, $10); told[$2] += $6; tnew[$2] += $12 }
END { for (k in n) printf "%-7s starts %d  old near-first = old all-pairs %d  new near-first = old near-first %d  near-first seconds old %.2f new %.2f\n",
                        k, n[k], same[k], kept[k], told[k], tnew[k] }'
