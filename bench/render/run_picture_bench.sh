#!/bin/sh
# Seconds per picture of a cluster file, side by side in one run: clustertool render (no
# display server, Mesa's off-screen library) against taking the same picture from the
# viewer's window (a private Xvfb, the viewer, xwd until the window shows that frame).
# Both give the same pixels; the script checks that on every run.
# Usage: run_picture_bench.sh CLUSTERTOOL CLUSTERLAB CLUSTER_EXAMPLES [RUNS]
set -e
here=$(cd "$(dirname "$0")" && pwd)
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
tool=$(abs "$1") viewer=$(abs "$2") examples=$(abs "$3") runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../../examples/TabPot.dat" .
cp "$here/../../examples/ico13.txt" .
"$examples" ico 7 ico1415.txt >/dev/null
"$examples" fcc 9483 fcc9483.txt >/dev/null
now() { date +%s.%N; }
printf '%-14s %14s %14s %8s\n' file "render (s)" "window (s)" ratio
for file in ico13.txt ico1415.txt fcc9483.txt; do
  "$tool" render "$file" -o ref.png
  convert ref.png -depth 8 rgb:ref.rgb
  start=$(now)
  for i in $(seq 1 "$runs"); do "$tool" render "$file" -o out.png; done
  middle=$(now)
  for i in $(seq 1 "$runs"); do sh "$here/window_picture.sh" "$viewer" "$file" ref.rgb out.rgb; done
  end=$(now)
  echo "$start $middle $end $runs $file" | awk '{ r = ($2 - $1) / $4; w = ($3 - $2) / $4;
    printf "%-14s %14.3f %14.3f %7.1fx\n", $5, r, w, w / r }'
done
