#pragma once

#include <cstdint>
#include <span>

#include "common/geo_types.h"
#include "geometry/pad_recognition.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// Kind codes of the measurement records.
enum measure_kind : int32_t {
    measure_box = 11,
    measure_circle = 12,
    measure_stroke = 13,
    measure_arc = 14,
    measure_path = 15,
    measure_polygon = 16,
};

// Results of get_shape_pad_params.
enum pad_code : int32_t {
    pad_round = 1,
    pad_rectangle = 2,
    pad_stroke = 3,
    pad_polygon = 4,
    pad_arc = 5,
    pad_none = 10,
};

// Pad parameters, normalised: width >= height, angle in [-1e-5, 359.999], and
// near-square pads folded below 89.5 degrees.
int32_t get_shape_pad_params(const shape_value& shape, pad_params& out);
// A round-ended segment of width w seen as a pad, its length extended by
// extension; always pad_stroke.
int32_t segment_measure_values(geo_point a, geo_point b, double width, double extension, pad_params& out);
// Area covered by a round pen of the width along the path.
double polyline_stroke_area(std::span<const geo_point> path, double width);
// The area the outlines of the two shapes have in common, through the
// installed polygon operations; 0 when either outline has fewer than three
// points or no operations are installed.
double shape_xor_area(const shape_value& a, const shape_value& b);

}  // namespace dova::boardcore
