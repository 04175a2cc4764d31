#!/bin/sh
# program_copy.sh puts the forwarding shim in front of boardcore.so only
# while that lacks an entry the program binds: a library with every bound
# entry (the shim itself exports exactly those) is copied as it is; one
# lacking _zoom gets the shim, and the missing entry is counted.
# Arguments: program_copy.sh, the shim, the list of bound entries, a library
# lacking _zoom.
set -u
copy=$1; shim=$2; bound=$3; partial=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
: > "$tmp/bin/dova"

cp "$shim" "$tmp/bin/boardcore.so"
"$copy" "$tmp/bin" "$tmp/complete" "$shim" "$bound" || { echo "program_copy.sh failed"; exit 1; }
if [ -e "$tmp/complete/boardcore_real.so" ]; then
  echo "the shim was put in front of a library that has every bound entry"; exit 1
fi

cp "$partial" "$tmp/bin/boardcore.so"
said=$("$copy" "$tmp/bin" "$tmp/partial" "$shim" "$bound") || { echo "program_copy.sh failed"; exit 1; }
if ! cmp -s "$tmp/partial/boardcore.so" "$shim" || ! cmp -s "$tmp/partial/boardcore_real.so" "$partial"; then
  echo "a library lacking _zoom did not get the shim in front of it"; exit 1
fi
case $said in
  *"lacks 1 bound entries"*) ;;
  *) echo "unexpected report: $said"; exit 1 ;;
esac
