#pragma once

#include <cstdint>
#include <vector>

#include "list/primitives.h"

namespace polycalc {

// One net of a hatch of lines x lines traces at a 0.04 inch pitch, each cut
// into overlapping pieces, pads on every other crossing, and a clearance cut
// in the cells whose index i * lines + j gives `cut_at` modulo `cut_every`:
// one piece near every shape, with many holes.
inline std::vector<shape_ptr> hatched_pour(int lines, int cut_every, int cut_at) {
    constexpr double pitch = 0.04, width = 0.008;
    std::vector<shape_ptr> out;
    int32_t tag = 1;
    auto add = [&](shape_ptr s, bool clear) {
        s->tag = clear ? -tag : tag;
        ++tag;
        out.push_back(std::move(s));
    };
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < lines; ++j) {
            const double a = i * pitch, b = j * pitch;
            add(make_line({b, a}, {b + pitch * 1.2, a}, width), false);
            add(make_line({a, b}, {a, b + pitch * 1.2}, width), false);
            if ((i + j) % 2 == 0) add(make_round({a, b}, 0.016), false);
            if ((i * lines + j) % cut_every == cut_at) add(make_round({a + pitch / 2, b + pitch / 2}, 0.036), true);
        }
    return out;
}

}  // namespace polycalc
