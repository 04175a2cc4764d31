#!/usr/bin/env bash
# Fails unless the module's defined dynamic symbols are exactly the listed
# names (one per line): no entry missing, nothing extra.
set -u
so=$1
expected=$2
diff <(sort "$expected") <(nm -D --defined-only "$so" | awk '{print $NF}' | sort)
