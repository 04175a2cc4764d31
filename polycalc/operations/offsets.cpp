/*
 * Grows shapes by a change of width d, or shrinks them when d is negative, so each side moves by d
 * / 2. Rounds, rectangles, lines and arcs just get new dimensions, while polygons go through the
 * clipper, those with arcs by way of a registry from which the arcs are rebuilt. A shape that
 * shrinks to nothing adds no result and still counts as success; false from offset_shape means
 * that the clipper was not available or gave no result.
 */
#include "operations/offsets.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "list/arc_rebuild.h"
#include "frame/clip_ops.h"
#include "frame/library_state.h"

namespace polycalc {
namespace {

// polyclip works on a 1e-6 inch grid: small offsets of arc polygons are
// computed on a magnified copy so the grid does not swallow them.
constexpr double magnify_100_below = 4.5e-5;
constexpr double magnify_10_below = 0.005;
// Half the width change in micro-inches: the per-side offset.
constexpr double half_change_units = 500000;

int32_t tag_magnitude(int32_t tag) {
    // The smallest 32-bit integer has no positive counterpart, so std::abs would overflow on it.
    return tag == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(tag);
}

// Result polygons of one offset are numbered from 1 (holes negative).
bool offset_point_polygon(std::span<const geo_point> points, double d, calc_list& dest) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    const std::vector<double> xy = to_clip_units(points);
    // A width change of 0.002 inch becomes 0.002 x 500000 = 1000 units, which is 0.001 inch per
    // side.
    void* result = clip->ofset(xy.data(), static_cast<int32_t>(points.size()), d * half_change_units,
                               settings().offset_join_type.load());
    if (!result) return false;
    // Frees the clipper's result when the function is left.
    clip_handle guard(result, clip->destroy_ex);
    std::vector<arc_vertex> unused;
    for_each_result_polygon(*clip, result, [&](std::span<const double> p, int32_t k, bool hole) {
        // p holds x and y in turn, so half its size is the number of points. The polygon with k =
        // 1 gets the tag 2, or -2 as a hole. dest.tag keeps the last number afterwards.
        dest.tag = (hole && p.size() / 2 >= 3) ? -(k + 1) : k + 1;
        calc_list_append(dest, result_polygon_shape(p, nullptr, unused));
    });
    return true;
}

bool offset_arc_polygon(const calc_shape& shape, double d, calc_list& dest) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    // A change of 2e-5 is magnified 100 times, 0.002 ten times, and 0.01 not at all.
    const double s = std::abs(d) < magnify_100_below ? 100 : std::abs(d) < magnify_10_below ? 10 : 1;
    // Magnified about the box centre, which keeps the coordinates small.
    const calc_box& b = shape.bounds;
    const geo_point c{(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2};
    shape_ptr magnified;
    const calc_shape* work = &shape;
    if (s > 1) {
        // The copy keeps the caller's shape unchanged, and magnified owns it for as long as work
        // points to it.
        magnified = calc_shape_copy(shape);
        calc_shape_shift_scale(*magnified, {-c.x, -c.y}, s);
        work = magnified.get();
    }
    // The offset grows with the shape, so scaling the result back by 1 / s leaves a change of d.
    const double dd = d * s;
    arc_registry registry;
    std::vector<geo_point> outline;
    calc_shape_offset_outline(*work, dd, outline, registry);
    if (outline.size() < 2) return true;
    const std::vector<double> xy = to_clip_units(outline);
    void* result = clip->ofset(xy.data(), static_cast<int32_t>(outline.size()), dd * half_change_units,
                               settings().offset_join_type.load());
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    // A tenth of the per-side offset in clipper units: dd = 0.02 gives 1000. It goes to
    // rebuild_arcs_near for each result polygon.
    const int64_t t = std::llabs(static_cast<int64_t>(dd * half_change_units * 0.1));
    const int32_t mag = tag_magnitude(shape.tag);
    std::vector<arc_vertex> rebuilt;
    for_each_result_polygon(*clip, result, [&](std::span<const double> p, int32_t, bool hole) {
        rebuild_arcs_near(registry, p, rebuilt, t);
        // Without rebuilt arcs the piece becomes a plain polygon made from the clipper's points.
        shape_ptr piece = rebuilt.empty() ? make_polygon(from_clip_units(p)) : make_arc_polygon(rebuilt);
        // Pieces keep the size of the source's tag, and the sign marks holes.
        piece->tag = (hole && p.size() / 2 > 2) ? -mag : mag;
        // Undoes the magnification and moves the piece back from the origin to the old box centre.
        if (s > 1) calc_shape_scale_shift(*piece, c, 1 / s);
        dest.shapes.push_back(std::move(piece));
    });
    return true;
}

// Appends a copy of the shape with its tag and dest's attribute words.
void append_with_tag(calc_list& dest, shape_ptr s, int32_t tag) {
    calc_list_append(dest, std::move(s)).tag = tag;
}

}  // namespace

bool offset_shape(const calc_shape& s, double d, calc_list& dest) {
    switch (s.type) {
    case CALC_ROUND:
        if (s.round.diameter + d > 0) append_with_tag(dest, make_round(s.round.centre, s.round.diameter + d), s.tag);
        return true;
    case CALC_RECT: {
        const rect_payload r{s.rect.x1 - d / 2, s.rect.x2 + d / 2, s.rect.y1 - d / 2, s.rect.y2 + d / 2};
        // A rectangle shrunk by its full width or height, or more, has no inside left and is
        // dropped.
        if (r.x2 > r.x1 && r.y2 > r.y1) append_with_tag(dest, make_rect(r.x1, r.y1, r.x2, r.y2), s.tag);
        return true;
    }
    case CALC_LINE:
        if (s.line.width + d > 0) append_with_tag(dest, make_line(s.line.p1, s.line.p2, s.line.width + d), s.tag);
        return true;
    case CALC_POLYGON:
        return offset_point_polygon(s.points, d, dest);
    case CALC_ARC_POLYGON:
        return offset_arc_polygon(s, d, dest);
    case CALC_ARC: {
        arc_vertex a = s.arc;
        // The width alone changes on a copy of the arc; its centre line stays as it was.
        a.width += d;
        if (a.width > 0) append_with_tag(dest, make_arc(a), s.tag);
        return true;
    }
    default:
        return true;
    }
}

bool offset_shapes(shape_set shapes, calc_list& dest, double d, progress_relay& progress) {
    // Results collect in a separate list, so a stop or a failure halfway leaves dest unchanged.
    // The tag and attribute words are copied so that new shapes are appended as they would be to
    // dest.
    calc_list grown;
    grown.tag = dest.tag;
    grown.attr1 = dest.attr1;
    grown.attr2 = dest.attr2;
    const size_t n = shapes.size();
    for (size_t i = 0; i < n; ++i) {
        if (!progress.report(i, n)) return false;
        if (!offset_shape(*shapes[i], d, grown)) return false;
    }
    // Offsetting point polygons changes the list's tag, so it is carried back.
    dest.tag = grown.tag;
    for (auto& s : grown.shapes) dest.shapes.push_back(std::move(s));
    return true;
}

}  // namespace polycalc
