#!/bin/sh
# boardcore's layers include one way: the geometry kernel only common/ and
# its own headers (platform headers are named by their folder, e.g.
# "dynlib/dynlib.h", and the kernel needs none), the document layer nothing
# of the outputs, nothing below the model of the model, and nothing below
# the selection engine of it. The board document (the files that
# document/sources.cmake lists in BOARDCORE_BOARD_SOURCES, with their
# headers; most lie in document/, the document's steps in output/) sits
# above all of them, and nothing else includes its headers.
# Prints every include against the direction.
root="$1/boardcore"
board=$(sed -n '/BOARDCORE_BOARD_SOURCES/,/)/s#.*\(document\|output\)/\([A-Za-z0-9_/]*\)\.cpp.*#\1/\2#p' "$root/document/sources.cmake")
# The flat shells (BOARDCORE_EXPORTS) and their private header sit above the
# board document.
shells=$(sed -n '/BOARDCORE_EXPORTS/,/)/s|.*\(document/[A-Za-z0-9_/]*\)\.cpp.*|\1|p' "$root/document/sources.cmake")
board="$board document/exports/flat_exports_p $shells"
# Drops the lines of grep output that come from board files (a board
# source's private header, "<stem>_p.h", is part of it).
not_board() {
  out=$(cat)
  for stem in $board; do
    out=$(printf '%s\n' "$out" | grep -v "/$stem\(_p\)\?\.\(h\|cpp\):")
  done
  printf '%s' "$out"
}
bad=$(grep -rn '#include "' "$root/geometry" | grep -v '#include "geometry/' | grep -v '#include "common/')
bad="$bad$(grep -rn '#include "output/' "$root/document" | not_board)"
bad="$bad$(grep -rn '#include "model/' "$root/geometry" "$root/document" "$root/output" | not_board)"
bad="$bad$(grep -rn '#include "selection/' "$root/geometry" "$root/document" "$root/output" "$root/model" | not_board)"
for stem in $board; do
  bad="$bad$(grep -rn "#include \"$stem\.h\"" "$root" | not_board)"
done
if [ -n "$bad" ]; then
  echo "includes against the layer direction:"
  echo "$bad"
  exit 1
fi
