#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/host_primitive.h"

// Outline, centre and size and snap samples of the primitives being edited.
// Only kinds 1 to 5 (round, rectangle, track, polygon, curve) with positive
// sign are read; other kinds give nothing.
namespace dova::tools {

// Appends the outline points: a round as 72 points, a rectangle as its four
// corners, a track as its round-ended outline, a polygon as its vertices, a
// curve as its arcs on the 5-degree grid.
void ShapeOutlinePoints(const host_primitive& obj, std::vector<geo_point>& out);

struct shape_measure {
    geo_point centre;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;  // [degrees]
};
inline constexpr int shape_code_round = 1;
inline constexpr int shape_code_box = 2;  // a rectangle or an axis-parallel box
inline constexpr int shape_code_track = 3;
inline constexpr int shape_code_polygon = 4;
inline constexpr int shape_code_curve = 5;
inline constexpr int shape_code_none = -1;

// Centre and size: oriented, a track lies along its line and a polygon or
// curve gets its smallest enclosing rectangle; otherwise the axis box.
// Returns a shape code; shape_code_none (all zeros) for other kinds and
// for a polygon or curve without points.
int ShapeCenterAndSize(bool oriented, const host_primitive& obj, shape_measure& out);

// Snap points of each entry; n is the number of points per side, both ends
// included (n up to 2 adds no side points).
void SampleEditObjPoints(std::span<const host_primitive> entries, int n, std::vector<geo_point>& out);

}  // namespace dova::tools
