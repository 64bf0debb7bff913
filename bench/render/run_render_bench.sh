#!/bin/sh
# Drawing benchmark under Xvfb: generates the sample clusters and prints milliseconds per
# frame, plain versus cached, side by side, twice: rendered by Mesa's software rasterizer
# (whole frame, bound by its triangle throughput: the cached form hands it only the
# particle-sphere triangles that can reach a pixel centre), and with Mesa's no-op driver
# (GALLIUM_NOOP=1: what the program and the graphics library spend before the rasterizer;
# there the cached form also pays for choosing the triangles).
# Usage: run_render_bench.sh RENDER_FRAMES CLUSTER_EXAMPLES [FRAMES]
set -e
here=$(cd "$(dirname "$0")" && pwd)
frames_bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples_bin=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
frames=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$examples_bin" ico 7 ico1415.txt >/dev/null
"$examples_bin" random 3870 1 random3870.txt >/dev/null
"$examples_bin" fcc 9483 fcc9483.txt >/dev/null

# Each run gets a display server of its own (the test suite's Xvfb runner).
xvfb_run="$here/../../tests/render/run_under_xvfb.sh"
jobs="particles ico1415.txt 1 particles random3870.txt 1 particles fcc9483.txt 1 grid ico1415.txt gridref ico1415.txt"
status=0
echo "== software rasterizer (llvmpipe), whole frame"
sh "$xvfb_run" "$frames_bin" "$frames" $jobs || status=1
echo "== no-op driver (GALLIUM_NOOP=1), program and library side of a frame"
GALLIUM_NOOP=1 sh "$xvfb_run" "$frames_bin" "$frames" $jobs || status=1
exit $status
