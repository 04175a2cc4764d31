#!/usr/bin/env bash
# Open-ended fuzzing of one target with clang's libFuzzer:
#   scripts/fuzz.sh TARGET SECONDS
# DOVA_JOBS=N limits the build to N jobs (a shared machine); default: all cores.
# TARGET is a name from tests/fuzz/CMakeLists.txt (text_conversion, ...).
# New crash inputs land in build-fuzz/crashes-TARGET; add them to the seed
# corpus once fixed, so the normal test run replays them. An input that takes
# over 10 s or 2 GB is a finding too: a reader must refuse it quickly.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 TARGET SECONDS" >&2; exit 2; }
target=$1
seconds=$2
cd "$(dirname "$0")/.."
./scripts/deps.sh
# -O1 keeps asserts and sanitizer reports exact and runs several times as
# many inputs a second as -O0.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DDOVA_LIBFUZZER=ON -DDOVA_SANITIZE=ON -DDOVA_BENCH=OFF -DDOVA_WERROR=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$target" ${DOVA_JOBS:+-j "$DOVA_JOBS"}
work=build-fuzz/corpus-$target
mkdir -p "$work" "build-fuzz/crashes-$target"
cp -n tests/fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
./build-fuzz/bin/fuzz_"$target" "$work" -max_total_time="$seconds" \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/crashes-$target/"
