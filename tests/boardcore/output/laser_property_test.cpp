/*
 * Draws 500 seeded random pads, has pad_cut_paths compute their cuts and checks each result in two
 * ways. The first is geometric: the start point must lie inside the traced contour, off its edges,
 * with a lead-in that crosses none of them. The second compares pixels: the contours are filled
 * into one raster, the pad's own outline into another, which is eroded by half the kerf, and
 * neither may hold a pixel the other has nothing beside. Both rasters come from the same box and
 * margin, so equal indices mean equal places. The fixture has to bind polycalc and select the join
 * before a path is computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "laser_test_support.h"
#include "output/contour_offset.h"
#include "output/laser/pad_cut_paths.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using namespace laser_test;

// Cut paths of random pads against the pads themselves: each closed path is
// entered from inside its contour without crossing it, and the contour lies
// half the kerf inside the pad, as rasters at 20,000 dpi show.

namespace {

// Half of this is 0.0005 in, which is 10 pixels of the rasters below.
constexpr double kerf = 0.001;
constexpr double pixel = 1.0 / 20000;  // [in]

// One random pad in two forms: shape goes to the code under test, outline feeds the reference
// raster. Both must describe the same area, or the comparison fails for a reason that has nothing
// to do with the cut.
struct pad_case {
    std::string row;  // the case as code, printed when it fails
    shape_value shape;
    std::vector<geo_point> outline;  // the pad as a fine polygon, drawn by the test itself
    double lead_in = 0.0;
};

// Appends n + 1 points, both ends included, so a full turn repeats its first point at the end.
// Consecutive calls on one vector are joined by the straight line between the arcs.
void arc_points(geo_point c, double r, double from_deg, double to_deg, int n, std::vector<geo_point>& out) {
    for (int i = 0; i <= n; ++i) {
        const double t = (from_deg + (to_deg - from_deg) * i / n) * M_PI / 180;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// Positive when o, a, b turn left, negative when they turn right, zero when they lie on one line.
double cross(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Monotone chain: after sorting by x then y, one pass builds the lower chain and a second the
// upper. Popping on <= 0 also drops collinear and repeated points, as arise when a track's ends
// nearly coincide. The input must not be empty, since p.size() - 1 would wrap.
std::vector<geo_point> hull(std::vector<geo_point> p) {
    std::sort(p.begin(), p.end(), [](geo_point a, geo_point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<geo_point> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Starts at the second to last point, because the last one already ends the lower chain. The
    // bound t keeps this pass from popping points of that chain.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The upper pass ends by adding the starting point again; it is cut off here.
    h.resize(k - 1);
    return h;
}

// 17 significant digits bring back the same double when the printed row is compiled again.
std::string fmt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Pads depend on the seed and on every draw made before them, so pad i can't be had by calling
// next(i) on a fresh maker. Adding or reordering a draw changes all later pads.
class pad_maker {
public:
    explicit pad_maker(uint64_t seed) : rng_(seed) {}

    // The kind follows i % 7 and the long lead-in i % 20. As 7 and 20 share no factor, each kind
    // meets the long lead-in once in 140 pads: 7, 27, 47, 67, 87, 107 and 127 leave 0, 6, 5, 4, 3,
    // 2 and 1.
    pad_case next(int i) {
        pad_case p;
        const geo_point c{u(-1, 1), u(-1, 1)};
        // One pad in twenty gets a lead-in too long for it, so that no
        // pierce point is found.
        p.lead_in = i % 20 == 7 ? 0.05 : u(0.001, 0.004);
        switch (i % 7) {
        case 0: {
            const double w = u(0.004, 0.02), h = u(0.004, 0.02);
            p.shape = center_rect(c, w, h);
            p.outline = {{c.x - w / 2, c.y - h / 2}, {c.x - w / 2, c.y + h / 2}, {c.x + w / 2, c.y + h / 2},
                         {c.x + w / 2, c.y - h / 2}};
            p.row = "center_rect({" + fmt(c.x) + ", " + fmt(c.y) + "}, " + fmt(w) + ", " + fmt(h) + ")";
            break;
        }
        case 1: {
            const double d = u(0.004, 0.02);
            p.shape = circle(c, d);
            arc_points(c, d / 2, 0, 360, 720, p.outline);
            // The point at 360 degrees repeats the one at 0.
            p.outline.pop_back();
            p.row = "circle({" + fmt(c.x) + ", " + fmt(c.y) + "}, " + fmt(d) + ")";
            break;
        }
        case 2:
        case 3: {
            const bool rect_pen = i % 7 == 3;
            const double w = u(0.004, 0.015), h = rect_pen ? u(0.004, 0.015) : w;
            const double len = u(0, 0.015);
            // About one track in four runs along an axis, at 0, 90, 180 or 270 degrees; the rest
            // take any direction.
            const double angle = u(0, 4) < 1 ? 90.0 * std::floor(u(0, 4)) : u(0, 360);
            const geo_point b{c.x + len * std::cos(angle * M_PI / 180), c.y + len * std::sin(angle * M_PI / 180)};
            p.shape = track(w, h, c, b, rect_pen);
            if (rect_pen) {
                // A rectangular pen keeps its sides along the axes while it moves, so the area it
                // sweeps is the convex hull of its corners at both ends.
                std::vector<geo_point> corners;
                for (const geo_point e : {c, b})
                    for (const double sx : {-0.5, 0.5})
                        for (const double sy : {-0.5, 0.5}) corners.push_back({e.x + sx * w, e.y + sy * h});
                p.outline = hull(corners);
            } else {
                // Two half circles facing away from each other; the lines joining them are the
                // track's sides. At angle 0 the first runs from 90 to 270 degrees around c, the
                // second from -90 to 90 around b.
                arc_points(c, w / 2, angle + 90, angle + 270, 360, p.outline);
                arc_points(b, w / 2, angle - 90, angle + 90, 360, p.outline);
            }
            p.row = "track(" + fmt(w) + ", " + fmt(h) + ", {" + fmt(c.x) + ", " + fmt(c.y) + "}, {" + fmt(b.x) +
                    ", " + fmt(b.y) + "}, " + (rect_pen ? "1" : "0") + ")";
            break;
        }
        case 4: {
            const double w = u(0.006, 0.02), h = u(0.006, 0.02);
            // The upper limit leaves at least 0.001 of straight edge on each side: with w = h =
            // 0.006, r stays below 0.0025 and the straight part is 0.006 - 0.005.
            const double r = u(0.0005, std::min(w, h) / 2 - 0.0005);
            const std::vector<arc_vertex> v = rounded_rect(c, w, h, r);
            p.shape = arc_polygon(v);
            // The vertices carry arc centres and angles; the straight sides arise from joining one
            // arc's end to the next one's start.
            for (const arc_vertex& e : v) arc_points({e.x, e.y}, r, e.start_angle, e.end_angle, 360, p.outline);
            p.row = "arc_polygon(rounded_rect({" + fmt(c.x) + ", " + fmt(c.y) + "}, " + fmt(w) + ", " + fmt(h) +
                    ", " + fmt(r) + "))";
            break;
        }
        default: {
            // L and U shapes and plain rectangles, turned about their centre.
            const double w = u(0.01, 0.02), h = u(0.01, 0.02), angle = u(0, 360);
            std::vector<geo_point> local;
            // Remainder 5 gives the plain rectangle, remainder 6 draws between L and U.
            const int form = i % 7 == 5 ? 0 : 1 + static_cast<int>(u(0, 2));
            if (form == 0) {
                local = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
            } else if (form == 1) {
                // An L: a cx by cy piece is taken from the upper right corner. At most 0.6 of a
                // side goes, so with w = 0.01 the arm is still 0.004 wide, four kerfs.
                const double cx = w * u(0.35, 0.6), cy = h * u(0.35, 0.6);
                local = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2 - cy}, {w / 2 - cx, h / 2 - cy},
                         {w / 2 - cx, h / 2}, {-w / 2, h / 2}};
            } else {
                // A U: a slot nx wide and ny deep is cut from the top. Each wall keeps at least
                // 0.3 of w, so 0.003 or more, and still has a core after half the kerf is taken
                // from both faces.
                const double nx = w * u(0.2, 0.4), ny = h * u(0.3, 0.6);
                local = {{-w / 2, -h / 2}, {w / 2, -h / 2},  {w / 2, h / 2},   {nx / 2, h / 2},
                         {nx / 2, h / 2 - ny}, {-nx / 2, h / 2 - ny}, {-nx / 2, h / 2}, {-w / 2, h / 2}};
            }
            const double cs = std::cos(angle * M_PI / 180), sn = std::sin(angle * M_PI / 180);
            p.row = "polygon({";
            for (const geo_point& q : local) {
                // Rotates about the local origin before moving to c, so the pad turns about its
                // centre.
                p.outline.push_back({c.x + q.x * cs - q.y * sn, c.y + q.x * sn + q.y * cs});
                p.row += "{" + fmt(p.outline.back().x) + ", " + fmt(p.outline.back().y) + "}, ";
            }
            p.row += "})";
            p.shape = polygon(p.outline);
            break;
        }
        }
        p.row += ", lead-in " + fmt(p.lead_in);
        return p;
    }

private:
    double u(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    std::mt19937_64 rng_;
};

// Pixel centres inside a polygon (even-odd), one row at a time.
struct raster {
    // Low corner of the grid; the centre of pixel (x, y) lies at origin + (x + 0.5, y + 0.5) *
    // pixel.
    geo_point origin{};
    int w = 0, h = 0;
    std::vector<uint8_t> bits;

    // The margin surrounds the box with empty pixels, which erode needs as its outside. bits is
    // sized from w and h, so it must stay declared after them.
    raster(const geo_rect& box, int margin)
        : origin{box.x1 - margin * pixel, box.y1 - margin * pixel},
          w(static_cast<int>((box.x2 - box.x1) / pixel) + 2 * margin + 1),
          h(static_cast<int>((box.y2 - box.y1) / pixel) + 2 * margin + 1),
          bits(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

    uint8_t& at(int x, int y) { return bits[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
    // Reads beyond the grid give 0, so neighbours of border pixels can be asked for; at() has no
    // such check.
    uint8_t get(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return bits[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }

    // Each edge adds its crossing to the rows whose centre line it spans;
    // pixel centres between pairs of crossings flip.
    void fill(const std::vector<geo_point>& poly) {
        std::vector<std::vector<double>> rows(static_cast<size_t>(h));
        for (size_t i = 0; i < poly.size(); ++i) {
            const geo_point a = poly[i], b = poly[(i + 1) % poly.size()];
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            // The row range is one wider than computed on both sides, against rounding; the test
            // on y below decides which rows really get a crossing.
            const int j0 = std::max(0, static_cast<int>(std::ceil((lo - origin.y) / pixel - 0.5)) - 1);
            const int j1 = std::min(h - 1, static_cast<int>(std::floor((hi - origin.y) / pixel - 0.5)) + 1);
            for (int j = j0; j <= j1; ++j) {
                const double y = origin.y + (j + 0.5) * pixel;
                // Counting an end on the centre line as below it makes two edges meeting there add
                // one crossing if they pass through, none or two at a peak. Horizontal edges fail
                // the test, so the division never sees a zero height.
                if ((a.y <= y) != (b.y <= y)) rows[static_cast<size_t>(j)].push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
            }
        }
        for (int j = 0; j < h; ++j) {
            std::vector<double>& xs = rows[static_cast<size_t>(j)];
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Crossings at 3.2 and 7.6 pixels give ceil(2.7) = 3 and floor(7.1) = 7, whose
                // centres 3.5 and 7.5 are the outermost ones between them.
                const int x0 = std::max(0, static_cast<int>(std::ceil((xs[k] - origin.x) / pixel - 0.5)));
                const int x1 = std::min(w - 1, static_cast<int>(std::floor((xs[k + 1] - origin.x) / pixel - 0.5)));
                // Flipping rather than setting lets several contours share one raster: one nested
                // in another cuts a hole.
                for (int x = x0; x <= x1; ++x) at(x, j) ^= 1;
            }
        }
    }
};

// Squared distances along one line to the nearest zero of f (Felzenszwalb
// and Huttenlocher's lower envelope of parabolas).
void distance_1d(std::vector<double>& f) {
    // v holds the positions of the parabolas on the envelope, and v[k] is lowest from z[k] to z[k
    // + 1]. The line must have at least one element.
    const size_t n = f.size();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> d(n), z(n + 1);
    std::vector<size_t> v(n);
    // Where the parabolas rooted at q and p have equal height. With f zero at both, q = 4 and p =
    // 0 meet at 16 / 8 = 2.
    const auto meet = [&](size_t q, size_t p) {
        const double qq = static_cast<double>(q), pp = static_cast<double>(p);
        return ((f[q] + qq * qq) - (f[p] + pp * pp)) / (2 * qq - 2 * pp);
    };
    size_t k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (size_t q = 1; q < n; ++q) {
        // If the new parabola meets the last one before that one's range starts, the last is
        // hidden and gets dropped. z[0] is minus infinity, so a finite s ends the loop before k
        // falls below 0.
        double s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<double>(q)) ++k;
        const double t = static_cast<double>(q) - static_cast<double>(v[k]);
        d[q] = t * t + f[v[k]];
    }
    f = d;
}

// The pad's pixels at least d [in] from its outside: the erosion the kerf
// contour should match. Distances run to the nearest outside pixel centre,
// which lies up to about 0.7 pixel beyond the outline, so the threshold
// takes half of that.
raster erode(const raster& pad, double d) {
    // Large but finite: with infinity, meet would subtract infinity from infinity and yield NaN.
    const double big = 1e18;
    std::vector<double> dist(pad.bits.size());
    for (size_t i = 0; i < dist.size(); ++i) dist[i] = pad.bits[i] ? big : 0.0;
    std::vector<double> line;
    // Columns first, then rows: the second pass adds the squared x distance to the squared y
    // distance found by the first, giving squared distances in the plane. The empty margin rows
    // give each column a zero to measure from.
    for (int x = 0; x < pad.w; ++x) {
        line.resize(static_cast<size_t>(pad.h));
        for (int y = 0; y < pad.h; ++y) line[static_cast<size_t>(y)] = dist[static_cast<size_t>(y * pad.w + x)];
        distance_1d(line);
        for (int y = 0; y < pad.h; ++y) dist[static_cast<size_t>(y * pad.w + x)] = line[static_cast<size_t>(y)];
    }
    for (int y = 0; y < pad.h; ++y) {
        line.assign(dist.begin() + y * pad.w, dist.begin() + (y + 1) * pad.w);
        distance_1d(line);
        std::copy(line.begin(), line.end(), dist.begin() + y * pad.w);
    }
    raster out = pad;
    // For d = 0.0005 this is 10 + 0.35 pixels; dist holds squares, hence the root below.
    const double limit = d / pixel + 0.35;
    for (size_t i = 0; i < dist.size(); ++i) out.bits[i] = pad.bits[i] && std::sqrt(dist[i]) >= limit;
    return out;
}

// Pixels of a that no pixel of b lies beside (8 neighbours or itself).
int stray_pixels(const raster& a, const raster& b, std::string& first) {
    // Both rasters must share origin and size, as pixels are matched by index. The one pixel of
    // slack absorbs rounding along the contour, and first is written just for the first stray
    // pixel.
    int stray = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if (!a.get(x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = b.get(x + dx, y + dy) != 0;
            if (!near && stray++ == 0)
                first = "(" + fmt(a.origin.x + (x + 0.5) * pixel) + ", " + fmt(a.origin.y + (y + 0.5) * pixel) + ")";
        }
    return stray;
}

// Counts the edges crossed by a ray towards larger x; an odd count means inside. A point exactly
// on an edge may go either way, so the test also asks for a clearance above zero.
bool inside(geo_point p, const std::vector<geo_point>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const geo_point a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// A segment of zero length counts as the point a, which avoids dividing by zero.
double segment_distance(geo_point p, geo_point a, geo_point b) {
    const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2, 0.0, 1.0) : 0.0;
    return distance(p, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
}

// The segments cross at a point inside both (touching ends do not count).
bool crosses(geo_point a, geo_point b, geo_point c, geo_point d) {
    // Strict signs on both pairs matter here: the lead-in ends on a contour vertex, where the
    // product is zero, so the two edges meeting there don't count as crossed.
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Exact comparison, because it has to recognise a path from the paths list again in the failures
// list.
bool same_steps(const cut_path& a, const cut_path& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].code != b[i].code) return false;
    return true;
}

// Round joins: a concave corner of the pad is then rounded by the offset as
// an erosion rounds it. polycalc's join is process-wide; it is put back.
class LaserProperty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        // Read before the change, so TearDown can restore it for later tests in the same process.
        saved_join_ = polygon_offset_join_type.load();
        set_polygon_offset_join_type(1);
    }
    void TearDown() override { set_polygon_offset_join_type(saved_join_); }

private:
    int32_t saved_join_ = 0;
};

TEST_F(LaserProperty, RandomPadsAreEnteredFromInsideAndCutHalfTheKerfInside) {
    pad_maker maker(20250113);
    int found_paths = 0, failed_paths = 0;
    for (int i = 0; i < 500; ++i) {
        pad_case pad = maker.next(i);
        SCOPED_TRACE("pad " + std::to_string(i) + ": " + pad.row);
        std::vector<cut_path> paths, failures;
        ASSERT_TRUE(pad_cut_paths(pad.shape, pad.lead_in, paths, failures, kerf));
        ASSERT_FALSE(paths.empty());
        // Starts inverted, so the first outline point sets all four bounds.
        geo_rect box{1e9, 1e9, -1e9, -1e9};
        for (const geo_point& q : pad.outline)
            box = {std::min(box.x1, q.x), std::min(box.y1, q.y), std::max(box.x2, q.x), std::max(box.y2, q.y)};
        raster cut(box, 4);
        size_t failures_matched = 0;
        for (const cut_path& path : paths) {
            ASSERT_EQ(path[0].code, CUT_MOVE);
            const geo_point pierce{path[0].x, path[0].y};
            std::vector<geo_point> contour = traced_points(path, 0);
            ASSERT_GE(contour.size(), 3u);
            // The first traced point is where the lead-in reaches the contour. Copies of it at the
            // end are removed, as the loops below close the contour themselves by wrapping to
            // index 0.
            const geo_point contact = contour.front();
            while (contour.size() > 1 && distance(contour.back(), contact) < 1e-12) contour.pop_back();
            cut.fill(contour);
            // A path without a pierce point is listed in both paths and failures, so it is looked
            // up by value.
            const bool failed = std::any_of(failures.begin(), failures.end(),
                                            [&](const cut_path& f) { return same_steps(f, path); });
            double clearance = std::numeric_limits<double>::max();
            bool lead_in_crosses = false;
            for (size_t k = 0; k < contour.size(); ++k) {
                const geo_point a = contour[k], b = contour[(k + 1) % contour.size()];
                clearance = std::min(clearance, segment_distance(pierce, a, b));
                lead_in_crosses = lead_in_crosses || crosses(pierce, contact, a, b);
            }
            const bool entered_inside = inside(pierce, contour) && clearance > 0 && !lead_in_crosses;
            if (failed) {
                // Cut from its own start, and reported.
                ++failed_paths;
                ++failures_matched;
                // Without a lead-in, the start point and the first contour point coincide.
                EXPECT_EQ(distance(pierce, contact), 0.0);
            } else {
                ++found_paths;
                EXPECT_TRUE(entered_inside) << "pierce (" << fmt(pierce.x) << ", " << fmt(pierce.y)
                                            << ") clearance " << clearance << (lead_in_crosses ? ", crossing" : "");
            }
        }
        // Also catches a reported failure that matches none of the paths.
        EXPECT_EQ(failures_matched, failures.size());
        raster whole(box, 4);
        whole.fill(pad.outline);
        const raster eroded = erode(whole, kerf / 2);
        std::string where;
        // Both directions are needed: an empty cut would pass this check, and one covering the
        // whole pad would pass the next.
        EXPECT_EQ(stray_pixels(cut, eroded, where), 0) << "cut beyond the eroded pad near " << where;
        EXPECT_EQ(stray_pixels(eroded, cut, where), 0) << "eroded pad not cut near " << where;
        if (HasFailure()) break;  // one printed case is enough to paste into a table
    }
    // Both branches ran: pads entered through a lead-in, pads without one.
    EXPECT_GT(found_paths, 400);
    // After an early break above, these totals may fall short too; the pad's own failure is then
    // the one to read.
    EXPECT_GT(failed_paths, 0);
}

}  // namespace
