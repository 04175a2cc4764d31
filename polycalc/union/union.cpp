#include "union/union.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/clip_ops.h"
#include "list/primitives.h"
#include "union/merge_pool.h"

namespace polycalc {
namespace {

// Largest centre distance at which a round of the smaller diameter lies
// within one of the larger.
double half_difference(double larger, double smaller) { return (larger - smaller) * 0.5; }

// Appends the union's result polygons to dest, rebuilding arcs when a
// registry is given. Tags count every result polygon, dropped ones too.
void read_union_results(const polyclip_table& clip, void* result, arc_registry* registry, calc_list& dest,
                        size_t min_points) {
    std::vector<arc_vertex> scratch;
    for_each_result_polygon(clip, result, [&](std::span<const double> xy, int32_t k, bool hole) {
        const size_t n = xy.size() / 2;
        dest.tag = (hole && n >= 3) ? -(k + 1) : k + 1;
        shape_ptr s = result_polygon_shape(xy, registry, scratch);
        if (s->type == CALC_POLYGON && n < min_points) return;
        calc_list_append(dest, std::move(s));
    });
}

bool union_into(shape_set shapes, calc_list& dest, size_t min_points) {
    if (shapes.empty()) return true;
    if (shapes.size() == 1) {
        if (auto copy = calc_shape_copy(*shapes[0])) dest.shapes.push_back(std::move(copy));
        return true;
    }
    if (const calc_shape* circle = find_enclosing_circle(shapes)) {
        dest.tag = circle->tag;
        calc_list_append(dest, make_round(circle->round.centre, circle->round.diameter));
        return true;
    }
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    arc_registry registry;
    void* result = union_outlines(*clip, shapes, &registry);
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    read_union_results(*clip, result, &registry, dest, min_points);
    return true;
}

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

// Joins the holes (clockwise) into the outer loop (counter-clockwise) so the
// loop alone fills the outer minus the holes under the non-zero rule. Each
// hole, highest first, is joined from its top vertex straight up to the
// nearest edge above it and back: the bridge crosses no edge, and its two
// passes cancel. Holes below cannot reach above a higher hole's top.
void bridge_holes(std::vector<geo_point>& path, std::vector<std::vector<geo_point>>& holes) {
    auto top_of = [](const std::vector<geo_point>& h) {
        size_t t = 0;
        for (size_t i = 1; i < h.size(); ++i)
            if (h[i].y > h[t].y || (h[i].y == h[t].y && h[i].x < h[t].x)) t = i;
        return t;
    };
    std::vector<size_t> order(holes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<geo_point> tops(holes.size());
    for (size_t i = 0; i < holes.size(); ++i) tops[i] = holes[i][top_of(holes[i])];
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return tops[a].y > tops[b].y || (tops[a].y == tops[b].y && a < b);
    });
    for (const size_t h : order) {
        const geo_point t = tops[h];
        size_t edge = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0, n = path.size(); i < n; ++i) {
            const geo_point a = path[i], b = path[(i + 1) % n];
            if (a.x == b.x || t.x < std::min(a.x, b.x) || t.x > std::max(a.x, b.x)) continue;
            const double y = a.y + (t.x - a.x) * (b.y - a.y) / (b.x - a.x);
            if (y >= t.y && y < best) {
                best = y;
                edge = i;
            }
        }
        const geo_point hit = std::isfinite(best) ? geo_point{t.x, best} : path[edge];
        auto& hole = holes[h];
        std::rotate(hole.begin(), hole.begin() + static_cast<std::ptrdiff_t>(top_of(hole)), hole.end());
        std::vector<geo_point> insert;
        insert.reserve(hole.size() + 3);
        insert.push_back(hit);
        insert.insert(insert.end(), hole.begin(), hole.end());
        insert.push_back(t);
        insert.push_back(hit);
        path.insert(path.begin() + static_cast<std::ptrdiff_t>(edge + 1), insert.begin(), insert.end());
    }
}

void add_path(const polyclip_table& clip, void* clipper, int32_t index, std::span<const geo_point> path, bool hole) {
    const std::vector<double> xy = to_clip_units(path);
    clip.add(clipper, index, xy.data(), static_cast<int32_t>(path.size()), hole ? 1 : 0);
}

}  // namespace

shape_ptr result_polygon_shape(std::span<const double> xy, arc_registry* registry, std::vector<arc_vertex>& scratch) {
    if (registry) {
        rebuild_arcs(*registry, xy, scratch);
        if (!scratch.empty()) return make_arc_polygon(scratch);
    }
    return make_polygon(from_clip_units(xy));
}

std::vector<geo_point> from_clip_units(std::span<const double> xy) {
    std::vector<geo_point> pts(xy.size() / 2);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {xy[2 * i] * inch_per_clip_unit, xy[2 * i + 1] * inch_per_clip_unit};
    return pts;
}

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
        add_path(clip, clipper.get(), static_cast<int32_t>(i), outline, s.tag < 0);
    }
    return clip.outpol(clipper.get());
}

bool union_with_results(std::span<const shape_ptr> results, shape_set shapes, calc_list& dest) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    arc_registry registry;

    // Outer contours with the holes that follow each.
    struct piece {
        std::vector<geo_point> outer;
        calc_box box;
        std::vector<std::vector<geo_point>> holes;
        std::vector<calc_box> hole_boxes;
        std::vector<char> reached;  // per hole: something else of the union reaches into it
    };
    std::vector<piece> pieces;
    std::vector<geo_point> loop;
    for (const auto& r : results) {
        loop.clear();
        calc_shape_clip_outline(*r, loop, registry);
        if (loop.size() < 3) continue;
        if (r->tag >= 0) {
            pieces.emplace_back();
            orient(loop, true);
            pieces.back().box = calc_points_box(loop);
            pieces.back().outer = loop;
        } else if (!pieces.empty()) {
            orient(loop, false);
            pieces.back().hole_boxes.push_back(calc_points_box(loop));
            pieces.back().holes.push_back(loop);
        }
    }
    // A hole may go to the clipper as a hole only when nothing else of this
    // union reaches into it: the clipper cuts every hole out of everything.
    // Holes that are reached are bridged into their outer contour instead.
    // Pieces are disjoint, so another piece reaches into a hole only by
    // lying inside it (an island); a dark shape may overlap it anyhow.
    std::vector<calc_box> dark_boxes;
    for (const calc_shape* s : shapes)
        if (s->tag >= 0) dark_boxes.push_back(calc_shape_box(*s));
    auto overlap = [](const calc_box& a, const calc_box& b) {
        return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
    };
    auto inside = [](const calc_box& a, const calc_box& b) {
        return a.xmin >= b.xmin && a.xmax <= b.xmax && a.ymin >= b.ymin && a.ymax <= b.ymax;
    };
    for (size_t j = 0; j < pieces.size(); ++j) {
        for (const calc_box& hb : pieces[j].hole_boxes) {
            bool reached = std::any_of(dark_boxes.begin(), dark_boxes.end(), [&](const calc_box& b) { return overlap(hb, b); });
            for (size_t k = 0; k < pieces.size() && !reached; ++k) reached = k != j && inside(pieces[k].box, hb);
            pieces[j].reached.push_back(reached ? 1 : 0);
        }
    }

    void* result = nullptr;
    {
        size_t paths = shapes.size();
        for (const auto& p : pieces) paths += 1 + p.holes.size();
        clip_handle clipper(clip->create(static_cast<int32_t>(paths)), clip->destroy);
        if (!clipper.get()) return false;
        int32_t index = 0;
        for (auto& p : pieces) {
            std::vector<std::vector<geo_point>> bridged;
            for (size_t h = 0; h < p.holes.size(); ++h) {
                if (p.reached[h])
                    bridged.push_back(std::move(p.holes[h]));
                else
                    add_path(*clip, clipper.get(), index++, p.holes[h], true);
            }
            if (!bridged.empty()) bridge_holes(p.outer, bridged);
            add_path(*clip, clipper.get(), index++, p.outer, false);
        }
        std::vector<geo_point> outline;
        for (const calc_shape* s : shapes) {
            outline.clear();
            calc_shape_clip_outline(*s, outline, registry);
            if (outline.size() >= 2) add_path(*clip, clipper.get(), index++, outline, s->tag < 0);
        }
        result = clip->outpol(clipper.get());
    }
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    read_union_results(*clip, result, &registry, dest, 0);
    return true;
}

const calc_shape* find_enclosing_circle(shape_set shapes) {
    const calc_shape* kept = nullptr;
    for (const calc_shape* s : shapes) {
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

bool side_polygons(shape_set shapes, calc_list& dest) {
    if (shapes.size() > union_serial_limit) return parallel_union(shapes, dest);
    return union_into(shapes, dest, 3);
}

bool union_shape_set(shape_set shapes, calc_list& dest) { return union_into(shapes, dest, 0); }

std::vector<calc_shape*> pointers_of(const std::vector<shape_ptr>& shapes) {
    std::vector<calc_shape*> out;
    out.reserve(shapes.size());
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
}

std::vector<calc_shape*> shapes_of(const calc_list& list) { return pointers_of(list.shapes); }

}  // namespace polycalc
