#!/usr/bin/env bash
# A separate build with AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole test suite under it. Run before resolving work that reads outside
# data or manages memory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# At most half the machine's processors, for the build and the tests alike:
# each sanitized test takes several times its usual memory and time. DOVA_JOBS
# sets fewer on a shared machine.
jobs=${DOVA_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOVA_SANITIZE=ON -DDOVA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
cd build-asan
# Modules are dlopen'ed and never unloaded before exit in some tests; leaks
# are still reported by the leak checker at exit.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@"
