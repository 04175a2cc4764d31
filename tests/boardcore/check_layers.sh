#!/bin/sh
# boardcore's layers include one way: the geometry kernel only common/ and
# its own headers (platform headers are named by their folder, e.g.
# "dynlib/dynlib.h", and the kernel needs none), the document layer nothing
# of the outputs, nothing below the model of the model, and nothing below
# the selection engine of it. Prints every include against the direction.
root="$1/boardcore"
bad=$(grep -rn '#include "' "$root/geometry" | grep -v '#include "geometry/' | grep -v '#include "common/')
bad="$bad$(grep -rn '#include "output/' "$root/document")"
bad="$bad$(grep -rn '#include "model/' "$root/geometry" "$root/document" "$root/output")"
bad="$bad$(grep -rn '#include "selection/' "$root/geometry" "$root/document" "$root/output" "$root/model")"
if [ -n "$bad" ]; then
  echo "includes against the layer direction:"
  echo "$bad"
  exit 1
fi
