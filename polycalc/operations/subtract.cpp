/*
 * Runs one shape against another through the clipper, as a difference or a common part, and splits
 * a shape around one it encloses. Both operations share one routine that turns the shapes into
 * outlines, clips them and rebuilds shapes from the result polygons. The split is made of such
 * differences: the outer shape is first cut in two along a line or strip through the inner one,
 * which is then subtracted from each half. Every stage gathers its pieces locally and appends them
 * last, so a failure leaves the caller's list as it was.
 */
#include "operations/subtract.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "list/arc_rebuild.h"
#include "frame/clip_ops.h"
#include "list/primitives.h"
#include "union/union.h"

namespace polycalc {
namespace {

constexpr double gap_used_in = 1e-6;     // below it a split needs no strip
constexpr double same_point_in = 1e-5;   // nearest points this close give no direction

// The lowest int32 has no positive counterpart, so std::abs would overflow on it; it becomes the
// highest int32 instead.
int32_t tag_magnitude(int32_t tag) {
    return tag == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(tag);
}

bool combine(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out, bool common) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    // One registry takes the arcs of both outlines, so a result edge can get its arc back
    // whichever shape it came from.
    arc_registry registry;
    std::vector<geo_point> oa, ob;
    calc_shape_clip_outline(a, oa, registry);
    // An outline of fewer than two points, on either side, ends the operation as a success without
    // pieces.
    if (oa.size() < 2) return true;
    calc_shape_clip_outline(b, ob, registry);
    if (ob.size() < 2) return true;
    void* result = nullptr;
    {
        // The input handles live only in this block; the result is released separately, through
        // destroy_ex instead of destroy.
        clip_handle ca(clip->create(1), clip->destroy), cb(clip->create(1), clip->destroy);
        if (!ca.get() || !cb.get()) return false;
        const std::vector<double> xa = to_clip_units(oa), xb = to_clip_units(ob);
        clip->add(ca.get(), 0, xa.data(), static_cast<int32_t>(oa.size()), 0);
        clip->add(cb.get(), 0, xb.data(), static_cast<int32_t>(ob.size()), 0);
        result = common ? clip->common(ca.get(), cb.get()) : clip->sub(ca.get(), cb.get());
    }
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    const int32_t mag = tag_magnitude(a.tag);
    std::vector<arc_vertex> scratch;
    std::vector<shape_ptr> pieces;
    for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t, bool hole) {
        shape_ptr s = result_polygon_shape(xy, &registry, scratch);
        // xy holds two numbers per point, hence the division by 2. With a's tag at -7, outer
        // polygons get 7 and holes -7; a hole of fewer than three points keeps the positive tag.
        s->tag = (hole && xy.size() / 2 >= 3) ? -mag : mag;
        pieces.push_back(std::move(s));
    });
    for (auto& p : pieces) out.push_back(std::move(p));
    return true;
}

geo_point along(geo_point p, geo_point dir, double t) { return {p.x + dir.x * t, p.y + dir.y * t}; }

// Nearest point to p on segment ab.
geo_point foot(geo_point p, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN length also takes this way out, not only an edge whose
    // ends coincide.
    if (!(len2 > 0)) return a;
    // For p (1, 3) and the edge (0, 0) to (4, 0), t is 4 / 16 = 0.25 and the foot is (1, 0);
    // clamping keeps feet beyond an end on that end.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

}  // namespace

bool subtract_shape(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out) {
    return combine(a, b, out, false);
}

bool common_part_shape(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out) {
    return combine(a, b, out, true);
}

std::pair<shape_ptr, shape_ptr> cut_bands(geo_point p1, geo_point p2, double length, double w) {
    const double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // Coinciding points give no direction, so the bands then run along x.
    const geo_point u = len > 0 ? geo_point{(p2.x - p1.x) / len, (p2.y - p1.y) / len} : geo_point{1, 0};
    const geo_point nl{-u.y, u.x}, nr{u.y, -u.x};
    const geo_point s = along(p1, u, -length), e = along(p2, u, length);
    // With p1 (0, 0), p2 (1, 0), length 3 and w 0.2, both bands run from x -3 to 4; the first
    // spans y -3 to 0.1, the second y -0.1 to 3. Subtracting the first therefore leaves what lies
    // above 0.1.
    const std::vector<geo_point> band1{along(s, nl, w / 2), along(s, nr, length), along(e, nr, length), along(e, nl, w / 2)};
    const std::vector<geo_point> band2{along(s, nl, length), along(s, nr, w / 2), along(e, nr, w / 2), along(e, nl, length)};
    return {make_polygon(band1), make_polygon(band2)};
}

// For outlines that do not cross, the smallest distance is reached at a vertex of one of them, so
// vertices against edges, scanned both ways, is enough. Among equal distances the first found
// stays. The work grows with the product of the point counts.
std::pair<geo_point, geo_point> polygon_polygon_gap_points(std::span<const geo_point> a, std::span<const geo_point> b) {
    std::pair<geo_point, geo_point> best{a.empty() ? geo_point{} : a[0], b.empty() ? geo_point{} : b[0]};
    double best_d = std::numeric_limits<double>::infinity();
    auto scan = [&](std::span<const geo_point> from, std::span<const geo_point> to, bool swapped) {
        for (const geo_point p : from) {
            for (size_t i = 0, n = to.size(); i < n; ++i) {
                const geo_point q = foot(p, to[i], to[(i + 1) % n]);
                const double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < best_d) {
                    best_d = d;
                    best = swapped ? std::pair{q, p} : std::pair{p, q};
                }
            }
        }
    };
    scan(a, b, false);
    scan(b, a, true);
    return best;
}

bool split_shape_at(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out, double gap) {
    const calc_box ba = calc_shape_box(a), bb = calc_shape_box(b);
    std::vector<shape_ptr> halves;
    bool cut = false;
    if (gap > gap_used_in) {
        std::vector<geo_point> oa, ob;
        calc_shape_outline_points(a, oa);
        calc_shape_outline_points(b, ob);
        const auto [p1, p2] = polygon_polygon_gap_points(oa, ob);
        if (std::hypot(p1.x - p2.x, p1.y - p2.y) > same_point_in) {
            // The bands must reach past a on every side. Its diagonal is at most about 1.42 times
            // the longer box side, so three times that side is enough: a box 2 by 1 gives a length
            // of 6.
            const auto bands = cut_bands(p1, p2, 3 * std::max(ba.xmax - ba.xmin, ba.ymax - ba.ymin), gap);
            if (!subtract_shape(a, *bands.first, halves) || !subtract_shape(a, *bands.second, halves)) return false;
            cut = true;
        }
    }
    if (!cut) {
        // Without a usable gap direction the cut is horizontal: a b whose box spans y 2 to 4 is
        // cut at 3. The rectangles reach 1 past a's box, so only their edge at cy cuts a.
        const double cy = (bb.ymin + bb.ymax) / 2;
        const shape_ptr below = make_rect(ba.xmin - 1, ba.ymin - 1, ba.xmax + 1, cy);
        const shape_ptr above = make_rect(ba.xmin - 1, cy, ba.xmax + 1, ba.ymax + 1);
        if (!subtract_shape(a, *below, halves) || !subtract_shape(a, *above, halves)) return false;
    }
    std::vector<shape_ptr> pieces;
    // The cut runs through b, so b now lies on the border of each half and its removal leaves a
    // notch, not a hole.
    for (const auto& h : halves)
        if (!subtract_shape(*h, b, pieces)) return false;
    for (auto& p : pieces) out.push_back(std::move(p));
    return true;
}

}  // namespace polycalc
