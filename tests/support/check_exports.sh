#!/usr/bin/env bash
# check_exports.sh <module.so> <header.h or list>...
# Fails unless the module's defined dynamic symbols are exactly the entries
# the headers declare in their extern "C" blocks (a declaration's exported
# name is its __asm__ label where it has one, else its C name), plus the
# names of any plain list file (one a line): no entry missing, nothing
# exported that is not named.
set -u
so=$1
shift
declared() {
  awk '
    /^extern "C" \{/ { inside = 1; next }
    inside && /^\}/ { inside = 0; next }
    inside {
      line = $0
      sub(/\/\/.*/, "", line)
      decl = decl " " line
      if (index(line, ";") == 0) next
      if (match(decl, /__asm__\("[^"]+"\)/)) {
        print substr(decl, RSTART + 9, RLENGTH - 11)
      } else if (index(decl, "(") > 0) {
        name = substr(decl, 1, index(decl, "(") - 1)
        sub(/.*[^A-Za-z0-9_]/, "", name)
        print name
      }
      decl = ""
    }' "$1"
}
want=$(for file in "$@"; do
  case $file in
    *.h) declared "$file" ;;
    *) grep -v '^$' "$file" ;;
  esac
done | LC_ALL=C sort)
if [ -z "$want" ]; then
  echo "no entries declared in $*"
  exit 1
fi
# nm failing (missing, or a file it cannot read) or listing nothing is a
# failure of its own, never an empty list to compare.
if ! symbols=$(nm -D --defined-only "$so"); then
  echo "nm could not read $so"
  exit 1
fi
have=$(echo "$symbols" | awk 'NF {print $NF}' | LC_ALL=C sort)
if [ -z "$have" ]; then
  echo "$so has no defined dynamic symbols"
  exit 1
fi
if [ "$want" != "$have" ]; then
  echo "exports of $so differ from the declarations (< declared only, > exported only):"
  diff <(echo "$want") <(echo "$have")
  exit 1
fi
