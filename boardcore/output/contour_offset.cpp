#include "output/contour_offset.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "document/host_progress.h"
#include "document/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "output/calc_outline.h"

thread_local bool offset_collect_split = false;
thread_local std::vector<point_contour> offset_split_polygons;
thread_local std::vector<arc_contour> offset_split_arc_polygons;

namespace {

using offset_fn = polycalc_api::offset_fn;
using unite_fn = polycalc_api::side_polygons_fn;

constexpr double band_min_area = 5e-6;  // smaller pieces of a band union are dropped

constexpr int32_t min_polygon_points = 3;

// One contour of an offset result: points or a path, never both.
struct result_contour {
    point_contour points;
    arc_contour arcs;
    double area() const {
        if (!points.empty()) return polygon_area(static_cast<int32_t>(points.size()), points.data());
        std::vector<geo_point> flat;
        append_flattened_path(arcs.data(), static_cast<int32_t>(arcs.size()), flat);
        return polygon_area(static_cast<int32_t>(flat.size()), flat.data());
    }
};

// Appends the polygons and arc polygons of a result list whose tag the
// filter accepts, in the order polycalc gives them.
template <class Filter>
void read_contours(const polycalc_table& pc, polycalc_api::list list, Filter accept,
                   std::vector<result_contour>& out) {
    pc.code_GSt(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        const int32_t kind = o.kind, count = o.count;
        const void* const data = o.data;
        if (!accept(o.tag) || !data || count < 1) continue;
        result_contour c;
        if (kind == polycalc_api::read_polygon) {
            const auto* p = static_cast<const geo_point*>(data);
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

bool list_entries_bound(const polycalc_table& pc) {
    return pc.code_Nw && pc.code_Dl && pc.code_GSt && pc.code_GSp && pc.code_mpl && pc.code_iPlA && pc.code_iLn;
}

// The offset of one working contour as its outer contours, in the order
// polycalc gives them. False when polycalc cannot be bound.
bool offset_outer_contours(const point_contour& points, const arc_contour& arcs, double distance,
                           std::vector<result_contour>& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto offset = reinterpret_cast<offset_fn>(pc.prc_obj_ofs);
    if (!list_entries_bound(pc) || !offset) return false;
    const bool use_points = points.size() >= min_polygon_points;
    if (!use_points && arcs.empty()) return true;
    if (points.size() > INT32_MAX || arcs.size() > INT32_MAX) return true;
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list source = pc.code_Nw(0, threads);
    polycalc_api::list result = pc.code_Nw(0, threads);
    if (source && result) {
        if (use_points)
            pc.code_mpl(source, points.data(), static_cast<int32_t>(points.size()));
        else
            pc.code_iPlA(source, arcs.data(), static_cast<int32_t>(arcs.size()));
        offset(source, result, distance, ignore_progress);
        read_contours(pc, result, [](int32_t tag) { return tag >= 0; }, out);  // holes are dropped
    }
    pc.code_Dl(source);
    pc.code_Dl(result);
    return true;
}

// Index of the contour of largest area (the first of equal ones), or
// out.size() when there is none.
size_t largest_contour(const std::vector<result_contour>& contours) {
    size_t best = contours.size();
    double best_area = 0.0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double a = contours[i].area();
        if (best == contours.size() || a > best_area) {
            best = i;
            best_area = a;
        }
    }
    return best;
}

// Every edge of the contour as a round-ended stroke of width w, arcs as
// their annular sectors, united by polycalc; the contours on the wanted side
// (outer for x > 0, holes for x < 0; none for x = 0) are returned.
bool band_contours(const point_contour& points, const arc_contour& arcs, double x,
                   std::vector<result_contour>& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto unite = reinterpret_cast<unite_fn>(pc.prc_objs_sidepol);
    if (!list_entries_bound(pc) || !unite) return false;
    const bool use_points = points.size() >= min_polygon_points;
    if (!use_points && arcs.empty()) return true;
    const double w = std::fabs(x);
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list strokes = pc.code_Nw(0, threads);
    polycalc_api::list united = pc.code_Nw(0, threads);
    if (strokes && united) {
        if (use_points) {
            for (size_t i = 0; i < points.size(); ++i) {
                const geo_point& from = points[i == 0 ? points.size() - 1 : i - 1];
                pc.code_iLn(strokes, &from, &points[i], w);
            }
        } else {
            for (size_t i = 0; i < arcs.size(); ++i) {
                const arc_vertex& prev = arcs[i == 0 ? arcs.size() - 1 : i - 1];
                const geo_point p = arc_vertex_end_point(prev);
                const arc_vertex& v = arcs[i];
                if (arc_vertex_is_plain(v)) {
                    const geo_point q{v.x, v.y};
                    pc.code_iLn(strokes, &p, &q, w);
                    continue;
                }
                const geo_point s = arc_vertex_start_point(v);
                pc.code_iLn(strokes, &p, &s, w);
                const geo_point e = arc_vertex_end_point(v);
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
                pc.code_iPlA(strokes, sector, 6);
            }
        }
        unite(strokes, united, 0);
        read_contours(
            pc, united, [x](int32_t tag) { return (x < 0 && tag < 0) || (x > 0 && tag >= 0); }, out);
    }
    pc.code_Dl(strokes);
    pc.code_Dl(united);
    return true;
}

void set_aside(result_contour&& c) {
    if (!c.points.empty())
        offset_split_polygons.push_back(std::move(c.points));
    else
        offset_split_arc_polygons.push_back(std::move(c.arcs));
}

}  // namespace

bool offset_contour(point_contour& points, double distance, arc_contour& arcs) {
    std::vector<result_contour> outer;
    if (!offset_outer_contours(points, arcs, distance, outer)) return false;
    points.clear();
    arcs.clear();
    // The largest outer contour is the result, whichever form it has.
    const size_t best = largest_contour(outer);
    for (size_t i = 0; i < outer.size(); ++i) {
        if (i == best) continue;
        if (offset_collect_split) set_aside(std::move(outer[i]));
    }
    if (best < outer.size()) {
        points = std::move(outer[best].points);
        arcs = std::move(outer[best].arcs);
    }
    return true;
}

bool offset_contour_to_shapes(point_contour& points, double distance, arc_contour& arcs, Tbase_shapeEx& target) {
    std::vector<result_contour> outer;
    if (!offset_outer_contours(points, arcs, distance, outer)) return false;
    points.clear();
    arcs.clear();
    for (const result_contour& c : outer) {
        if (!c.points.empty())
            target.add_polygon(c.points.data(), static_cast<int32_t>(c.points.size()));
        else
            target.add_arc_polygon(c.arcs.data(), static_cast<int32_t>(c.arcs.size()));
    }
    return true;
}

bool offset_first_contour(std::vector<point_contour>& polygons, std::vector<arc_contour>& paths, double distance) {
    point_contour points;
    arc_contour arcs;
    if (!polygons.empty())
        points = polygons.front();
    else if (!paths.empty())
        arcs = paths.front();
    std::vector<result_contour> outer;
    if (!offset_outer_contours(points, arcs, distance, outer)) return false;
    polygons.clear();
    paths.clear();
    for (result_contour& c : outer) {
        if (!c.points.empty())
            polygons.push_back(std::move(c.points));
        else
            paths.push_back(std::move(c.arcs));
    }
    return true;
}

std::atomic<int32_t> polygon_offset_join_type{0};

void set_polygon_offset_join_type(int32_t join_type) {
    polygon_offset_join_type = join_type;
    bind_polycalc();
    if (polycalc().pol_ofset_type) polycalc().pol_ofset_type(join_type);
}

bool contour_band_offset(point_contour& points, arc_contour& arcs, double x) {
    std::vector<result_contour> wanted;
    if (!band_contours(points, arcs, x, wanted)) return false;
    points.clear();
    arcs.clear();
    const size_t best = largest_contour(wanted);
    if (best < wanted.size()) {
        points = std::move(wanted[best].points);
        arcs = std::move(wanted[best].arcs);
    }
    return true;
}

bool contour_band_offset_all(const point_contour& points, const arc_contour& arcs, double x,
                             std::vector<point_contour>& out_polygons, std::vector<arc_contour>& out_paths) {
    std::vector<result_contour> wanted;
    if (!band_contours(points, arcs, x, wanted)) return false;
    for (result_contour& c : wanted) {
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
    if (!pc.pol_ofset_type) return false;
    // Round joins for the three passes, then the user's setting again.
    pc.pol_ofset_type(1);
    bool ok = contour_band_offset(points, arcs, -2.0 * radius);
    ok = ok && contour_band_offset(points, arcs, 4.0 * radius);
    ok = ok && contour_band_offset(points, arcs, -2.0 * radius);
    pc.pol_ofset_type(polygon_offset_join_type.load());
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
        first = false;
    }
    return static_cast<int32_t>(vanished_polygons.size() + vanished_paths.size());
}
