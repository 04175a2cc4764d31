#!/bin/sh
# Starts the built program without files on a real X server, over the
# recording boardcore (it binds every export; its canvas is none), and checks
# that the board view shows the background where the window placed it.
# Run inside xvfb-run. Arguments: program folder, fake boardcore module,
# view_check, picture.
set -u
bin=$1; fake=$2; check=$3; picture=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$bin/dova" "$tmp/"
for f in "$bin"/*.so "$bin"/*.bn; do [ -e "$f" ] && cp "$f" "$tmp/"; done
for d in Language images; do [ -d "$bin/$d" ] && cp -r "$bin/$d" "$tmp/"; done
cp "$fake" "$tmp/boardcore.so"
report="$tmp/view.jsonl"
DOVA_VIEW_REPORT="$report" "$tmp/dova" >"$tmp/log" 2>&1 &
pid=$!
i=0
while [ $i -lt 100 ]; do
  [ -s "$report" ] && break
  if ! kill -0 $pid 2>/dev/null; then echo "dova ended before its view painted"; cat "$tmp/log"; exit 1; fi
  sleep 0.1; i=$((i + 1))
done
if [ ! -s "$report" ]; then echo "the view did not paint within 10 s"; cat "$tmp/log"; kill $pid; exit 1; fi
sleep 1
mkdir -p "$(dirname "$picture")"
QT_QPA_PLATFORM=xcb "$check" "$report" "$picture"
code=$?
kill $pid
wait $pid 2>/dev/null
exit $code
