/*
 * Decides whether a closed outline is rectangular or square enough to stand for a pad. Both
 * classifiers take the smallest enclosing rectangle, compare its area with the outline's, and fall
 * back on comparing the outline with a turned copy of itself, for which polycalc does the area
 * work. The polygon version reports the rectangle's angle as found; the arc version flattens its
 * path first and snaps angles that the symmetry makes equivalent to 0.
 */
#include "output/pad_recognition.h"

#include <cmath>
#include <vector>

#include "document/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

constexpr double fill_relative = 0.001;        // polygon: |A - w h| below this share of A
constexpr double fill_absolute = 0.002;        // arc path: |A - w h| below this [sq in]
constexpr double square_fill_sides = 0.0002;   // filled rectangle: square below this side difference [in]
constexpr double square_sides = 0.0001;        // any outline: square below this side difference [in]
constexpr double coincide_share = 0.01;        // turned copy shares all but this part of the area
constexpr double snap_angle_deg = 1.0;

// The outline, moved so that the rectangle's centre is the origin, shares
// (almost) all its area with its copy turned by angle.
bool coincides_turned(const std::vector<geo_point>& outline, geo_point centre, double area, double angle) {
    std::vector<geo_point> moved(outline);
    for (geo_point& p : moved) p = {p.x - centre.x, p.y - centre.y};
    std::vector<geo_point> turned(moved);
    rotate_points(turned.data(), static_cast<int32_t>(turned.size()), angle);
    const int32_t n = static_cast<int32_t>(moved.size());
    // The allowance scales with the area, and the comparison is strict, so an outline of zero area
    // never coincides.
    return std::fabs(area - points_xor_area(moved.data(), n, turned.data(), n)) < coincide_share * area;
}

// Goes to 0, not to the angle compared with: with to = 180, 179.6 becomes 0 while 181 stays. Use
// it only where a turn by that angle leaves the shape unchanged.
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

double points_xor_area(const geo_point* a, int32_t na, const geo_point* b, int32_t nb) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    // With the 0 returned here, coincides_turned fails for an outline of positive area, so
    // classification then rests on the fill and side tests alone.
    if (!pc.code_Nw || !pc.code_Dl || !pc.code_GSt || !pc.code_GSp || !pc.pol_pol_xor) return 0.0;
    polycalc_api::list list = pc.code_Nw(0, worker_threads_for_polycalc());
    if (!list) return 0.0;
    pc.pol_pol_xor(a, na, b, nb, list);
    pc.code_GSt(list);
    double sum = 0.0;
    calc_object o;
    while (calc_read_next(list, o))
        if (o.kind == polycalc_api::read_polygon && o.data && o.count > 0)
            sum += polygon_area(o.count, static_cast<const geo_point*>(o.data));
    pc.code_Dl(list);
    return sum;
}

int32_t polygon_classify_pad(const geo_point* points, int32_t count, pad_params& out) {
    out = {};
    // The result is 1 even without points; what was recognised shows only in the flags of out,
    // which are cleared by now.
    if (!points || count < 1) return 1;
    take_rect(out, points_min_area_rect(points, count));
    const double area = polygon_area(count, points);
    out.area = area;
    const double w = out.width, h = out.height;
    // For w = 0.1, h = 0.05 and an area of 0.004998 the gap is 0.000002, under the limit of about
    // 0.000005, so the outline counts as filled.
    if (std::fabs(area - w * h) < fill_relative * area) {
        out.rectangular = 1;
        if (std::fabs(w - h) < square_fill_sides) out.square = 1;
        return 1;
    }
    if (std::fabs(w - h) < square_sides) {
        out.rectangular = out.square = 1;
        return 1;
    }
    const std::vector<geo_point> outline(points, points + count);
    // The quarter turn is tried first: an outline that passes it usually passes the half turn too,
    // and the other order would lose the square flag.
    if (coincides_turned(outline, out.centre, area, 90.0)) {
        out.rectangular = out.square = 1;
    } else if (coincides_turned(outline, out.centre, area, 180.0)) {
        out.rectangular = 1;
    }
    return 1;
}

int32_t arc_path_classify_pad(const arc_vertex* vertices, int32_t count, pad_params& out) {
    out = {};
    std::vector<geo_point> flat;
    append_flattened_path(vertices, count, flat);
    if (flat.empty()) return 1;
    const int32_t n = static_cast<int32_t>(flat.size());
    take_rect(out, points_min_area_rect(flat.data(), n));
    const double area = polygon_area(n, flat.data());
    out.area = area;
    const double w = out.width, h = out.height;
    // The limit does not scale with the pad: for 1 x 0.5 and an area of 0.4985 the gap of 0.0015
    // passes, where the polygon test would allow only about 0.0005.
    if (std::fabs(area - w * h) < fill_absolute) {
        snap_angle(out.angle, 180.0);
        out.rectangular = 1;
        if (std::fabs(w - h) < shape_match_tolerance() / 2.0) {
            // Near 90 degrees may become 0 only once the sides are known to match; on an oblong
            // pad it would exchange width and height.
            snap_angle(out.angle, 90.0);
            out.square = 1;
        }
    } else if (coincides_turned(flat, out.centre, area, 90.0)) {
        snap_angle(out.angle, 180.0);
        snap_angle(out.angle, 90.0);
        out.rectangular = out.square = 1;
    } else if (coincides_turned(flat, out.centre, area, 180.0)) {
        // Only the half turn is proven here, so an angle near 90 has to stay.
        snap_angle(out.angle, 180.0);
        out.rectangular = 1;
    }
    return 1;
}

}  // namespace dova::boardcore
