/*
 * Cuts long narrow areas into pieces by laying bands across their centre lines.
 * centreline_skeleton peels the pixel image in place and chains the ridge pixels into paths;
 * centre_line_cuts maps these to world coordinates, cut_path spaces the cuts along each path and
 * place_band appends the bands to the source list. Source and bands then go through the polarity
 * step together, and the polygons gathered from it are added to the result. The image must use the
 * cell of centre_cut_cell and a margin of five cells around the source's box, since the
 * conversions in both directions assume that.
 */
#include "gaps/centre_cuts.h"

#include <algorithm>
#include <cmath>

#include "gaps/gaps.h"
#include "operations/polarity.h"
#include "list/primitives.h"
#include "frame/raster_search.h"
#include "union/union.h"

namespace polycalc {

namespace {

// The input image holds 0 for background and this value for area still to be peeled. Peeling turns
// it into layer numbers from 3 up, or candidate marks of layer + 100.
constexpr uint8_t unpeeled = 2;
constexpr int32_t first_layer = 3;
constexpr int32_t layer_limit = 90;
constexpr uint8_t chained = 201;
constexpr uint8_t suppressed = 202;
constexpr int32_t margin_cells = 5;

bool is_candidate(uint8_t v) { return v >= 101 && v <= 199; }

// Neighbour offsets of the chaining, nearest rings first.
constexpr pixel_pos skeleton_offsets[] = {
    {-1, 0},  {1, 0},   {0, 1},   {0, -1},  {-1, -1}, {-1, 1},  {1, 1},   {1, -1},
    {-2, 0},  {-2, 1},  {-2, -1}, {2, 0},   {2, 1},   {2, -1},  {0, -2},  {-1, -2}, {1, -2},  {0, 2},
    {-1, 2},  {1, 2},   {-2, -2}, {-2, 2},  {2, 2},   {2, -2},
    {-3, 0},  {-3, 1},  {-3, -1}, {3, 0},   {3, 1},   {3, -1},  {0, -3},  {-1, -3}, {1, -3},  {0, 3},
    {-1, 3},  {1, 3},   {-3, -2}, {-3, 2},  {3, 2},   {3, -2},  {-2, -3}, {-2, 3},  {2, 3},   {2, -3},
    {-3, -3}, {-3, 3},  {3, 3},   {3, -3},
    {-4, 0},  {-4, 1},  {-4, -1}, {4, 0},   {4, 1},   {4, -1},  {0, -4},  {-1, -4}, {1, -4},  {0, 4},
    {-1, 4},  {1, 4},   {-4, 2},  {-4, -2}, {4, 2},   {4, -2},  {2, -4},  {-2, -4}, {2, 4},   {-2, 4},
    {-4, 3},  {-4, -3}, {4, 3},   {4, -3},  {3, -4},  {-3, -4}, {3, 4},   {-3, 4},
};
static_assert(std::size(skeleton_offsets) == 76);

template <class F>
void scan(const pixel_plane& plane, F&& f) {
    // Leaves out the border so that f can read all eight neighbours without a bounds check. f also
    // sees pixels changed earlier in the same scan.
    for (int32_t r = 1; r <= plane.height - 3; ++r)
        for (int32_t c = 1; c <= plane.width - 3; ++c) f(c, r);
}

}  // namespace

int32_t centreline_skeleton(const pixel_plane& plane, std::vector<std::vector<pixel_pos>>& paths) {
    // Peeling: each pass marks the unpeeled pixels at the border of what is
    // left; marked pixels with nothing unpeeled around them are ridge points.
    int32_t layer = first_layer, previous = -1;
    for (;;) {
        const uint8_t mark = static_cast<uint8_t>(layer + 100);
        scan(plane, [&](int32_t c, int32_t r) {
            if (plane.at(c, r) != unpeeled) return;
            for (const pixel_pos d : {pixel_pos{0, -1}, pixel_pos{0, 1}, pixel_pos{-1, 0}, pixel_pos{1, 0}}) {
                const uint8_t v = plane.at(c + d.column, r + d.row);
                // Pixels marked in this pass hold mark rather than previous, so a pass peels only
                // one pixel deep.
                if (v == 0 || v == previous) {
                    plane.at(c, r) = mark;
                    return;
                }
            }
        });
        int64_t settled = 0;
        scan(plane, [&](int32_t c, int32_t r) {
            if (plane.at(c, r) != mark) return;
            bool inner = layer == first_layer;
            for (int32_t dr = -1; dr <= 1 && !inner; ++dr)
                for (int32_t dc = -1; dc <= 1 && !inner; ++dc) inner = plane.at(c + dc, r + dr) == unpeeled;
            if (inner) {
                plane.at(c, r) = static_cast<uint8_t>(layer);
                ++settled;
            }
        });
        // A long strip 7 pixels wide settles its outer rows as 3, 4 and 5. The middle row is
        // marked 106, has nothing unpeeled beside it and stays a candidate, so the loop ends and 3
        // is returned.
        if (settled == 0) break;
        previous = layer;
        // An area too thick for the layer numbers gives no paths at all, since this return comes
        // before chaining.
        if (++layer == layer_limit) return 0;
    }

    // Suppression: no two ridge candidates may touch.
    for (bool changed = true; changed;) {
        changed = false;
        scan(plane, [&](int32_t c, int32_t r) {
            if (!is_candidate(plane.at(c, r))) return;
            for (const pixel_pos d : {pixel_pos{0, -1}, pixel_pos{0, 1}, pixel_pos{-1, 0}, pixel_pos{1, 0},
                                      pixel_pos{-1, -1}, pixel_pos{1, 1}, pixel_pos{-1, 1}, pixel_pos{1, -1}}) {
                uint8_t& v = plane.at(c + d.column, r + d.row);
                if (is_candidate(v)) {
                    // Of candidates at columns 1 to 5 in a row, 1, 3 and 5 remain, which is why
                    // chaining must reach further than the adjacent pixels.
                    v = suppressed;
                    changed = true;
                }
            }
        });
    }

    // Chaining, from the first candidate in scan order each time.
    auto inside = [&](pixel_pos p) {
        return p.column >= 1 && p.column <= plane.width - 3 && p.row >= 1 && p.row <= plane.height - 3;
    };
    for (;;) {
        pixel_pos start{-1, -1};
        for (int32_t r = 1; r <= plane.height - 3 && start.row < 0; ++r)
            for (int32_t c = 1; c <= plane.width - 3; ++c)
                if (is_candidate(plane.at(c, r))) {
                    start = {c, r};
                    break;
                }
        if (start.row < 0) break;
        std::vector<pixel_pos> path{start};
        pixel_pos here = start;
        plane.at(here.column, here.row) = chained;
        // At the end of a chain the last point is pushed three more times. The size test below
        // therefore asks for at least three distinct points, and centre_line_cuts drops the
        // repeats again.
        for (int repeats = 0; repeats < 3;) {
            bool moved = false;
            for (const pixel_pos d : skeleton_offsets) {
                const pixel_pos next{here.column + d.column, here.row + d.row};
                if (inside(next) && is_candidate(plane.at(next.column, next.row))) {
                    here = next;
                    plane.at(here.column, here.row) = chained;
                    path.push_back(here);
                    moved = true;
                    break;
                }
            }
            if (!moved) {
                path.push_back(here);
                ++repeats;
            }
        }
        if (path.size() > 5) paths.push_back(std::move(path));
    }
    return layer - first_layer;
}

double centre_cut_cell(const calc_box& box) {
    // The factor is 1 / 204800, so the box is divided into about 204,800 square cells whatever its
    // size. A box without width or height gives 0, which centre_line_cuts refuses.
    return std::sqrt((box.xmax - box.xmin) * (box.ymax - box.ymin) * 4.8828125e-6);
}

namespace {

struct cut_frame {
    const pixel_plane& plane;
    calc_box box;
    double cell;
    calc_list& source;
};

double dist(geo_point a, geo_point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The outline point of the source nearest to p within radius, measured from
// a point probe; bands appended so far count as outline too.
bool nearest_outline_point(const calc_list& source, geo_point p, geo_point& q, double& distance, double radius) {
    calc_shape probe;
    probe.type = CALC_ROUND;
    probe.round = {p, 0.0};
    double best = radius;
    bool found = false;
    for (const auto& s : source.shapes) {
        const calc_box b = calc_shape_box(*s);
        if (b.is_empty() || b.xmin - p.x > radius || p.x - b.xmax > radius || b.ymin - p.y > radius ||
            p.y - b.ymax > radius)
            continue;
        geo_point p1{}, p2{};
        const double d = shape_distance_plain(probe, *s, p1, p2);
        if (d < best) {
            best = d;
            // One of the two points lies on the probe, that is at p itself, so the one further
            // from p is the outline's.
            q = dist(p2, p) > dist(p1, p) ? p2 : p1;
            found = true;
        }
    }
    distance = best;
    return found;
}

pixel_pos pixel_of(const cut_frame& f, geo_point w) {
    const int32_t c = static_cast<int32_t>(std::trunc((w.x - f.box.xmin) / f.cell)) + margin_cells;
    const int32_t r = static_cast<int32_t>(std::trunc((w.y - f.box.ymin) / f.cell)) + margin_cells;
    return {std::clamp(c, 1, f.plane.width - 2), std::clamp(r, 1, f.plane.height - 2)};
}

bool background_around(const cut_frame& f, geo_point w) {
    const pixel_pos p = pixel_of(f, w);
    // Peeling and chaining write only non-zero values, and only into area pixels, so 0 still means
    // background here.
    return f.plane.at(p.column, p.row) == 0 && f.plane.at(p.column - 1, p.row) == 0 &&
           f.plane.at(p.column + 1, p.row) == 0 && f.plane.at(p.column, p.row - 1) == 0 &&
           f.plane.at(p.column, p.row + 1) == 0;
}

// Both ends of a band lie in background: its two end points and four
// samples along each end edge.
bool band_ends_clear(const cut_frame& f, geo_point p, geo_point e, geo_point p_a, geo_point p_b, geo_point e_a,
                     geo_point e_b) {
    if (!background_around(f, p) || !background_around(f, e)) return false;
    for (const auto& [a, b] : {std::pair{p_a, p_b}, std::pair{e_a, e_b}})
        for (double t : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
            if (!background_around(f, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t})) return false;
    return true;
}

void place_band(const cut_frame& f, geo_point c, double h, double radius) {
    geo_point q{};
    double d = 0;
    if (!nearest_outline_point(f.source, c, q, d, radius)) return;
    // p lies 3 to 15 cells beyond the outline point q, and e lies on the line from p through c,
    // 2.1 times as far. With q 10 cells from c and m = -3, p is 13 cells out and e 14.3 cells out
    // on the other side. The first clear pair gives the shortest band; if none is clear, no band
    // is placed.
    for (int m = -3; m >= -15; --m) {
        const double cq = dist(c, q);
        if (cq == 0) continue;
        const geo_point p{q.x + (c.x - q.x) * (m * f.cell / cq), q.y + (c.y - q.y) * (m * f.cell / cq)};
        if (p.x == c.x && p.y == c.y) continue;
        const geo_point e{p.x + (c.x - p.x) * 2.1, p.y + (c.y - p.y) * 2.1};
        const double pe = dist(p, e);
        if (pe < 1e-16) continue;
        const geo_point u{(e.x - p.x) / pe, (e.y - p.y) / pe}, n{u.y, -u.x};
        const geo_point corners[] = {{p.x + h * n.x, p.y + h * n.y},
                                     {p.x - h * n.x, p.y - h * n.y},
                                     {e.x - h * n.x, e.y - h * n.y},
                                     {e.x + h * n.x, e.y + h * n.y}};
        if (band_ends_clear(f, p, e, corners[0], corners[1], corners[3], corners[2])) {
            calc_list_append_tagged(f.source, make_polygon(corners), -1);
            return;
        }
    }
}

void cut_path(const cut_frame& f, const std::vector<geo_point>& p, double radius, double piece_length,
              double cut_width) {
    geo_point q{};
    double d1 = 0, d2 = 0;
    if (!nearest_outline_point(f.source, p.front(), q, d1, radius) ||
        !nearest_outline_point(f.source, p.back(), q, d2, radius))
        return;
    double length = d1 + d2;
    for (size_t j = 1; j < p.size(); ++j) length += dist(p[j - 1], p[j]);
    const double step = piece_length + cut_width;
    // Length 10 with pieces of 2 and cuts of 0.5 gives step 2.5 and n = trunc(10.375 / 2.5) = 4.
    // The negated test below also stops a NaN.
    const double n = std::trunc((length - piece_length + 0.95 * step) / step);
    if (!(n >= 1)) return;
    const double h = cut_width / 2;
    // In that example the five pieces become (10 - 2) / 5 = 1.6 long, and the first band's centre
    // lies 1.6 + 0.25 = 1.85 from the outline.
    double s = (length - n * cut_width) / (n + 1) + h;
    double acc = d1;
    int count = 0;
    for (size_t j = 1; j < p.size(); ++j) {
        const double seg = dist(p[j - 1], p[j]);
        acc += seg;
        if (acc <= s) continue;
        const double excess = acc - s;
        ++count;
        geo_point c;
        // When the target lies before this segment, the cut goes to the segment's start and the
        // walk resumes from there. A segment gets at most one band.
        if (excess > seg || (p[j].x == p[j - 1].x && p[j].y == p[j - 1].y)) {
            c = p[j - 1];
            acc = seg;
        } else {
            c = {p[j].x + (p[j - 1].x - p[j].x) * excess / seg, p[j].y + (p[j - 1].y - p[j].y) * excess / seg};
            acc = excess;
        }
        place_band(f, c, h, radius);
        // From the second band on the spacing runs from centre to centre, a piece plus a whole
        // cut: 1.85 + 0.25 = 2.1.
        if (count == 1) s += h;
    }
}

}  // namespace

bool centre_line_cuts(const pixel_plane& plane, calc_list& source, calc_list& result, calc_progress_callback progress,
                      double piece_length, double cut_width) {
    if (!plane.bits || plane.width < 4 || plane.height < 4 || plane.stride < plane.width) return false;
    // Taken before any band is appended, because bands reach beyond the outline and would change
    // the box and with it the cell.
    const calc_box box = shapes_bounds(shapes_of(source));
    const double cell = centre_cut_cell(box);
    if (box.is_empty() || !std::isfinite(cell) || cell <= 0) return false;

    std::vector<std::vector<pixel_pos>> paths;
    const int32_t layers = centreline_skeleton(plane, paths);
    const cut_frame frame{plane, box, cell, source};
    const double radius = layers * 1.5 * cell;
    const geo_point origin{box.xmin - margin_cells * cell, box.ymin - margin_cells * cell};
    for (const auto& path : paths) {
        std::vector<geo_point> world;
        for (const pixel_pos& px : path) {
            const geo_point w{px.column * cell + origin.x, px.row * cell + origin.y};
            if (world.empty() || dist(world.back(), w) > 1.5 * cell) world.push_back(w);
        }
        if (world.size() >= 3) cut_path(frame, world, radius, piece_length, cut_width);
    }
    source.tag = -1;

    std::vector<shape_ptr> resolved;
    if (!resolve_list_polarity(shapes_of(source), resolved, progress, 0.0)) return false;
    std::vector<calc_shape*> pieces;
    for (auto& s : resolved) pieces.push_back(s.get());
    // Collected apart so that a failure leaves result untouched; on success the polygons are added
    // to what it already holds.
    calc_list gathered;
    if (!side_polygons(pieces, gathered)) return false;
    for (auto& s : gathered.shapes) result.shapes.push_back(std::move(s));
    return true;
}

}  // namespace polycalc
