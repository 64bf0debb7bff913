#!/bin/sh
# Runs a program under its own Xvfb display and returns the program's exit status.
# Skips (status 77) when Xvfb is not installed; fails when it does not start.
# Usage: run_under_xvfb.sh program [args]
# Xvfb picks a free display itself and writes its number to descriptor 3 (-displayfd),
# as the GUI test harness has it do: no guessing of free numbers, no race with other runs.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed: skipped"; exit 77; }
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
tries=0
# The number is complete once its line end is written; wait up to 30 s.
while [ "$(wc -l < "$numberfile")" -lt 1 ] && [ $tries -lt 300 ] && kill -0 "$xvfb" 2>/dev/null; do
  sleep 0.1
  tries=$(( tries + 1 ))
done
display=$(head -n 1 "$numberfile")
rm -f "$numberfile"
if [ -z "$display" ]; then
  echo "Xvfb did not start"
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
