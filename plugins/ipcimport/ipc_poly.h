#pragma once

// Poly elements (Polygon, Polyline, Cutout and the like): a begin point,
// straight and curved steps, flattened to points by a chord tolerance.

#include <span>
#include <vector>

#include "common/geo_types.h"
#include "ipc_context.h"

namespace dova::ipc {

struct ipc_vertex {
    double x = 0, y = 0;    // end point of the step
    double cx = 0, cy = 0;  // centre of a curved step
    bool curve = false;
    bool clockwise = false;
};

// Largest distance of a chord from its arc [inch]: a tenth of a thousandth,
// finer than the copper and silkscreen of a board are made.
inline constexpr double ipc_chord_tolerance_in = 1e-4;

// Straight vertices give their point; a curved one the points of its arc
// from the previous vertex, start and end included, in equal steps no chord
// of which lies further than tolerance [file units] from the arc: at least
// one step per quarter turn, at most one per degree. A curve whose numbers
// are not finite gives nothing.
std::vector<geo_point> ipc_flatten_vertices(std::span<const ipc_vertex> vertices, double tolerance);

struct ipc_poly_element {
    std::vector<geo_point> points;
    double line_width = 0;  // [file units]
    bool filled = false;    // a FillDesc or FillDescRef says FILL
};

// The steps of e flattened, with the width of its LineDesc or LineDescRef
// child (line_width when there is none) and its fill.
ipc_poly_element ipc_read_poly_element(const ipc_reader_context& ctx, const xml_element& e, double line_width = 0);

// The chord tolerance in the file units in force.
double ipc_chord_tolerance(const ipc_reader_context& ctx);

// The width given by e's LineDesc or LineDescRef child [file units];
// fallback when it has none that can be read.
double ipc_line_width(const ipc_reader_context& ctx, const xml_element& e, double fallback);

}  // namespace dova::ipc
