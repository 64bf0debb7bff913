#!/bin/sh
# Runs a program under its own Xvfb display and returns the program's exit status.
# Skips (status 77) when Xvfb is not installed. Usage: run_under_xvfb.sh program [args]
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed: skipped"; exit 77; }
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
DISPLAY=":$display" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
