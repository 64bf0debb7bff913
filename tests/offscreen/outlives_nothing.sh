#!/bin/sh
# Runs a test program in a process group of its own and fails when it fails, or when a
# process it started (an X server, say) is still running after it ended.
# Usage: outlives_nothing.sh program [args]
setsid "$@" &
pid=$!
wait $pid
status=$?
# A server being ended gets a moment to go.
tries=0
while [ -n "$(pgrep -g $pid)" ] && [ $tries -lt 30 ]; do
  sleep 0.1
  tries=$(( tries + 1 ))
done
left=$(pgrep -g $pid)
if [ -n "$left" ]; then
  echo "still running after the test program ended:"
  ps -o pid,args -p $(echo $left | tr ' ' ',')
  kill $left
  exit 1
fi
exit $status
