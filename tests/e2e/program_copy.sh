#!/bin/sh
# Copies the built program folder (the program, its modules, definition
# files, texts and pictures) to a new folder, so a run's settings stay out of
# the build. While the built boardcore.so lacks entries the program binds,
# the copy gets the forwarding shim as boardcore.so in front of it (the real
# one as boardcore_real.so), and the missing entries are named.
# Arguments: program folder, destination, shim module, list of bound entries.
set -eu
bin=$1; dest=$2; shim=$3; bound=$4
mkdir -p "$dest"
cp "$bin/dova" "$dest/"
for f in "$bin"/*.so "$bin"/*.bn "$bin"/*.txt; do [ -e "$f" ] && cp "$f" "$dest/"; done
for d in Language images; do [ -d "$bin/$d" ] && cp -r "$bin/$d" "$dest/"; done
# An nm that fails or lists nothing stops the copy: it would read as a
# library lacking every entry.
nm -D --defined-only "$dest/boardcore.so" > "$dest/.symbols" || { echo "nm could not read boardcore.so"; exit 1; }
awk 'NF == 3 {print $3}' "$dest/.symbols" | sort > "$dest/.exported"
rm -f "$dest/.symbols"
[ -s "$dest/.exported" ] || { echo "boardcore.so lists no defined dynamic symbols"; exit 1; }
missing=$(sort "$bound" | comm -23 - "$dest/.exported")
rm -f "$dest/.exported"
if [ -n "$missing" ]; then
  echo "boardcore.so lacks $(echo "$missing" | wc -l) bound entries; the shim answers them with 0"
  mv "$dest/boardcore.so" "$dest/boardcore_real.so"
  cp "$shim" "$dest/boardcore.so"
fi
