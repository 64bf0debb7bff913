#!/usr/bin/env bash
# Runs every command of docs/guide.md, in the guide's order, in a fresh temporary folder,
# and copies the pictures those commands make into OUT as guide-*.png (the names the
# guide shows them by). The commands' own output goes to standard output, so a run reads
# as the guide's hunt.
#
#   docs/make_guide_pictures.sh [OUT]     (default OUT: docs/, beside this script)
#
# The programs are those of build/bin/ in this checkout, or of $CLUSTERLAB_BIN. The viewer
# runs on a private Xvfb server (Debian xvfb, xdotool, x11-apps, imagemagick), never on
# your display: its first frame is saved as viewer.png, keys ] and [ step to the second
# frame and back, and q quits it; its console is printed.
#
# The lines between the two "guide's commands" markers are the guide's command lines,
# word for word and in order; the test guide_pictures checks that they stay so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out_arg=${1:-$here}
mkdir -p "$out_arg"
out=$(cd "$out_arg" && pwd)
bin=${CLUSTERLAB_BIN:-$here/../build/bin}
if [ ! -x "$bin/clustertool" ] || [ ! -x "$bin/clusterlab" ]; then
  echo "make_guide_pictures.sh: no clustertool and clusterlab in $bin (build first: scripts/build.sh)" >&2
  exit 1
fi
PATH="$(cd "$bin" && pwd):$PATH"

work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "make_guide_pictures.sh: $*" >&2
  exit 1
}

# Waits up to 30 s for a file to hold a line matching a pattern.
wait_for_line() {
  local file=$1 pattern=$2
  for _ in $(seq 300); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$file" >&2 || true
  fail "the viewer did not print \"$pattern\""
}

# The viewer as the guide starts it, on a private X server: the window's first frame is
# saved as viewer.png in the current folder, ] and [ step to frame 2 and back, q quits.
clusterlab() {
  local console=$work/console.txt
  Xvfb -displayfd 3 -screen 0 640x640x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  local display=":$(head -n1 "$work/display")"
  # Without a window manager the window would sit at -1,-1; the toolkit option puts it
  # in the corner so the whole frame is on the screen.
  DISPLAY=$display command clusterlab -geometry +0+0 "$@" </dev/null >"$console" 2>&1 &
  viewer_pid=$!
  local win=""
  for _ in $(seq 300); do
    kill -0 "$viewer_pid" 2>/dev/null || break
    win=$(DISPLAY=$display xdotool search --onlyvisible --name '^Particles System$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "the viewer window did not appear; its console: $(cat "$console")"
  # The first frame clears the window to white (the screen starts black).
  local drawn=""
  for _ in $(seq 100); do
    DISPLAY=$display xwd -id "$win" -silent >"$work/frame.xwd"
    if [ "$(convert "xwd:$work/frame.xwd" -format '%[fx:p{5,5}.r+p{5,5}.g+p{5,5}.b]' info:)" = "3" ]; then
      drawn=yes
      break
    fi
    sleep 0.1
  done
  [ -n "$drawn" ] || fail "the viewer drew no frame"
  convert "xwd:$work/frame.xwd" -strip "png:viewer.png"
  DISPLAY=$display xdotool key --window "$win" bracketright 2>/dev/null
  wait_for_line "$console" "frame 2 of"
  DISPLAY=$display xdotool key --window "$win" bracketleft 2>/dev/null
  wait_for_line "$console" "frame 1 of"
  # The key press ends the program, so xdotool's key release finds no window: not an error.
  DISPLAY=$display xdotool key --window "$win" q 2>/dev/null || true
  local status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  cat "$console"
  [ "$status" -eq 0 ] || fail "the viewer ended with status $status"
}

cd "$work"
# Each command is shown before it runs, as it would be typed.
trap '[[ $BASH_COMMAND == trap* ]] || echo "\$ $BASH_COMMAND"' DEBUG
# ---- the guide's commands ----
mkdir hunt && cd hunt
clustertool table --new
clustertool search 13-40 --time 10 --log hunt.jsonl --keep 10
clustertool records
clustertool info da038.000
clustertool records --plot records.png
clustertool records --plot per-particle.png --what per-particle --label-magic
clustertool render da038.000 -o lj38.png --fit --radius 0.5 --projection orthographic --outline --shaded --rotate 20,30,0 --size 400x400
clustertool render da038.000 -o lj38.pdf --fit --radius 0.5 --projection orthographic --outline --shaded --rotate 20,30,0
mkdir plain && clustertool table --new plain/TabPot.dat
clustertool search 13-40 --plain --steps 300 -j 1 --seed 1 --table plain/TabPot.dat
clustertool records --compare plain/TabPot.dat
clustertool log hunt.jsonl
clustertool log hunt.jsonl --plot hunt-log.png
clusterlab --fit da038.min.xyz
# ---- end of the guide's commands ----
trap - DEBUG

for picture in records.png per-particle.png lj38.png hunt-log.png viewer.png; do
  [ -s "$work/hunt/$picture" ] || fail "the guide's commands made no $picture"
  cp "$work/hunt/$picture" "$out/guide-$picture"
  echo "picture written to $out/guide-$picture"
done
