#!/bin/sh
# Opens a board's files with the built program on the running X server (start
# it inside xvfb-run) through both view-report hooks, then compares the view's
# picture with gerbv's (board_compare). The program runs from a copy of its
# folder (program_copy.sh).
# Arguments: program folder, program_copy.sh's shim and entry list,
# board_compare, picture prefix, then board_compare's options and the files.
set -u
bin=$1; shim=$2; bound=$3; compare=$4; prefix=$5; shift 5
options=""
if [ "${1:-}" = "--type-colours" ]; then options=$1; shift; fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$(dirname "$0")/program_copy.sh" "$bin" "$tmp" "$shim" "$bound" || exit 1
report="$tmp/view.jsonl"
if ! DOVA_VIEW_REPORT="$report" DOVA_EXIT_AFTER_PAINT=1 timeout 120 "$tmp/dova" "$@" >"$tmp/log" 2>&1; then
  echo "dova did not exit 0 after its first board paint"; cat "$tmp/log"; exit 1
fi
grep "boardcore shim" "$tmp/log" | head -5
mkdir -p "$(dirname "$prefix")"
cp "$report" "$prefix.jsonl"
"$compare" $options "$report" "$prefix" "$@"
