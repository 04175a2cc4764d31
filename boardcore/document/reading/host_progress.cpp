#include "document/reading/host_progress.h"

#include "common/polycalc_api.h"

namespace dova::boardcore {

int32_t forward_progress_to_host(uint32_t percent, uint32_t /*remainder*/, uint32_t /*count*/) {
    return report_host_progress(static_cast<int32_t>(percent)) ? 0 : polycalc_api::progress_stop;
}

int32_t ignore_progress(uint32_t, uint32_t, uint32_t) { return 0; }

}  // namespace dova::boardcore
