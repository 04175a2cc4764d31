#!/bin/sh
# Starts the built program on a real X server with a board's copper and drill
# files: its window must map within 10 s and the process live 3 s more.
# Run on an X server of its own (with_xvfb.sh). Arguments: dova, screen_grab, picture, files...
set -u
dova=$1; grab=$2; picture=$3; shift 3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$dova" "$@" >"$log" 2>&1 &
pid=$!
found=""
i=0
while [ $i -lt 100 ]; do
  if xdotool search --name "^DOVA : " >/dev/null 2>&1; then found=1; break; fi
  # A boardcore.so that lacks required exports stops start-up at its box.
  if grep -q "boardcore.so cannot be used" "$log"; then
    echo "the built boardcore.so lacks required exports"; cat "$log"; kill $pid; wait $pid 2>/dev/null; exit 1
  fi
  if ! kill -0 $pid 2>/dev/null; then echo "dova ended before its window mapped"; cat "$log"; exit 1; fi
  sleep 0.1; i=$((i + 1))
done
if [ -z "$found" ]; then echo "no window titled 'DOVA : ' within 10 s"; kill $pid; exit 1; fi
sleep 3
if ! kill -0 $pid 2>/dev/null; then echo "dova ended within 3 s of mapping"; exit 1; fi
mkdir -p "$(dirname "$picture")"
QT_QPA_PLATFORM=xcb "$grab" "$picture" || echo "screen grab failed"
kill $pid
wait $pid 2>/dev/null
exit 0
