#!/usr/bin/env bash
# Times `clustertool records --check-neighbours` beside the plain `clustertool records`
# over the same range, in one run, on a folder that holds a table and its record files
# (for example one left by `clustertool search 13-309 --time 300`). The check only reads,
# so the folder is used as it is. Prints the median of RUNS runs of each and the spread
# (min..max), then the check's own line (quenches, threads, what it found).
#   bench/records/neighbour_check_bench.sh FOLDER [RANGE] [BIN] [RUNS] [THREADS]
#   (RANGE default 13-309; BIN: folder with clustertool, default build/bin; RUNS default
#   7; THREADS default the cores)
set -euo pipefail
folder=$(cd "$1" && pwd)
range=${2:-13-309}
bin=$(cd "${3:-build/bin}" && pwd)
runs=${4:-7}
threads=${5:-$(nproc)}
err=$(mktemp)
trap 'rm -f "$err"' EXIT
cd "$folder"
median() { sort -g | awk '{a[NR]=$1} END {printf "median %.3f s (spread %.3f..%.3f s, %d runs)", a[int((NR+1)/2)], a[1], a[NR], NR}'; }
for what in plain check; do
  case $what in plain) args=();; check) args=(--check-neighbours);; esac
  for i in $(seq "$runs"); do
    s=$(date +%s.%N)
    "$bin/clustertool" records --range "$range" -j "$threads" "${args[@]}" >/dev/null 2>"$err" || true
    e=$(date +%s.%N)
    echo "$e - $s" | bc -l
  done | median; echo "  records --range $range -j $threads ${args[*]:-(no check)}"
done
grep '^neighbour check' "$err" || true
