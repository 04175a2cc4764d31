#!/bin/sh
# with_xvfb.sh <screen WxHxD> <command> [args...]
# Runs the command on an X server of its own. Xvfb chooses a free display
# number itself (-displayfd) and says which once it is ready, so test runs
# started side by side (other builds' too) never race for one number, as
# xvfb-run -a does.
set -u
screen=$1
shift
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
i=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 $xpid 2>/dev/null || [ $i -ge 300 ]; then
    echo "Xvfb did not start:"; cat "$dir/log"; exit 1
  fi
  sleep 0.1; i=$((i + 1))
done
# The private display has no session bus. Without an address the bus
# library tries to autolaunch one for the display, and what it read while
# failing stays allocated at exit (a leak the sanitizer build reports).
DBUS_SESSION_BUS_ADDRESS=disabled: DISPLAY=:$(head -n 1 "$dir/display") "$@"
