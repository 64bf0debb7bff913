#!/bin/sh
# The picture of a cluster file the way it is taken without clustertool render: a private
# Xvfb, the viewer started on the file, the window read back (xwd) until it shows the
# expected frame, then both ended. Usage: window_picture.sh CLUSTERLAB FILE EXPECTED.rgb OUT.rgb
set -e
clusterlab=$1 file=$2 expected=$3 out=$4
display=$(( 100 + $$ % 400 ))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$(( display + 1 )); done
Xvfb ":$display" -screen 0 640x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
viewer=
cleanup() { [ -n "$viewer" ] && kill "$viewer" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT
while [ ! -e "/tmp/.X11-unix/X$display" ]; do sleep 0.01; done
export DISPLAY=":$display"
"$clusterlab" -geometry +0+0 "$file" </dev/null >/dev/null 2>&1 &
viewer=$!
window=
while [ -z "$window" ]; do window=$(xdotool search --name '^Particles System$' 2>/dev/null | head -1 || true); done
for try in $(seq 1 500); do
  xwd -id "$window" -silent -out frame.xwd 2>/dev/null || continue
  convert xwd:frame.xwd -depth 8 "rgb:$out"
  cmp -s "$out" "$expected" && exit 0
done
echo "the window never showed the expected frame" >&2
exit 1
