#pragma once

#include <span>
#include <vector>

#include "common/geo_types.h"
#include "odb_contour.h"

namespace dova::odb {

// One step of a path to flatten: a point, or an arc about (x, y).
struct odb_path_vertex {
    double x = 0;
    double y = 0;
    double radius = 0;  // its absolute value is used
    double start = 0;   // [radians]
    double sweep = 0;   // [radians] counter-clockwise positive; 0 marks a point
};

// The polygon points of a path: a point gives itself; an arc its points in
// 5-degree steps from its start, then its end point. The steps are added up
// one by one, so the last step may fall within rounding of the end and both
// points appear (a quarter turn gives 20 points). An arc of more than two
// turns only retraces its circle and is drawn as two turns.
std::vector<geo_point> flatten_odb_path(std::span<const odb_path_vertex> path);

// The path of an outline in degrees.
std::vector<odb_path_vertex> path_of_contour(std::span<const contour_vertex> outline);

}  // namespace dova::odb
