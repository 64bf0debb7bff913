#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working folder work-folder/ from
# examples/ and opens the viewer there on a sample cluster, fitted to the window (the
# viewer's --fit; started by hand without it, the viewer shows its standard start-up view).
#
# The working folder keeps what the programs write (TabPot.dat, record files, lists), so
# a second run goes on with the records of the first: files already there are kept.
#
# With no display ($DISPLAY empty) the viewer runs under Xvfb: the script waits for its
# window, saves a screenshot as work-folder/clusterlab.png, quits the viewer with key q
# and prints where the picture is. It then needs no console input.
#
#   scripts/run.sh [CLUSTER-FILE]      (default: ico55.txt from examples/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
scripts/build.sh

work="$root/work-folder"
mkdir -p "$work"
for f in examples/*.txt examples/TabPot.dat; do
  [ -e "$f" ] && [ "$(basename "$f")" != CMakeLists.txt ] || continue
  [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
cluster=${1:-ico55.txt}
if [ ! -e "$work/$cluster" ] && [ ! -e "$cluster" ]; then
  echo "run.sh: no cluster file $cluster (in $work or here)" >&2
  exit 1
fi
[ -e "$work/$cluster" ] || cluster=$(realpath "$cluster")

viewer="$root/build/bin/clusterlab"
cd "$work"

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening $cluster in $work (keys in README.md; q quits)"
  exec "$viewer" --fit "$cluster"
fi

# ---- no display: a private X server, one picture, then quit -----------------------------
shot="$work/clusterlab.png"
tmp=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x640x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "run.sh: Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
echo "No display: running the viewer on Xvfb $DISPLAY, console in $work/console.txt"

# Without a window manager the window would sit at -1,-1; the toolkit option puts it in
# the corner so the whole frame is on the screen.
"$viewer" -geometry +0+0 --fit "$cluster" </dev/null >"$work/console.txt" 2>&1 &
viewer_pid=$!

win=""
for _ in $(seq 300); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  win=$(xdotool search --onlyvisible --name '^Particles System$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then
  echo "run.sh: the viewer window did not appear; its console:" >&2
  cat "$work/console.txt" >&2
  exit 1
fi
# The first frame clears the window to white.
for _ in $(seq 50); do
  xwd -id "$win" -silent >"$tmp/frame.xwd"
  [ "$(convert "xwd:$tmp/frame.xwd" -format '%[fx:p{5,5}.r+p{5,5}.g+p{5,5}.b]' info:)" = "3" ] && break
  sleep 0.1
done
convert "xwd:$tmp/frame.xwd" "png:$shot"

# The key press ends the program, so xdotool's key release finds no window: not an error.
xdotool key --window "$win" q 2>/dev/null || true
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
echo "Screenshot of the viewer window: $shot"
echo "Viewer console: $work/console.txt (exit status $status)"
exit "$status"
