#!/usr/bin/env bash
# The worker-pool users under ThreadSanitizer: a separate build of the
# programs that merge a layer's regions on worker pools, unite shapes over
# the merge tree's workers, cut pads or outline texts on several threads, or
# anneal cut-order slices on the pool (with the libraries they load), then
# those programs run. Any report of a data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Half the processors, or DOVA_JOBS when set (a shared machine).
jobs=${DOVA_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
programs=(worker_pool_start_tests output_tests layer_regions_tests polycalc_tests laser_thread_tests
  dova_text_outlines_tests dova_text_outlines_fonts_tests cut_order_tests stencil_pad_batch_tests)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOVA_SANITIZE_THREAD=ON -DDOVA_WERROR=OFF \
  -DDOVA_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target "${programs[@]}" polycalc polyclip gapraster
status=0
for p in "${programs[@]}"; do
  echo "== $p"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/"$p" "$@" || status=1
done
exit $status
