#include "document/work/dispatch_settings.h"

#include "model/trace_signature.h"

namespace dova::boardcore {

int32_t stencil_job_format = stencil_format_lmd;
double placement_text_height = 0.0;

namespace {

// The range a host value must lie in to be taken as a match tolerance:
// above it the pads of a board would all compare equal; the small
// negative margin admits a value that rounding pushed below 0.
constexpr double tolerance_low = -1e-10;
constexpr double tolerance_high = 1.0;

}  // namespace

bool set_match_tolerance_in_range(double t) {
    if (!(t > tolerance_low && t < tolerance_high)) return false;
    set_pattern_tolerances(t);
    return true;
}

}  // namespace dova::boardcore
