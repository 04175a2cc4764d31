#!/usr/bin/env bash
# Fails when a module in the program folder exports a C++ (mangled) symbol.
# The plug-in entries _ZA and _ZA2 are flat C names that merely look mangled.
# A module nm cannot read, or one with no defined dynamic symbols at all,
# fails too: an empty list would pass for a clean one. Data files that only
# carry a .so name (the stroke font) are not ELF objects and are left out.
set -u
bin=$1
command -v nm >/dev/null || { echo "nm is missing (binutils)"; exit 1; }
status=0
found=0
for so in "$bin"/*.so; do
  [ -e "$so" ] || continue
  [ "$(head -c 4 "$so" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  found=1
  if ! symbols=$(nm -D --defined-only "$so"); then
    echo "nm could not read $so"
    status=1
    continue
  fi
  names=$(echo "$symbols" | awk 'NF {print $NF}')
  if [ -z "$names" ]; then
    echo "$so has no defined dynamic symbols"
    status=1
    continue
  fi
  leaks=$(echo "$names" | grep -E '^_Z' | grep -vxE '_ZA|_ZA2')
  if [ -n "$leaks" ]; then
    echo "$so exports C++ symbols:"; echo "$leaks" | head -20
    status=1
  fi
done
[ $found = 1 ] || { echo "no modules in $bin"; exit 1; }
exit $status
