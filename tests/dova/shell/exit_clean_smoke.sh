#!/bin/sh
# Opens two films in the built program over the real libraries, offscreen,
# lets it paint and quit the normal way with the whole teardown asked for
# (DOVA_TEAR_DOWN=1), and wants exit code 0: whatever the modules leave
# behind must not fault once they are unloaded. Then the same without it, as
# a user's run ends: at once, still 0, and the copied-data socket gone. Two
# boards: a
# generated two-layer one, and an inner layer of a real Allegro board with its
# header-less drill file given without the parameter file beside it, whose
# holes must not widen the fitted view.
# Arguments: program folder, fixtures folder, picture folder.
set -u
bin=$1; fixtures=$2; pictures=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/dova" "$tmp/board" "$tmp/config"
cp "$bin/dova" "$tmp/dova/"
for f in "$bin"/*.so "$bin"/*.bn "$bin"/*.txt; do [ -e "$f" ] && cp "$f" "$tmp/dova/"; done
for d in Language images; do [ -d "$bin/$d" ] && cp -r "$bin/$d" "$tmp/dova/"; done

film() {  # file, pad column x offset in mils
  {
    printf '%%FSLAX24Y24*%%\n%%MOIN*%%\n%%ADD10C,0.0600*%%\n%%ADD11R,0.0800X0.0500*%%\nD10*\n'
    y=0
    while [ $y -le 20000 ]; do printf 'X%06dY%06dD03*\n' "$2" "$y"; y=$((y + 1000)); done
    printf 'D11*\n'
    x=0
    while [ $x -le 30000 ]; do printf 'X%06dY025000D03*\n' "$x"; x=$((x + 1500)); done
    printf 'X000000Y000000D02*\nX030000Y000000D01*\nM02*\n'
  } > "$1"
}
film "$tmp/board/two-top.gtl" 5000
film "$tmp/board/two-bottom.gbl" 25000
cp "$fixtures/gerber-extra/allegro-minnowmax-a1/MinnowMax_lyr2.art" "$tmp/board/"
cp "$fixtures/drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCDRILL.drl" "$tmp/board/"

status=0
mkdir -m 700 "$tmp/run"
run() {  # name, minimal pixels per inch of the fitted view, files...
  name=$1; min_ppi=$2; shift 2
  report="$tmp/$name.jsonl"
  (cd "$tmp/board" && XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" DOVA_VIEW_REPORT="$report" \
    DOVA_EXIT_AFTER_PAINT=1 QT_QPA_PLATFORM=offscreen timeout 120 "$tmp/dova/dova" "$@" >"$tmp/$name.log" 2>&1)
  code=$?
  if [ $code -ne 0 ]; then
    echo "$name: dova exited with $code after its first paint"; tail -20 "$tmp/$name.log"; status=1; return
  fi
  last=$(tail -n 1 "$report")
  for f in "$@"; do
    case "$last" in *"\"name\":\"$f\""*) ;; *) echo "$name: $f is not among the layers: $last"; status=1 ;; esac
  done
  ppi=$(printf '%s' "$last" | sed -n 's/.*"ppi":\([0-9.]*\).*/\1/p')
  if ! awk -v p="$ppi" -v m="$min_ppi" 'BEGIN { exit !(p + 0 >= m) }'; then
    echo "$name: the view fits at $ppi pixels per inch, under $min_ppi: something lies far off the board"; status=1
  fi
  mkdir -p "$pictures"
  [ -e "$report.png" ] && cp "$report.png" "$pictures/$name.png"
  echo "$name: exit 0, $ppi pixels per inch"
}
export DOVA_TEAR_DOWN=1
run two_films 10 two-top.gtl two-bottom.gbl
run allegro_inner_and_drill 20 MinnowMax_lyr2.art MinnowMax_RevA1_NCDRILL.drl
unset DOVA_TEAR_DOWN
run two_films_ended_at_once 10 two-top.gtl two-bottom.gbl
left=$(find "$tmp/run" -type s)
if [ -n "$left" ]; then echo "a run ended at once left its socket behind: $left"; status=1; fi
exit $status
