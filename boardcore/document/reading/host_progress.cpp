#include "document/reading/host_progress.h"

namespace dova::boardcore {

int32_t forward_progress_to_host(uint32_t percent, uint32_t /*remainder*/, uint32_t /*count*/) {
    if (const host_progress_fn fn = host_progress_callback.load()) fn(static_cast<int32_t>(percent));
    return 0;
}

int32_t ignore_progress(uint32_t, uint32_t, uint32_t) { return 0; }

}  // namespace dova::boardcore
