/*
 * Two ways to resize closed contours with polycalc: its own polygon offset, and a band method that
 * draws every edge as a stroke, unites the strokes and keeps one side of the band. Both fill one
 * polycalc list, have the result put in a second, copy the wanted contours out and destroy both
 * lists. Input contours are replaced only after that copy, so a single failed offset leaves them
 * as they were. Corner rounding chains three band offsets, each working on the output of the one
 * before.
 */
#include "output/contour_offset.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/shape.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

using offset_fn = polycalc_api::offset_fn;
using unite_fn = polycalc_api::side_polygons_fn;

// The test is on area, not width: a 0.002 by 0.002 piece has 4e-6 and goes, a 0.003 by 0.003 piece
// has 9e-6 and stays.
constexpr double band_min_area = 5e-6;  // smaller pieces of a band union are dropped

// Appends the polygons and arc polygons of a result list whose tag the
// filter accepts, in the order polycalc gives them.
template <class Filter>
void read_contours(const polycalc_table& pc, polycalc_api::list list, Filter accept,
                   std::vector<contour>& out) {
    pc.rewind(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        const int32_t kind = o.kind, count = o.count;
        const void* const data = o.data;
        // Entries without data are passed over, so no empty contour reaches out and callers can
        // tell the two forms apart by points.empty() alone.
        if (!accept(o.tag) || !data || count < 1) continue;
        contour c;
        if (kind == polycalc_api::read_polygon) {
            const auto* p = static_cast<const geo_point*>(data);
            // The callers destroy the list once this returns, so the contour takes its own copy of
            // the vertices.
            c.points.assign(p, p + count);
        } else if (kind == polycalc_api::read_arc_polygon) {
            const auto* v = static_cast<const arc_vertex*>(data);
            c.arcs.assign(v, v + count);
        } else {
            continue;
        }
        out.push_back(std::move(c));
    }
}

// Table entries are tested for null before the first call through them; the offset and unite
// entries are tested by the functions that use them.
bool list_entries_bound(const polycalc_table& pc) {
    return pc.create && pc.destroy && pc.rewind && pc.read && pc.insert_polygon && pc.insert_arc_polygon &&
           pc.insert_line;
}

// Every edge of the contour as a round-ended stroke of width w, arcs as
// their annular sectors, united by polycalc; the contours on the wanted side
// (outer for x > 0, holes for x < 0; none for x = 0) are returned.
bool band_contours(std::span<const geo_point> points, std::span<const arc_vertex> arcs, double x,
                   std::vector<contour>& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto unite = reinterpret_cast<unite_fn>(pc.side_polygons);
    if (!list_entries_bound(pc) || !unite) return false;
    // Enough points take precedence over arcs. With too few points and no arcs there is nothing to
    // draw, which counts as success with no contours added.
    const bool use_points = points.size() >= contour::min_polygon_points;
    if (!use_points && arcs.empty()) return true;
    // A stroke covers w/2 on either side of its edge. For a 1 by 1 square, x = -0.2 leaves a hole
    // of 0.8 by 0.8, and x = 0.2 gives an outer contour of 1.2 by 1.2 with corners of radius 0.1.
    const double w = std::fabs(x);
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list strokes = pc.create(0, threads);
    polycalc_api::list united = pc.create(0, threads);
    if (strokes && united) {
        if (use_points) {
            for (size_t i = 0; i < points.size(); ++i) {
                // The first stroke is the closing edge, from the last point to point 0, so n
                // points give n strokes and the band has no gap.
                const geo_point& from = points[i == 0 ? points.size() - 1 : i - 1];
                pc.insert_line(strokes, &from, &points[i], w);
            }
        } else {
            for (size_t i = 0; i < arcs.size(); ++i) {
                const arc_vertex& prev = arcs[i == 0 ? arcs.size() - 1 : i - 1];
                const geo_point p = arc_vertex_end_point(prev);
                const arc_vertex& v = arcs[i];
                if (arc_vertex_is_plain(v)) {
                    const geo_point q{v.x, v.y};
                    pc.insert_line(strokes, &p, &q, w);
                    continue;
                }
                const geo_point s = arc_vertex_start_point(v);
                // An arc vertex contributes two pieces: this straight stroke from the end of the
                // previous vertex to the start of the arc, and the sector below for the arc
                // itself.
                pc.insert_line(strokes, &p, &s, w);
                const geo_point e = arc_vertex_end_point(v);
                // The inner edge runs backwards, from end angle to start angle, so that it
                // continues the outer edge into one closed ring piece. With diameter 10 and w = 2
                // the edges have diameters 12 and 8, radii 6 and 4, which makes the sector 2 wide.
                const arc_vertex inner{0.0, v.x, v.y, v.diameter - w, v.end_angle, v.start_angle};
                const geo_point inner_start = arc_vertex_start_point(inner);
                const geo_point inner_end = arc_vertex_end_point(inner);
                const arc_vertex sector[6] = {
                    {0.0, s.x, s.y, 0.0, 0.0, 0.0},
                    {0.0, v.x, v.y, v.diameter + w, v.start_angle, v.end_angle},
                    {0.0, e.x, e.y, 0.0, 0.0, 0.0},
                    {0.0, inner_start.x, inner_start.y, 0.0, 0.0, 0.0},
                    inner,
                    {0.0, inner_end.x, inner_end.y, 0.0, 0.0, 0.0},
                };
                pc.insert_arc_polygon(strokes, sector, 6);
            }
        }
        // Anything but 1 is a failure; out has not been touched yet, and both lists must be
        // destroyed on this path too.
        if (unite(strokes, united, 0) != 1) {
            pc.destroy(strokes);
            pc.destroy(united);
            return false;
        }
        // Holes carry negative tags and outer contours the others, so the sign of x picks the side
        // and x = 0 matches neither.
        read_contours(
            pc, united, [x](int32_t tag) { return (x < 0 && tag < 0) || (x > 0 && tag >= 0); }, out);
    }
    pc.destroy(strokes);
    pc.destroy(united);
    return true;
}

}  // namespace

// Binding is tested before the contour's size, so nullopt is returned even for an empty contour
// when polycalc is absent. It also stands for an offset that polycalc did not complete; an empty
// vector is a valid result.
std::optional<std::vector<contour>> polycalc_offset_outer(const contour& working, double distance) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto offset = reinterpret_cast<offset_fn>(pc.offset);
    if (!list_entries_bound(pc) || !offset) return std::nullopt;
    std::vector<contour> out;
    if (working.too_small()) return out;
    // polycalc takes vertex counts as int32_t, so a larger size would not survive the casts below.
    if (working.points.size() > INT32_MAX || working.arcs.size() > INT32_MAX) return out;
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list source = pc.create(0, threads);
    polycalc_api::list result = pc.create(0, threads);
    if (source && result) {
        if (working.uses_points())
            pc.insert_polygon(source, working.points.data(), static_cast<int32_t>(working.points.size()));
        else
            pc.insert_arc_polygon(source, working.arcs.data(), static_cast<int32_t>(working.arcs.size()));
        if (offset(source, result, distance, ignore_progress) != 1) {
            pc.destroy(source);
            pc.destroy(result);
            return std::nullopt;
        }
        read_contours(pc, result, [](int32_t tag) { return tag >= 0; }, out);  // holes are dropped
    }
    pc.destroy(source);
    pc.destroy(result);
    return out;
}

bool offset_first_contour(std::vector<point_contour>& polygons, std::vector<arc_contour>& paths, double distance) {
    contour first;
    if (!polygons.empty())
        first.points = polygons.front();
    else if (!paths.empty())
        first.arcs = paths.front();
    // The contour was copied, so both lists are still whole if this fails. On success the contours
    // after the first are discarded as well.
    std::optional<std::vector<contour>> outer = polycalc_offset_outer(first, distance);
    if (!outer) return false;
    polygons.clear();
    paths.clear();
    for (contour& c : *outer) {
        if (!c.points.empty())
            polygons.push_back(std::move(c.points));
        else
            paths.push_back(std::move(c.arcs));
    }
    return true;
}

std::atomic<int32_t> polygon_offset_join_type{0};

void set_polygon_offset_join_type(int32_t join_type) {
    // Stored before binding, so the choice is kept without polycalc and contour_round_corners can
    // put it back later.
    polygon_offset_join_type = join_type;
    bind_polycalc();
    if (polycalc().set_offset_join) polycalc().set_offset_join(join_type);
}

bool contour_band_offset(point_contour& points, arc_contour& arcs, double x) {
    std::vector<contour> wanted;
    if (!band_contours(points, arcs, x, wanted)) return false;
    points.clear();
    arcs.clear();
    // With no wanted contour, no index passes the test below, and the working contour ends up
    // empty.
    const size_t best = largest_contour(wanted);
    if (best < wanted.size()) {
        points = std::move(wanted[best].points);
        arcs = std::move(wanted[best].arcs);
    }
    return true;
}

bool contour_band_offset_all(std::span<const geo_point> points, std::span<const arc_vertex> arcs, double x,
                             std::vector<point_contour>& out_polygons, std::vector<arc_contour>& out_paths) {
    std::vector<contour> wanted;
    if (!band_contours(points, arcs, x, wanted)) return false;
    for (contour& c : wanted) {
        if (!(c.area() > band_min_area)) continue;
        if (!c.points.empty())
            out_polygons.push_back(std::move(c.points));
        else
            out_paths.push_back(std::move(c.arcs));
    }
    return true;
}

bool contour_round_corners(point_contour& points, arc_contour& arcs, double radius) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.set_offset_join) return false;
    // Round joins for the three passes, then the user's setting again.
    pc.set_offset_join(1);
    // The band moves an edge by half of x, so radius 0.1 means -0.2, 0.4, -0.2: a 1 by 1 square
    // becomes 0.8, 1.2 and again 1 wide. The middle pass gives convex corners radius 0.2, and the
    // last one brings that down to 0.1.
    bool ok = contour_band_offset(points, arcs, -2.0 * radius);
    ok = ok && contour_band_offset(points, arcs, 4.0 * radius);
    ok = ok && contour_band_offset(points, arcs, -2.0 * radius);
    // Reached after a failed pass as well, so the round join does not stay set in polycalc.
    pc.set_offset_join(polygon_offset_join_type.load());
    return ok;
}

int32_t contours_round_corners(std::vector<point_contour>& polygons, std::vector<arc_contour>& paths, double radius,
                               std::vector<point_contour>& vanished_polygons,
                               std::vector<arc_contour>& vanished_paths) {
    const double d = 2.0 * radius;
    const double passes[] = {-d, 2.0 * d, -d};
    bool first = true;
    for (const double x : passes) {
        std::vector<point_contour> out_polygons;
        std::vector<arc_contour> out_paths;
        const auto one = [&](const point_contour& p, const arc_contour& a, bool is_polygon) {
            // Both outputs are counted together, because a point polygon may come back as an arc
            // path. An unchanged sum means this contour gave nothing above the minimum area.
            const size_t before = out_polygons.size() + out_paths.size();
            contour_band_offset_all(p, a, x, out_polygons, out_paths);
            if (!first || out_polygons.size() + out_paths.size() != before) return;
            if (is_polygon)
                vanished_polygons.push_back(p);
            else
                vanished_paths.push_back(a);
        };
        for (const point_contour& p : polygons) one(p, {}, true);
        for (const arc_contour& a : paths) one({}, a, false);
        polygons = std::move(out_polygons);
        paths = std::move(out_paths);
        // From here on the inputs are intermediate contours, possibly several from one original,
        // so later losses are not recorded as vanished.
        first = false;
    }
    return static_cast<int32_t>(vanished_polygons.size() + vanished_paths.size());
}

}  // namespace dova::boardcore
