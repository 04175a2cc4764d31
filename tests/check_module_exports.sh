#!/usr/bin/env bash
# Fails when a module in the program folder exports a C++ (mangled) symbol.
# The plug-in entries _ZA and _ZA2 are flat C names that merely look mangled.
set -u
bin=$1
status=0
found=0
for so in "$bin"/*.so; do
  [ -e "$so" ] || continue
  found=1
  leaks=$(nm -D --defined-only "$so" | awk '{print $NF}' | grep -E '^_Z' | grep -vxE '_ZA|_ZA2')
  if [ -n "$leaks" ]; then
    echo "$so exports C++ symbols:"; echo "$leaks" | head -20
    status=1
  fi
done
[ $found = 1 ] || { echo "no modules in $bin"; exit 1; }
exit $status
