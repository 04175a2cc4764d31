#include "geometry/list_progress.h"

namespace dova::boardcore {

std::atomic<host_progress_fn> host_progress_callback{nullptr};

void report_list_progress(size_t i, size_t n) {
    const host_progress_fn fn = host_progress_callback.load();
    if (!fn || n == 0) return;
    fn(static_cast<int32_t>(100u * static_cast<uint64_t>(i) / n));
}

}  // namespace dova::boardcore
