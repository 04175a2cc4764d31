#pragma once

#include <span>
#include <vector>

#include "common/geo_types.h"

namespace dova::odb {

// One element of an outline (board profile, package and pin outlines, and
// later symbol contours): a point, or an arc about its centre (x, y) from
// start_angle [degrees, 0..360) turning by sweep [degrees, positive counter-
// clockwise, negative clockwise] at radius. A point has angles and radius 0.
struct contour_vertex {
    bool is_arc = false;
    double x = 0;
    double y = 0;
    double start_angle = 0;
    double sweep = 0;
    double radius = 0;
};

contour_vertex contour_point(double x, double y);

// The arc of an "OC" record from the previous point to end about centre.
// Its radius is taken at the end point. The angles and radius are
// computed in single precision, as the files' other readers do, so every
// reader gives the same arc. An end on the start makes a full turn (360 or
// -360 degrees).
contour_vertex contour_arc(geo_point from, geo_point end, geo_point centre, bool clockwise);

// The host's form of an outline, lengths times factor: a point keeps its
// diameter and angles 0; an arc gives its circle's diameter and its start
// and end angles [degrees]. Replaces out.
void host_arc_vertices(std::span<const contour_vertex> outline, double factor, std::vector<arc_vertex>& out);

}  // namespace dova::odb
