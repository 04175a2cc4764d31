/*
 * Passes the progress of list operations to the host callback when one is set.
 */
#include "document/host_progress.h"

namespace dova::boardcore {

std::atomic<host_progress_fn> host_progress_callback{nullptr};

void report_list_progress(size_t i, size_t n) {
    // Loaded once, so the null test and the call use the same pointer even if it is replaced
    // meanwhile.
    const host_progress_fn fn = host_progress_callback.load();
    if (!fn || n == 0) return;
    // Item 1 of 3 gives 100 / 3: 33 percent, remainder 1.
    const uint64_t scaled = 100u * static_cast<uint64_t>(i);
    fn(static_cast<int32_t>(scaled / n), static_cast<int32_t>(scaled % n));
}

int32_t forward_progress_to_host(uint32_t percent, uint32_t remainder, uint32_t /*count*/) {
    if (const host_progress_fn fn = host_progress_callback.load())
        fn(static_cast<int32_t>(percent), static_cast<int32_t>(remainder));
    return 0;
}

int32_t ignore_progress(uint32_t, uint32_t, uint32_t) { return 0; }

}  // namespace dova::boardcore
