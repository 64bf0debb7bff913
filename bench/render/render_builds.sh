#!/bin/sh
# Seconds per clustertool render picture of two builds side by side in one run (the runs
# of the two alternate), median over RUNS runs with the fastest and slowest, and the peak
# resident and mapped memory of one run of each. Both builds must give the same picture.
# With LIMIT (kilobytes, as ulimit -v takes it) the new build runs under that limit of the
# address space and the old one without.
# Usage: render_builds.sh OLD_CLUSTERTOOL NEW_CLUSTERTOOL CLUSTER_EXAMPLES [RUNS [LIMIT]]
set -e
here=$(cd "$(dirname "$0")" && pwd)
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
old=$(abs "$1") new=$(abs "$2") examples=$(abs "$3") runs=${4:-9} limit=${5:-unlimited}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../../examples/ico13.txt" "$here/../../examples/fcc_lattice_4000.txt" .
"$examples" ico 7 ico1415.txt >/dev/null
now() { date +%s.%N; }
# the new build, under the limit
limited() { sh -c 'ulimit -v "$0" && exec "$@"' "$limit" "$new" "$@"; }
# median, fastest and slowest of the numbers on standard input
stats() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                             printf "%8.3f [%6.3f %6.3f]", m, v[1], v[NR] }'; }
# peak mapped (VmPeak) and resident (VmHWM) memory in MB, read while the process ends
peak() { "$@" & pid=$!; vm=0; rss=0
         while kill -0 $pid 2>/dev/null; do
           v=$(awk '/VmPeak/ { print $2 }' /proc/$pid/status 2>/dev/null || true)
           r=$(awk '/VmHWM/ { print $2 }' /proc/$pid/status 2>/dev/null || true)
           [ -n "$v" ] && vm=$v; [ -n "$r" ] && rss=$r; sleep 0.005; done
         wait $pid; echo "$((vm / 1024)) $((rss / 1024))"; }
printf '%-22s %-26s %-26s %-12s %-12s\n' picture "old s median [min max]" "new s median [min max]" "old VM/RSS" "new VM/RSS"
for c in "ico13.txt 600x600" "ico1415.txt 600x600" "fcc_lattice_4000.txt 600x600" "fcc_lattice_4000.txt 4000x4000"; do
  set -- $c
  "$old" render "$1" -o old.png --size "$2"
  limited render "$1" -o new.png --size "$2"
  cmp -s old.png new.png || { echo "the builds draw $1 at $2 differently" >&2; exit 1; }
  : > old.t; : > new.t
  for i in $(seq 1 "$runs"); do
    s=$(now); "$old" render "$1" -o old.png --size "$2"; e=$(now)
    echo "$s $e" | awk '{ print $2 - $1 }' >> old.t
    s=$(now); limited render "$1" -o new.png --size "$2"; e=$(now)
    echo "$s $e" | awk '{ print $2 - $1 }' >> new.t
  done
  om=$(peak "$old" render "$1" -o old.png --size "$2"); nm=$(peak sh -c 'ulimit -v "$0" && exec "$@"' "$limit" "$new" render "$1" -o new.png --size "$2")
  printf '%-22s %-26s %-26s %-12s %-12s\n' "${1%.txt} $2" "$(stats < old.t)" "$(stats < new.t)" \
    "$(echo $om | tr ' ' /)" "$(echo $nm | tr ' ' /)"
done
