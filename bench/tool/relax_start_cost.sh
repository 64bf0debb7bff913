#!/usr/bin/env bash
# What starting a kelvix run costs clustertool relax, side by side for two builds: many
# tiny clusters (where starting the runs is most of the work), relaxed by each build in
# turn on fresh copies of one folder, several rounds; prints the median wall time of
# each build and the spread (smallest and largest).
#   bench/tool/relax_start_cost.sh OLD_BIN NEW_BIN [files] [rounds] [jobs]
set -euo pipefail
old="$(cd "$1" && pwd)"; new="$(cd "$2" && pwd)"
files="${3:-400}"; rounds="${4:-7}"; jobs="${5:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
for ((k = 0; k < files; k++)); do
    awk -v seed="$((7 + k))" 'BEGIN { srand(seed); printf "%5d\n%5d\n%5d\n", 39, 0, 0
        for (i = 0; i < 13; i++) printf "%f %f %f\n", (i % 3) * 1.1 + rand() * 0.05, int(i / 3) % 3 * 1.1, int(i / 9) * 1.1 }' \
        > "$work/src/c$k.txt"
done
run() {   # bin -> seconds
    rm -rf "$work/run"; cp -r "$work/src" "$work/run"
    local start end
    start=$(date +%s.%N)
    "$1/clustertool" relax -j "$jobs" "$work"/run/*.txt > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
: > "$work/old.times"; : > "$work/new.times"
for ((r = 0; r < rounds; r++)); do
    run "$old" >> "$work/old.times"
    run "$new" >> "$work/new.times"
done
report() {
    sort -n "$2" | awk -v name="$1" '{ t[NR] = $1 } END {
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%-4s median %.3f s  (min %.3f, max %.3f, %d rounds)\n", name, m, t[1], t[NR], NR }'
}
report old "$work/old.times"
report new "$work/new.times"
