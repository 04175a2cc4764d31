#pragma once

#include <atomic>

namespace dova::boardcore {

// Process-wide switches of the conversion between shapes and polycalc
// lists, all off at load. Pool workers convert shapes while the user-interface
// thread may flip a switch, so they are atomics read relaxed: a conversion
// sees either value, never a torn one. Set one for a single call through
// calc_switch_guard, which puts the previous value back on every return path.

// add_shape_to_calc flattens stroked arcs and the arcs of arc paths into
// line pieces and arc polygons into point polygons: no object with arcs.
extern std::atomic<bool> calc_flatten_arcs;
// add_shape_to_calc adds round-pen tracks and polyline segments as
// square-ended bands instead of round-ended lines.
extern std::atomic<bool> calc_square_tracks;
// calc_list_read_outline returns rounds, lines and rectangles as closed
// outlines (arc polygons and polygons) instead of primitive shapes.
extern std::atomic<bool> calc_read_as_regions;
// Items built from a list skip its clear objects (negative tags).
extern std::atomic<bool> calc_skip_clear_objects;

class calc_switch_guard {
public:
    calc_switch_guard(std::atomic<bool>& which, bool value)
        : which_(which), previous_(which.exchange(value, std::memory_order_relaxed)) {}
    ~calc_switch_guard() { which_.store(previous_, std::memory_order_relaxed); }
    calc_switch_guard(const calc_switch_guard&) = delete;
    calc_switch_guard& operator=(const calc_switch_guard&) = delete;

private:
    std::atomic<bool>& which_;
    bool previous_;
};

}  // namespace dova::boardcore
