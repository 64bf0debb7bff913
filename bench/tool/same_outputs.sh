#!/usr/bin/env bash
# Writes what the programs make of a fixed set of inputs into one folder, so the outputs
# of two builds can be compared byte for byte (diff -r):
#   the table and record files of `clustertool search 13-40 --steps 200 -j 1 --seed 7`,
#   the files `clustertool relax -j 4` writes for a set of clusters (and its summary),
#   kelvix's own rewrite of a cluster file, and `clustertool render` pictures.
#   bench/tool/same_outputs.sh BIN OUT      (BIN: the folder with clustertool and kelvix)
set -euo pipefail
bin=$(cd "$1" && pwd)
mkdir -p "$2"; out=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out"/*

# The seconds column and the order in which parallel runs end are not outputs: drop the
# one, sort the lines; which run records first is not either (the files show what won).
normalise_relax() { sed -E 's/ +[0-9]+\.[0-9]+$//' | grep -v '^new best' | sort; }

# search: an empty table, one walker, a fixed seed.
mkdir -p "$out/search" && cd "$out/search"
cp "$src/examples/TabPot.dat" TabPot.dat
"$bin/clustertool" search 13-40 --steps 200 -j 1 --seed 7 > summary.txt 2>/dev/null
# Wall times (seconds and to_best, the last columns) are no outputs: one T for them, and
# the header without to_best, so builds before and after that column compare equal.
sed -i -E -e 's/( +([0-9]+\.[0-9]+|none))+$/ T/' -e 's/  to_best$//' summary.txt
rm -f clusterlab.lock

# relax: the sample clusters, an XYZ file and a list, four at a time.
mkdir -p "$out/relax" && cd "$out/relax"
cp "$src"/examples/{ico13,cubo13,hcp13,to38,ico55,ico147}.txt .
"$bin/clustertool" convert to38.txt to38.xyz >/dev/null
"$bin/clustertool" convert cubo13.txt cubo13.list --to list >/dev/null
cp "$src/examples/TabPot.dat" TabPot.dat
"$bin/clustertool" relax ./{ico13,cubo13,hcp13,to38,ico55,ico147}.txt to38.xyz cubo13.list -j 4 --table TabPot.dat 2>/dev/null \
  | normalise_relax > summary.txt
rm -f clusterlab.lock
mkdir -p "$out/converge" && cd "$out/converge"
cp "$src"/examples/{cubo13,ico147}.txt .
"$bin/clustertool" relax cubo13.txt ico147.txt --converge -j 2 2>/dev/null | normalise_relax > summary.txt

# kelvix by itself.
mkdir -p "$out/kelvix" && cd "$out/kelvix"
cp "$src/examples/to38.txt" da000.txt
echo da000.txt | "$bin/kelvix" > trace.txt

# render: a few clusters in every mode, with labels.
mkdir -p "$out/render" && cd "$out/render"
for f in ico13 to38 ico147 fcc_lattice_4000; do
  cp "$src/examples/$f.txt" .
  for m in 0 2; do "$bin/clustertool" render "$f.txt" -o "$f-m$m.png" --mode $m 2>/dev/null || echo "render $f failed" >> failures.txt; done
  "$bin/clustertool" render "$f.txt" -o "$f-labels.png" --labels --size 400x300 2>/dev/null || true
  rm -f "$f.txt"
done
echo "outputs in $out"
