#!/bin/sh
# The built program on a real X server reads a large generated copper pour
# given on its command line: the progress strip "Load ..." shows,
# Esc stops the read, the strip goes, the board keeps its layers as before
# the read, and the program answers the next key. Run on an X server of its own (with_xvfb.sh).
# Arguments: dova, screen_grab, picture, shapes (pads; a trace per row of
# 500 pads).
set -u
dova=$1; grab=$2; picture=$3; shapes=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report.jsonl
pour=$work/pour.gbr
awk -v n="$shapes" 'BEGIN {
  print "%FSLAX24Y24*%"; print "%MOIN*%"; print "%ADD10C,0.0300*%"; print "%ADD11R,0.0400X0.0200*%"
  rows = int(n / 500)
  for (r = 0; r < rows; r++) {
    print "D10*"
    for (c = 0; c < 500; c++) printf "X%dY%dD03*\n", c * 400, r * 400
    print "D11*"
    printf "X0Y%dD02*\nX199600Y%dD01*\n", r * 400 + 200, r * 400 + 200
  }
  print "M02*"
}' > "$pour"

DOVA_VIEW_REPORT=$report "$dova" "$pour" >"$work/log" 2>&1 &
pid=$!
fail() { echo "$1"; cat "$work/log"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 1; }
alive() { kill -0 $pid 2>/dev/null; }
# The number of paints reported so far, and the layers of the last one.
paints() { [ -f "$report" ] && wc -l < "$report" || echo 0; }
# Paints while long work runs leave the board alone and tell no layers.
last_layers() { grep '"layers"' "$report" | tail -n 1 | sed 's/.*"layers":\(\[[^]]*\]\).*/\1/'; }

i=0
while ! xdotool search --onlyvisible --name "^Load " >/dev/null 2>&1; do
  grep -q "boardcore.so cannot be used" "$work/log" && fail "the built boardcore.so lacks required exports"
  alive || fail "dova ended before the progress strip showed"
  i=$((i + 1)); [ $i -lt 300 ] || fail "no progress strip within 30 s"
  sleep 0.1
done
mkdir -p "$(dirname "$picture")"
sleep 0.3
QT_QPA_PLATFORM=xcb "$grab" "$picture" || echo "screen grab failed"
alive || fail "dova ended while reading"

xdotool key Escape
i=0
while xdotool search --onlyvisible --name "^Load " >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 600 ] || fail "the strip stayed 60 s after Esc"
  sleep 0.1
done
sleep 1
alive || fail "dova ended after Esc"
layers=$(last_layers)
case "$layers" in
  *pour.gbr*) fail "the stopped read left its layer on the board: $layers" ;;
esac

# The next key is answered: Home fits the board and paints the view.
before=$(paints)
main=$(xdotool search --onlyvisible --name "^DOVA : " | head -n 1)
[ -n "$main" ] || fail "no main window after the stop"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key Home
i=0
while [ "$(paints)" -le "$before" ]; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "no paint within 10 s of the next key"
  sleep 0.1
done
[ "$(last_layers)" = "$layers" ] || fail "the board changed after the stop"
kill $pid
wait $pid 2>/dev/null
echo "stopped read left layers $layers; next key painted"
exit 0
