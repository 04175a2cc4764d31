/*
 * Turns a set of dark and clear shapes into outline polygons by the cheapest route that fits: a
 * copy for one shape, a circle when one round holds the rest, the merge tree above
 * union_serial_limit, otherwise one clipper call. On the clipper route one arc registry links both
 * ends: outlines enter their arcs on the way in, and result rings are rebuilt from them on the way
 * out, so it must live until the results are read. The clipper's own polygon numbers become signed
 * tags in dest. Guards hold clippers and results, so early returns release them too.
 */
#include "union/union.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/clip_ops.h"
#include "list/primitives.h"
#include "union/merge_pool.h"
#include "union/tree_union.h"

namespace polycalc {
namespace {

// Largest centre distance at which a round of the smaller diameter lies
// within one of the larger.
double half_difference(double larger, double smaller) { return (larger - smaller) * 0.5; }

// Appends the union's result polygons to dest, rebuilding arcs when a
// registry is given. Tags count every result polygon, dropped ones too.
void read_union_results(const polyclip_table& clip, void* result, arc_registry* registry, calc_list& dest,
                        size_t min_points) {
    // One buffer serves every polygon, so its memory is reused from ring to ring.
    std::vector<arc_vertex> scratch;
    for_each_result_polygon(clip, result, [&](std::span<const double> xy, int32_t k, bool hole) {
        append_result_polygon(xy, k, hole, registry, dest, min_points, scratch);
    });
}

// The empty set succeeds with nothing added. dest is first touched once the chosen route has its
// result, which is what keeps it unchanged on failure.
bool union_into(shape_set shapes, calc_list& dest, size_t min_points, const union_progress* progress) {
    if (shapes.empty()) return true;
    if (shapes.size() == 1) {
        if (auto copy = calc_shape_copy(*shapes[0])) dest.shapes.push_back(std::move(copy));
        return true;
    }
    // Comes before the size check, so even a huge set of nested rounds needs neither tree nor
    // clipper. The circle keeps its own tag instead of a result number.
    if (const calc_shape* circle = find_enclosing_circle(shapes)) {
        dest.tag = circle->tag;
        calc_list_append(dest, make_round(circle->round.centre, circle->round.diameter));
        return true;
    }
    if (shapes.size() > union_serial_limit) return tree_union(shapes, dest, nullptr, min_points, progress);
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    arc_registry registry;
    void* result = union_outlines(*clip, shapes, &registry);
    if (!result) return false;
    // The result needs destroy_ex, while a clipper is released with destroy; the two must not be
    // swapped.
    clip_handle guard(result, clip->destroy_ex);
    read_union_results(*clip, result, &registry, dest, min_points);
    return true;
}

// Shoelace sum, positive for counter-clockwise loops; the modulo closes the loop from the last
// point to the first. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
double signed_area(std::span<const geo_point> p) {
    double sum = 0.0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const geo_point a = p[i], b = p[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Orients the loop counter-clockwise (outer) or clockwise (hole).
void orient(std::vector<geo_point>& loop, bool counter_clockwise) {
    if ((signed_area(loop) > 0) != counter_clockwise) std::reverse(loop.begin(), loop.end());
}

// The count handed over is in points, half the number of doubles in xy, and xy itself is gone once
// this returns.
void add_path(const polyclip_table& clip, void* clipper, int32_t index, std::span<const geo_point> path,
              uint8_t kind) {
    const std::vector<double> xy = to_clip_units(path);
    clip.add(clipper, index, xy.data(), static_cast<int32_t>(path.size()), kind);
}

}  // namespace

void append_result_polygon(std::span<const double> xy, int32_t k, bool hole, arc_registry* registry, calc_list& dest,
                           size_t min_points, std::vector<arc_vertex>& scratch) {
    append_result_shape(result_polygon_shape(xy, registry, scratch), xy.size() / 2, k, hole, dest, min_points);
}

void append_result_shape(shape_ptr s, size_t points, int32_t k, bool hole, calc_list& dest, size_t min_points) {
    // The tag is set before the size test, so a dropped polygon still uses up its number: if k = 1
    // is dropped, its neighbours carry 1 and 3. A hole at k = 2 gets -3 with five points but +3
    // with two.
    dest.tag = (hole && points >= 3) ? -(k + 1) : k + 1;
    // Only point polygons are dropped; a rebuilt arc polygon stays however few points its ring
    // had.
    if (s->type == CALC_POLYGON && points < min_points) return;
    calc_list_append(dest, std::move(s));
}

shape_ptr result_polygon_shape(std::span<const double> xy, arc_registry* registry, std::vector<arc_vertex>& scratch) {
    if (registry) {
        rebuild_arcs(*registry, xy, scratch);
        // An empty scratch means no arcs were rebuilt for this ring, and it falls through to a
        // plain point polygon.
        if (!scratch.empty()) return make_arc_polygon(scratch);
    }
    return make_polygon(from_clip_units(xy));
}

std::vector<geo_point> from_clip_units(std::span<const double> xy) {
    std::vector<geo_point> pts(xy.size() / 2);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {xy[2 * i] * inch_per_clip_unit, xy[2 * i + 1] * inch_per_clip_unit};
    return pts;
}

// The caller owns the returned result and must release it with destroy_ex.
void* union_outlines(const polyclip_table& clip, shape_set shapes, arc_registry* registry) {
    clip_handle clipper(clip.create(static_cast<int32_t>(shapes.size())), clip.destroy);
    if (!clipper.get()) return nullptr;
    std::vector<geo_point> outline;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const calc_shape& s = *shapes[i];
        outline.clear();
        if (registry)
            calc_shape_clip_outline(s, outline, *registry);
        else
            calc_shape_outline_points(s, outline);
        if (outline.size() < 2) continue;
        // The path index is the shape's place in the set, so skipped outlines leave gaps in the
        // numbering.
        add_path(clip, clipper.get(), static_cast<int32_t>(i), outline, s.tag < 0 ? clip_hole_path : clip_solid_path);
    }
    return clip.outpol(clipper.get());
}

// Earlier results go in first as oriented rings, then the new shapes as solid or hole paths. All
// of them share one registry, so arcs of both kinds can be rebuilt.
bool union_with_results(std::span<const shape_ptr> results, shape_set shapes, calc_list& dest) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    arc_registry registry;
    void* result = nullptr;
    {
        // The count is an upper limit, since short loops are skipped below. The enclosing block
        // releases the clipper before the results are read.
        clip_handle clipper(clip->create(static_cast<int32_t>(results.size() + shapes.size())), clip->destroy);
        if (!clipper.get()) return false;
        int32_t index = 0;
        std::vector<geo_point> loop;
        for (const auto& r : results) {
            loop.clear();
            calc_shape_clip_outline(*r, loop, registry);
            if (loop.size() < 3) continue;
            // An oriented path adds or removes area by its direction alone, so the loop must be
            // turned to match the sign of its tag.
            orient(loop, r->tag >= 0);
            add_path(*clip, clipper.get(), index++, loop, clip_oriented_path);
        }
        for (const calc_shape* s : shapes) {
            loop.clear();
            calc_shape_clip_outline(*s, loop, registry);
            if (loop.size() >= 2)
                add_path(*clip, clipper.get(), index++, loop, s->tag < 0 ? clip_hole_path : clip_solid_path);
        }
        result = clip->outpol(clipper.get());
    }
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    // With a minimum of 0 no result is dropped, and the numbering starts again from k = 0.
    read_union_results(*clip, result, &registry, dest, 0);
    return true;
}

// One pass is enough because containment carries over: whatever lay in the old kept round also
// lies in a larger round that holds it. Diameters 10 and 4 nest up to a centre distance of 3;
// equal diameters nest only at distance 0.
const calc_shape* find_enclosing_circle(shape_set shapes) {
    const calc_shape* kept = nullptr;
    for (const calc_shape* s : shapes) {
        // One shape that is not a round, or one clear round, rules the shortcut out.
        if (s->type != CALC_ROUND || s->tag < 0) return nullptr;
        if (!kept) {
            kept = s;
            continue;
        }
        const double d = std::hypot(s->round.centre.x - kept->round.centre.x, s->round.centre.y - kept->round.centre.y);
        const double dk = kept->round.diameter, dn = s->round.diameter;
        if (dk > dn) {
            if (!(d <= half_difference(dk, dn))) return nullptr;
        } else {
            if (!(d <= half_difference(dn, dk))) return nullptr;
            kept = s;
        }
    }
    return kept;
}

// Small sets stay on the calling thread and report nothing. Both routes are meant for outlines
// with area, hence the minimum of 3 points here.
bool side_polygons(shape_set shapes, calc_list& dest, const union_progress* progress) {
    if (shapes.size() > union_serial_limit) return parallel_union(shapes, dest, progress);
    return union_into(shapes, dest, 3, nullptr);
}

bool union_shape_set(shape_set shapes, calc_list& dest, const union_progress* progress) {
    return union_into(shapes, dest, 0, progress);
}

// The pointers are borrowed and hold only as long as the owning shapes do.
std::vector<calc_shape*> pointers_of(const std::vector<shape_ptr>& shapes) {
    std::vector<calc_shape*> out;
    out.reserve(shapes.size());
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
}

std::vector<calc_shape*> shapes_of(const calc_list& list) { return pointers_of(list.shapes); }

}  // namespace polycalc
