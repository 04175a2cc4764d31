#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "document/work/pcb_work.h"
#include "output/laser/job_readers.h"

using namespace dova::boardcore;

// Run open-ended with: scripts/fuzz.sh stencil_jobs 600 (seeds in
// corpus/stencil_jobs/: jobs of the three formats written by the contour
// record writers, and hand-made damaged ones).
// The first byte chooses the reader (LMD, STC, TCM by its value mod 3), the
// rest is the job. Every read gives 0, 2 or 4; a job not read adds nothing;
// the layer list never passes its limit, and every item read has a
// finite box.

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool finite_or_empty(const geo_rect& r) {
    if (r.x1 > r.x2) return true;
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers' trace lines would drown the fuzzer's own.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    if (size < 1) return 0;
    const std::string_view job(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    int32_t result = 0;
    switch (data[0] % 3) {
    case 0: result = read_lmd_job_bytes(*w, job); break;
    case 1: result = read_stc_job_bytes(*w, job); break;
    default: result = read_tcm_job_bytes(*w, job); break;
    }
    check(result == 0 || result == 2 || result == 4);
    if (result == 2) check(w->layer_count() == 0);
    check(w->layer_count() <= max_layers);
    for (const layer_ptr& l : w->layers) {
        check(l->visible == 1);
        for (const auto& s : l->sublayers)
            for (const item_ptr& i : s->items) check(finite_or_empty(i->bounds));
    }
    return 0;
}
