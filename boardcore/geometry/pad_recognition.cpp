/*
 * Judges whether an outline can stand for a rectangular or square pad. Both entry points fit the
 * smallest enclosing rectangle, store its centre, size and angle, and compare the outline's area
 * with width times height. An outline that doesn't fill the rectangle is then turned about the
 * rectangle's centre and compared with itself, a quarter turn before a half turn. The polygon
 * version measures the fill relative to the area and leaves the angle as fitted; the arc path
 * version flattens first, uses an absolute limit and snaps angles.
 */
#include "geometry/pad_recognition.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/polygon_operations.h"

namespace dova::boardcore {

namespace {

std::atomic<double> match_tolerance{shape_match_tolerance_default};

constexpr double fill_relative = 0.001;        // polygon: |A - w h| below this share of A
constexpr double fill_absolute = 0.002;        // arc path: |A - w h| below this [sq in]
constexpr double square_fill_sides = 0.0002;   // filled rectangle: square below this side difference [in]
constexpr double square_sides = 0.0001;        // any outline: square below this side difference [in]
constexpr double coincide_share = 0.01;        // turned copy shares all but this part of the area
constexpr double snap_angle_deg = 1.0;

// The outline, moved so that the rectangle's centre is the origin, shares
// (almost) all its area with its copy turned by angle.
bool coincides_turned(std::span<const geo_point> outline, geo_point centre, double area, double angle) {
    // Centring comes first because rotate_points turns about the origin. With area 2.0 the two
    // copies must share more than 1.98.
    std::vector<geo_point> moved(outline.begin(), outline.end());
    for (geo_point& p : moved) p = {p.x - centre.x, p.y - centre.y};
    std::vector<geo_point> turned(moved);
    rotate_points(turned.data(), static_cast<int32_t>(turned.size()), angle);
    return std::fabs(area - polygons_common_area(moved, turned)) < coincide_share * area;
}

// The angle becomes 0, not the value it was near: 179.6 against 180 gives 0.
void snap_angle(double& angle, double to) {
    if (std::fabs(angle - to) < snap_angle_deg) angle = 0.0;
}

void take_rect(pad_params& out, const enclosing_rect& r) {
    out.centre = r.centre;
    out.width = r.w;
    out.height = r.h;
    out.angle = r.angle;
}

}  // namespace

double shape_match_tolerance() { return match_tolerance.load(); }
void set_shape_match_tolerance(double tolerance) { match_tolerance.store(tolerance); }

pad_params polygon_classify_pad(std::span<const geo_point> polygon) {
    pad_params out;
    if (polygon.empty()) return out;
    const geo_point* points = polygon.data();
    const int32_t count = static_cast<int32_t>(polygon.size());
    take_rect(out, points_min_area_rect(points, count));
    const double area = polygon_area(count, points);
    out.area = area;
    const double w = out.width, h = out.height;
    // The strict comparison fails for an area of 0, so a degenerate outline never counts as filled
    // here.
    if (std::fabs(area - w * h) < fill_relative * area) {
        out.rectangular = 1;
        if (std::fabs(w - h) < square_fill_sides) out.square = 1;
        return out;
    }
    if (std::fabs(w - h) < square_sides) {
        out.rectangular = out.square = 1;
        return out;
    }
    // An outline that coincides after a quarter turn also does after a half turn, so testing 180
    // first would lose the square flag.
    if (coincides_turned(polygon, out.centre, area, 90.0)) {
        out.rectangular = out.square = 1;
    } else if (coincides_turned(polygon, out.centre, area, 180.0)) {
        out.rectangular = 1;
    }
    return out;
}

pad_params arc_path_classify_pad(std::span<const arc_vertex> path) {
    pad_params out;
    std::vector<geo_point> flat;
    if (!path.empty()) append_flattened_path(path.data(), static_cast<int32_t>(path.size()), flat);
    if (flat.empty()) return out;
    const int32_t n = static_cast<int32_t>(flat.size());
    take_rect(out, points_min_area_rect(flat.data(), n));
    const double area = polygon_area(n, flat.data());
    out.area = area;
    const double w = out.width, h = out.height;
    // A 0.1 by 0.1 box has 0.01 sq in, so an outline of 0.0095 with rounded corners still counts
    // as filled.
    if (std::fabs(area - w * h) < fill_absolute) {
        snap_angle(out.angle, 180.0);
        out.rectangular = 1;
        if (std::fabs(w - h) < shape_match_tolerance() / 2.0) {
            // Only a square may drop a quarter turn; on a 2 by 1 rectangle it would exchange width
            // and height.
            snap_angle(out.angle, 90.0);
            out.square = 1;
        }
    } else if (coincides_turned(flat, out.centre, area, 90.0)) {
        snap_angle(out.angle, 180.0);
        snap_angle(out.angle, 90.0);
        out.rectangular = out.square = 1;
    } else if (coincides_turned(flat, out.centre, area, 180.0)) {
        snap_angle(out.angle, 180.0);
        out.rectangular = 1;
    }
    return out;
}

}  // namespace dova::boardcore
