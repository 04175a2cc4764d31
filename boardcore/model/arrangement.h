#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "model/gbr_item.h"

namespace dova::boardcore {

// The value record of the arrangement entry (gbr_layer::arrange_selected):
// the step value of codes 1 to 9 [in or deg], or for code 14 the copy
// count as an int32 in the first four bytes of the same field.
struct arrange_values {
    double value = 0.0;
    double second = 0.0;

    int32_t copy_count() const {
        int32_t n = 0;
        std::memcpy(&n, &value, sizeof n);
        return n;
    }
};
static_assert(sizeof(arrange_values) == 16);

// Arrangement codes. Steps 1 to 9 replace the selection by changed clones
// in the first sub-layer (only traces change); any code without a meaning
// of its own takes that path without a change.
inline constexpr int32_t arrange_move_left = 1;
inline constexpr int32_t arrange_move_right = 2;
inline constexpr int32_t arrange_move_up = 3;
inline constexpr int32_t arrange_move_down = 4;
inline constexpr int32_t arrange_shrink = 5;
inline constexpr int32_t arrange_grow = 6;
inline constexpr int32_t arrange_rotate = 7;
inline constexpr int32_t arrange_narrow = 8;
inline constexpr int32_t arrange_shorten = 9;
inline constexpr int32_t arrange_align_angles = 11;   // turned in place, not recorded
inline constexpr int32_t arrange_align_centres = 12;  // moved in place, not recorded
inline constexpr int32_t arrange_same_shape = 13;     // reshaped in place, not recorded
inline constexpr int32_t arrange_copies_between = 14;
inline constexpr int32_t arrange_nothing = 15;

// Traces whose angles differ from the first's by at most this much are
// aligned [deg].
inline constexpr double align_angle_max_deg = 15.0;
// Copies between two rows: a partner must lie within this distance of
// where the first pair predicts it (0.08 mm) [in].
inline constexpr double copy_partner_tolerance = 0.003149606299212599;
inline constexpr int32_t copy_count_max = 100;

// count copies (1 to copy_count_max) of traces spaced evenly between two
// traces, or between the first and second half of the list paired by
// position; new dark traces without aperture, appended to out. Nothing
// unless every item is a trace, their number is even and at least two,
// and (for more than two) every first-half trace found a partner.
void interpolate_trace_copies(std::span<const item_ptr> items, int32_t count, item_list& out);

}  // namespace dova::boardcore
