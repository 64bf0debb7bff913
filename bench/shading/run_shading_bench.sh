#!/bin/sh
# Shading benchmark under Xvfb: milliseconds per frame of the 1415-particle icosahedron
# with the solid particle shapes lit ("Shaded spheres") against flat, in display modes
# 1 and 2, rendered by Mesa's software rasterizer, and with Mesa's no-op driver
# (GALLIUM_NOOP=1: what the program and the graphics library spend before the rasterizer).
# Usage: run_shading_bench.sh SHADING_FRAMES CLUSTER_EXAMPLES [FRAMES]
set -e
here=$(cd "$(dirname "$0")" && pwd)
frames_bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples_bin=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
frames=${3:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$examples_bin" ico 7 ico1415.txt >/dev/null

xvfb_run="$here/../../tests/render/run_under_xvfb.sh"
status=0
echo "== software rasterizer (llvmpipe), whole frame"
sh "$xvfb_run" "$frames_bin" "$frames" ico1415.txt 1 ico1415.txt 2 || status=1
echo "== no-op driver (GALLIUM_NOOP=1), program and library side of a frame"
GALLIUM_NOOP=1 sh "$xvfb_run" "$frames_bin" "$frames" ico1415.txt 1 ico1415.txt 2 || status=1
exit $status
