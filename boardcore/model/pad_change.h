#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"
#include "common/pad_change_request.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// The pad list the host's pad tool reads between its query and its apply
// (gbr_layer::change_selected_pads). points keeps the host's layout: the
// selection's box as two corners, then six information points per
// selected item that has them (gbr_item::append_outline: position;
// width, height; angle, area; ...). entry_of[k] is where item k's six
// points start, or -1 for an item without them (a text), so one such item
// never shifts the later pads onto their neighbours' sizes.
// One for the process, used from the interface thread.
struct stored_pad_list {
    std::vector<geo_point> points;
    std::vector<int32_t> entry_of;
};
stored_pad_list& pad_list();

// Points of one item's entry, and where its size and angle are.
inline constexpr int32_t pad_entry_points = 6;
inline constexpr int32_t pad_entry_size = 1;   // x width, y height
inline constexpr int32_t pad_entry_angle = 2;  // x angle

// Rounded rectangles: only above this radius, and when the switch is
// above one half [in].
inline constexpr double pad_round_min_radius = 1e-6;
inline constexpr double pad_round_switch_above = 0.5;

// The shape of a changed pad of width w and height h before it is turned
// and placed: by the request's kind, a circle or rectangle at its centre
// offset, a rounded rectangle, an oblong track or the four-arc oval (for
// which a pad taller than wide is built wide and angle grows by 90). No
// payload for any other kind.
shape_value changed_pad_shape(const pad_change_request& request, double w, double h, double& angle);

}  // namespace dova::boardcore
