#include "output/contour_offset.h"

#include <cstdint>
#include <utility>

#include "document/host_progress.h"
#include "document/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/shape_list.h"

thread_local bool offset_collect_split = false;
thread_local std::vector<point_contour> offset_split_polygons;
thread_local std::vector<arc_contour> offset_split_arc_polygons;

namespace {

using offset_fn = void (*)(polycalc_api::list, polycalc_api::list, double, polycalc_api::progress_fn);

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

// The offset of one working contour as its outer contours, in the order
// polycalc gives them. False when polycalc cannot be bound.
bool offset_outer_contours(const point_contour& points, const arc_contour& arcs, double distance,
                           std::vector<result_contour>& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto offset = reinterpret_cast<offset_fn>(pc.prc_obj_ofs);
    if (!pc.code_Nw || !pc.code_Dl || !pc.code_GSt || !pc.code_GSp || !pc.code_mpl || !pc.code_iPlA || !offset)
        return false;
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
        pc.code_GSt(result);
        for (;;) {
            geo_point a{}, b{};
            double va = 0.0, vb = 0.0;
            int32_t tag = 0, count = 0;
            void* data = nullptr;
            const int32_t kind = pc.code_GSp(result, &a, &b, &va, &vb, &tag, &data, &count);
            if (kind == polycalc_api::read_end) break;
            if (tag < 0 || !data || count < 1) continue;  // holes are dropped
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
    pc.code_Dl(source);
    pc.code_Dl(result);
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
    // The largest outer contour is the result, whichever form it has; the
    // first of equal ones wins.
    size_t best = outer.size();
    double best_area = 0.0;
    for (size_t i = 0; i < outer.size(); ++i) {
        const double a = outer[i].area();
        if (best == outer.size() || a > best_area) {
            best = i;
            best_area = a;
        }
    }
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
