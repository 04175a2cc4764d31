#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// Laser cut paths: the steps the stencil and laser writers translate into
// machine files. Open strokes are traced once along their centre line;
// filled areas are filled with concentric contours cut_path_spacing apart,
// the first lying 0.75 spacing outside the shape.

enum cut_step_code : int32_t {
    CUT_ARC_RADIUS = -1,  // x = y = signed radius [m] of the arc before
    CUT_ARC_CENTRE = 0,   // the centre of the arc before
    CUT_MOVE = 12,        // travel without cutting; begins every contour and open path
    CUT_LINE = 13,        // straight cut from the previous point
    CUT_ARC_END = 17,     // arc cut to here; followed by its centre and radius steps
};

struct cut_step {
    double x = 0.0;  // inches
    double y = 0.0;
    int32_t code = CUT_MOVE;
};

// Distance between concentric contours [in], set by the stencil job writer
// before it asks for cut paths.
extern std::atomic<double> cut_path_spacing;

// A spacing below this [in], or one that would give one shape more than
// cut_path_max_passes contours, is refused: build_cut_path then returns
// cut_path_refused and adds nothing. Such a spacing is a typing error, and
// following it would fill memory or never end.
inline constexpr double cut_path_min_spacing = 1e-5;
inline constexpr double cut_path_max_passes = 1e7;
inline constexpr int32_t cut_path_refused = -1;

class Tbase_shapeEx;

// Tbase_shapeEx::build_cut_path with the spacing given instead of
// cut_path_spacing, for callers that keep their own (the mark fills, whose
// spacing belongs to one job, not to the process).
int32_t build_cut_path(const Tbase_shapeEx& list, std::vector<cut_step>& path, double spacing);

// The radius step value of an arc: diameter * 0.0254 * 0.5 in single
// precision, negative when the arc runs counter-clockwise (end > start).
double cut_arc_radius_value(const arc_vertex& arc);

// Steps of a path of points and arcs: each element's start point (a move
// for the first, lines after), arcs followed by their end, centre and
// radius steps; with close and anything emitted, a line back to the first
// point.
void arc_path_append_cut_steps(const std::vector<arc_vertex>& path, std::vector<cut_step>& steps, bool close);

}  // namespace dova::boardcore
