#!/bin/sh
# The built program on a real X server with a generated copper pour of
# `shapes` pads given on its command line (rows of 500 pads, each row's
# trace touching the next row: one net). A key selects everything, a second
# converts the selection into its merged outline, a union of the whole
# pour: the progress strip "Convert selection" shows within a second, the
# board view keeps painting while the union runs (its paints while busy
# grow), Esc stops it, the strip goes, the board keeps its items and its
# selection, and the program answers the next key. Run inside xvfb-run.
# Arguments: dova, screen_grab, picture, shapes.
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

# A user folder of the test's own with the shipped user files and two
# shortcuts (records of Ctrl, Shift, key code and command, 32-bit little
# endian): Ctrl+Shift+A selects everything (30007), Ctrl+Shift+U turns the
# selection into traces of its merged outline (60038).
export XDG_CONFIG_HOME="$work/config"
user="$XDG_CONFIG_HOME/dova"
mkdir -p "$user"
shipped="$(dirname "$dova")/userfiles"
[ -d "$shipped" ] && cp -R "$shipped" "$user/"
mkdir -p "$user/userfiles"
printf '\001\000\000\000\001\000\000\000\101\000\000\000\067\165\000\000' > "$user/userfiles/usershortkey.so"
printf '\001\000\000\000\001\000\000\000\125\000\000\000\206\352\000\000' >> "$user/userfiles/usershortkey.so"

DOVA_VIEW_REPORT=$report "$dova" "$pour" >"$work/log" 2>&1 &
pid=$!
fail() { echo "$1"; tail -n 40 "$work/log"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 1; }
alive() { kill -0 $pid 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Paints reported so far; paints while long work ran; the layers of the
# last paint that reported them (items and selected counts included).
paints() { [ -f "$report" ] && wc -l < "$report" || echo 0; }
busy_paints() { [ -f "$report" ] && grep -c '"busy":true' "$report" || echo 0; }
last_layers() { grep '"layers"' "$report" 2>/dev/null | tail -n 1 | sed 's/.*"layers":\(\[[^]]*\]\).*/\1/'; }
# Waits until the command ($2 ...) succeeds, at most $1 tenths of a second.
wait_for() {
  tenths=$1; shift
  i=0
  until "$@"; do
    alive || fail "dova ended while waiting for: $*"
    i=$((i + 1)); [ $i -lt "$tenths" ] || return 1
    sleep 0.1
  done
}
pour_read() { last_layers | grep -q '"items":[1-9][0-9]*,"kind":[0-9]*,"name":"[^"]*pour.gbr'; }
all_selected() {
  layers=$(last_layers)
  echo "$layers" | grep -q '"name":"[^"]*pour.gbr[^"]*","selected":[1-9]' || return 1
  # Every layer with items has them all selected.
  ! echo "$layers" | tr '{' '\n' | grep '"items"' |
    sed 's/.*"items":\([0-9]*\).*"selected":\([0-9]*\).*/\1 \2/' | awk '$1 != $2 { bad = 1 } END { exit !bad }'
}
strip_shown() { xdotool search --onlyvisible --name "^Convert selection" >/dev/null 2>&1; }
strip_gone() { ! strip_shown; }

if ! wait_for 600 pour_read; then
  grep -q "boardcore.so cannot be used" "$work/log" && fail "the built boardcore.so lacks required exports"
  fail "the pour was not read within 60 s"
fi
load_gone() { ! xdotool search --onlyvisible --name "^Load " >/dev/null 2>&1; }
wait_for 300 load_gone || fail "the read's strip stayed"
sleep 1
main=$(xdotool search --onlyvisible --name "^DOVA : " | head -n 1)
[ -n "$main" ] || fail "no main window"
# Without a window manager keys go to the focus window, or to the window
# under the pointer: the pointer rests on the board view's corner as well.
focus() {
  xdotool mousemove --window "$main" 120 160
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
}
# Ctrl+Shift+key pressed and released at a typist's pace; the program's
# commands run when the key goes up, which sets released [ms].
chord() {
  xdotool keydown ctrl; xdotool keydown shift; xdotool keydown "$1"; sleep 0.05
  xdotool keyup "$1"; released=$(now_ms); xdotool keyup shift; xdotool keyup ctrl
}
# A key sent while the window settles after the read may go astray: sent
# again until the selection shows.
tries=0
until all_selected; do
  tries=$((tries + 1)); [ $tries -le 3 ] || fail "Ctrl+Shift+A did not select the pour: $(last_layers)"
  focus
  chord a
  wait_for 100 all_selected
done
selected=$(last_layers)

# The key, sent again (at most three times) when the main window has not
# taken it: the time counts from the release of the key the strip followed.
sleep 1
tries=0
until [ $tries -ge 3 ] || strip_shown; do
  tries=$((tries + 1))
  focus
  chord u
  i=0
  until strip_shown || [ $i -ge 60 ]; do i=$((i + 1)); sleep 0.05; done
done
strip_shown || fail "no progress strip after three conversion keys: $(last_layers)"
shown_after=$(($(now_ms) - released))
[ $tries -eq 1 ] || echo "the conversion key was sent $tries times"
[ "$(last_layers)" = "$selected" ] || fail "the board changed before the strip showed: $(last_layers)" 
echo "the strip showed ${shown_after} ms after the key"
[ "$shown_after" -le 1000 ] || fail "the strip showed after ${shown_after} ms, not within 1 s"
busy=$(busy_paints)
sleep 1
busy_later=$(busy_paints)
echo "paints while the union ran: $busy, a second later $busy_later"
[ "$busy_later" -ge $((busy + 3)) ] || fail "the board view did not repaint while the union ran"
strip_shown || fail "the union ended before Esc: too little work to stop"
mkdir -p "$(dirname "$picture")"
QT_QPA_PLATFORM=xcb "$grab" "$picture" || echo "screen grab failed"

xdotool key Escape
wait_for 100 strip_gone || fail "the strip stayed 10 s after Esc"
sleep 0.5
alive || fail "dova ended after Esc"

# The next key is answered: Home fits the board and paints it, unchanged.
before=$(paints)
focus
xdotool key Home
more_paints() { [ "$(paints)" -gt "$before" ] && [ -n "$(tail -n 1 "$report" | grep '"layers"')" ]; }
wait_for 100 more_paints || fail "no paint within 10 s of the next key"
[ "$(last_layers)" = "$selected" ] || fail "the board changed: before $selected, after $(last_layers)"
kill $pid
wait $pid 2>/dev/null
echo "stopped union left the board as it was; next key painted"
exit 0
