#pragma once

#include <cstdint>

#include "output/laser/stencil_formats.h"

namespace dova::boardcore {

// Process-wide values that the numbered dispatchers (_all_funs_type,
// _select_test, _d_select_netobj_s) keep for the operations behind them.
// Set and read on the host's user-interface thread.

// The format the stencil job writer uses (stencil_format_*); back at LMD
// after every job written in another format.
extern int32_t stencil_job_format;

// Height of the placement texts [in], given by the host in millimetres.
extern double placement_text_height;

// The match tolerance of pad and pattern comparisons becomes (t, t, 2t)
// only for t strictly between -1e-10 and 1; false, nothing changed,
// otherwise (NaN included).
bool set_match_tolerance_in_range(double t);

}  // namespace dova::boardcore
