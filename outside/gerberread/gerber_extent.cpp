/*
 * Computes axis-aligned boxes around apertures and drawn objects by growing a rectangle point by
 * point. aperture_extent boxes the dark primitives of an aperture under a transform; object_extent
 * boxes an object's path and then widens it by an aperture box its caller supplies. Both start
 * from the empty rectangle, recognised by x1 lying above x2, so an aperture or region that adds
 * nothing comes back empty.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "gerber_aperture.h"
#include "gerber_reader_p.h"

namespace dova::gerber {

namespace {

constexpr double deg = std::numbers::pi / 180.0;
// Below this an arc vertex of a region is a plain point, as the host reads it.
constexpr double plain_vertex_limit = 1e-10;

void add_point(geo_rect& r, geo_point p) {
    // A NaN coordinate fails the comparison and leaves the old bound in place, which holds only
    // while the bound stays the first argument of min and max.
    r.x1 = std::min(r.x1, p.x);
    r.y1 = std::min(r.y1, p.y);
    r.x2 = std::max(r.x2, p.x);
    r.y2 = std::max(r.y2, p.y);
}

void add_disc(geo_rect& r, geo_point c, double radius) {
    add_point(r, {c.x - radius, c.y - radius});
    add_point(r, {c.x + radius, c.y + radius});
}

// The arc's ends and the quarter points it passes.
void add_arc(geo_rect& r, geo_point c, double radius, double start, double sweep) {
    // The negated test also sends a NaN sweep here, so it gets the whole disc.
    if (!(std::abs(sweep) < 360.0) || !std::isfinite(start)) {
        add_disc(r, c, radius);
        return;
    }
    // lo lies between -360 and 360 and hi below 720, so k from -4 to 8 reaches each quarter point
    // that can fall between them. Start 350 with sweep 20 gives lo 350 and hi 370, and k = 4 adds
    // the rightmost point at 360.
    const double lo = std::fmod(sweep >= 0 ? start : start + sweep, 360.0), hi = lo + std::abs(sweep);
    const auto at = [&](double a) {
        return geo_point{c.x + radius * std::cos(a * deg), c.y + radius * std::sin(a * deg)};
    };
    add_point(r, at(lo));
    add_point(r, at(hi));
    for (int k = -4; k <= 8; ++k)
        if (k * 90.0 > lo && k * 90.0 < hi) add_point(r, at(k * 90.0));
}

}  // namespace

geo_rect aperture_extent(const aperture_shape& shape, const affine& m) {
    geo_rect r = geo_rect_empty;
    const double scale = m.decompose().scale;
    std::vector<aperture_primitive> made;
    for (const aperture_primitive& kept : shape.primitives) {
        host_primitives(kept, made);
        for (const aperture_primitive& p : made) {
            if (!p.dark) continue;  // clear primitives only take away
            switch (p.type) {
            case aperture_primitive::shape::circle:
                add_disc(r, m.apply({p.x, p.y}), p.size / 2 * scale);
                break;
            case aperture_primitive::shape::rect:
                // All four corners are transformed, because after a rotation any of them can be
                // the outermost.
                for (const double sx : {-0.5, 0.5})
                    for (const double sy : {-0.5, 0.5})
                        add_point(r, m.apply({p.x + sx * p.size, p.y + sy * p.height}));
                break;
            case aperture_primitive::shape::polygon:
                for (const geo_point& q : p.points) add_point(r, m.apply(q));
                break;
            case aperture_primitive::shape::track:
                add_disc(r, m.apply({p.x, p.y}), p.size / 2 * scale);
                add_disc(r, m.apply({p.x2, p.y2}), p.size / 2 * scale);
                break;
            case aperture_primitive::shape::regular_polygon:
            case aperture_primitive::shape::thermal:
            case aperture_primitive::shape::moire:
                break;  // host_primitives makes only the four shapes above
            }
        }
    }
    return r;
}

geo_rect object_extent(const gobj& o, std::span<const arc_vertex> verts, const geo_rect& aperture) {
    geo_rect path = geo_rect_empty;
    switch (o.type) {
    case gobj::kind::flash:
        add_point(path, o.p0);
        break;
    case gobj::kind::line:
        add_point(path, o.p0);
        add_point(path, o.p1);
        break;
    case gobj::kind::arc:
        add_arc(path, o.centre, o.radius, o.start, o.sweep);
        break;
    case gobj::kind::region:
        for (const arc_vertex& v : verts) {
            const double sweep = v.end_angle - v.start_angle;
            // A plain vertex holds the point itself in x and y, an arc vertex holds the arc's
            // centre there.
            if (v.diameter < plain_vertex_limit || std::abs(sweep) < plain_vertex_limit)
                add_point(path, {v.x, v.y});
            else
                add_arc(path, {v.x, v.y}, v.diameter / 2, v.start_angle, sweep);
        }
        return path;  // regions have no aperture
    }
    // An empty box on either side must not enter the sum below. A line from (0, 0) to (2, 1) with
    // an aperture box from -0.1 to 0.1 on both axes gives (-0.1, -0.1) to (2.1, 1.1).
    if (path.x1 > path.x2 || aperture.x1 > aperture.x2) return path;
    // The aperture swept along the path: its box moved to either end of the path's box.
    return {path.x1 + aperture.x1, path.y1 + aperture.y1, path.x2 + aperture.x2, path.y2 + aperture.y2};
}

}  // namespace dova::gerber
