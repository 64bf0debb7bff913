#!/bin/sh
# Drawing benchmark under Xvfb: generates the sample clusters and prints milliseconds per
# frame, plain versus cached, side by side, twice: rendered by Mesa's software rasterizer
# (whole frame, bound by its triangle throughput: the cached form hands it only the
# particle-sphere triangles that can reach a pixel centre), and with Mesa's no-op driver
# (GALLIUM_NOOP=1: what the program and the graphics library spend before the rasterizer;
# there the cached form also pays for choosing the triangles).
# Usage: run_render_bench.sh RENDER_FRAMES CLUSTER_EXAMPLES [FRAMES]
set -e
frames_bin=$1
examples_bin=$2
frames=${3:-20}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$examples_bin" ico 7 ico1415.txt >/dev/null
"$examples_bin" random 3870 1 random3870.txt >/dev/null
"$examples_bin" fcc 9483 fcc9483.txt >/dev/null

display=$(( 100 + $$ % 400 ))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$(( display + 1 ))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -e "/tmp/.X11-unix/X$display" ] && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$(( tries + 1 ))
done
set +e
jobs="particles ico1415.txt 1 particles random3870.txt 1 particles fcc9483.txt 1 grid ico1415.txt gridref ico1415.txt"
echo "== software rasterizer (llvmpipe), whole frame"
DISPLAY=":$display" "$frames_bin" "$frames" $jobs
status=$?
echo "== no-op driver (GALLIUM_NOOP=1), program and library side of a frame"
DISPLAY=":$display" GALLIUM_NOOP=1 "$frames_bin" "$frames" $jobs
[ $? -eq 0 ] || status=1
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
