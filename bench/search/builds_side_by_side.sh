#!/usr/bin/env bash
# Two builds of clustertool side by side on the work that runs on the numerics library:
#   search38   quenches per second of `search 38 --plain --steps 2000 -j 1 --seed 1`
#   search147  quenches per second of `search 147 --plain --steps 200 -j 1 --seed 1`
#   relax1500  seconds of `relax FILE --converge` on one random 1500-particle cluster
#              (wall clock, and relax1500cpu: processor seconds)
# The runs alternate between the builds, one round old then new, the next new then old,
# so a change in the machine's load falls on both alike and neither always runs first. Each figure is the median over RUNS runs (7) with
# the spread (lowest .. highest); the last column is the speed of the new build over the
# old one from the medians (quenches per second new / old, seconds old / new): above 1
# the new build is faster. Both builds must also give the same results: the
# search's summary line and the relaxed file, times left out.
#   bench/search/builds_side_by_side.sh OLD_BIN NEW_BIN [HELPERS]
# OLD_BIN, NEW_BIN: folders holding clustertool; HELPERS: the folder holding
# bench_converge (default: the bench/ folder beside NEW_BIN), which writes the start.
set -euo pipefail
old="$(cd "$1" && pwd)"; new="$(cd "$2" && pwd)"
helpers="${3:-$new/../bench}"
RUNS="${RUNS:-7}"
for b in "$old" "$new"; do [ -x "$b/clustertool" ] || { echo "no $b/clustertool" >&2; exit 1; }; done
[ -x "$helpers/bench_converge" ] || { echo "no $helpers/bench_converge: build with -DCLUSTERLAB_BENCH=ON" >&2; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
"$helpers/bench_converge" --write-only 1500 1 "$work/start1500.txt" > /dev/null

fresh_table() { awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$1"; }

# One search: prints quenches per second; keeps the summary line without its seconds.
search_run() {   # bin size steps tag
    local dir="$work/$4"; mkdir -p "$dir"; fresh_table "$dir/TabPot.dat"
    local line; line=$("$1/clustertool" search "$2" --plain --steps "$3" -j 1 --seed 1 --table "$dir/TabPot.dat" 2>/dev/null)
    # n best table result steps quenches, whichever layout the build prints
    awk '$1 ~ /^[0-9]+$/ { old = $6 == "steps"; print $1, $2, $3, $4, $5, old ? $7 : $6 }' <<< "$line" > "$dir/result.txt"
    awk '$1 ~ /^[0-9]+$/ { old = $6 == "steps"; print (old ? $7 : $6) / (old ? $(NF - 1) : $7) }' <<< "$line"
}

# One relaxation to convergence: prints its wall-clock and its processor seconds (user
# plus system: less moved by other work on the machine); keeps the relaxed file.
relax_run() {   # bin tag
    local dir="$work/$2"; mkdir -p "$dir"; cp "$work/start1500.txt" "$dir/c1500.txt"
    local a b cpu; a=$(date +%s.%N)
    cpu=$( { TIMEFORMAT='%U %S'; time (cd "$dir" && "$1/clustertool" relax c1500.txt --converge > /dev/null 2>&1); } 2>&1 )
    b=$(date +%s.%N)
    awk -v a="$a" -v b="$b" -v c="$cpu" 'BEGIN { split(c, t, " "); printf "%.3f %.3f\n", b - a, t[1] + t[2] }'
}

: > "$work/times.txt"
for r in $(seq 1 "$RUNS"); do
    sides=$([ $((r % 2)) = 1 ] && echo "old new" || echo "new old")
    for side in $sides; do
        bin=$([ "$side" = old ] && echo "$old" || echo "$new")
        echo "search38 $side $(search_run "$bin" 38 2000 "s38-$side")" >> "$work/times.txt"
        echo "search147 $side $(search_run "$bin" 147 200 "s147-$side")" >> "$work/times.txt"
        read -r wall cpu <<< "$(relax_run "$bin" "r1500-$side")"
        echo "relax1500 $side $wall" >> "$work/times.txt"
        echo "relax1500cpu $side $cpu" >> "$work/times.txt"
    done
    # The same results from both builds, every round.
    for what in s38 s147; do cmp -s "$work/$what-old/result.txt" "$work/$what-new/result.txt" ||
        { echo "the builds differ on $what:" >&2; cat "$work/$what-old/result.txt" "$work/$what-new/result.txt" >&2; exit 1; }; done
    cmp -s "$work/r1500-old/c1500.txt" "$work/r1500-new/c1500.txt" || { echo "the builds relax c1500.txt differently" >&2; exit 1; }
done

stats() {   # what side: "median lowest highest"
    awk -v w="$1" -v s="$2" '$1 == w && $2 == s { t[++n] = $3 } END {
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        m = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        printf "%s %s %s\n", m, t[1], t[n] }' "$work/times.txt"
}

echo "$RUNS runs each, alternating (old-new, new-old, ...); median (lowest .. highest)"
printf "%-12s %-10s %28s %28s %8s\n" figure unit old new speed
for what in search38 search147 relax1500 relax1500cpu; do
    read -r om ol oh <<< "$(stats "$what" old)"; read -r nm nl nh <<< "$(stats "$what" new)"
    unit=$([[ "$what" == relax* ]] && echo seconds || echo quenches/s)
    # For seconds a smaller number is faster: the ratio is old / new there.
    ratio=$(awk -v o="$om" -v n="$nm" -v u="$unit" 'BEGIN { printf "%.3f", u == "seconds" ? o / n : n / o }')
    printf "%-12s %-10s %28s %28s %8s\n" "$what" "$unit" "$om ($ol .. $oh)" "$nm ($nl .. $nh)" "$ratio"
done
echo "both builds gave the same search results and the same relaxed file in every round"
