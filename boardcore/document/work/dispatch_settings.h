#pragma once

#include <cstdint>

namespace dova::boardcore {

// Process-wide values that the numbered dispatchers (_all_funs_type,
// _select_test, _d_select_netobj_s) keep for the operations behind them.
// Set and read on the host's user-interface thread.

// The format the stencil job writer uses; back at LMD after every job
// written in another format.
inline constexpr int32_t stencil_format_lmd = 0;
inline constexpr int32_t stencil_format_stc = 1;
inline constexpr int32_t stencil_format_tcm = 2;
extern int32_t stencil_job_format;

// Height of the placement texts [in], given by the host in millimetres.
extern double placement_text_height;

// The match tolerance of pad and pattern comparisons becomes (t, t, 2t)
// only for t strictly between -1e-10 and 1; false, nothing changed,
// otherwise (NaN included).
bool set_match_tolerance_in_range(double t);

}  // namespace dova::boardcore
