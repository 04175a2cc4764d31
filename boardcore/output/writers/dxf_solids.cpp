// Polygons into DXF SOLIDs: horizontal slabs between the distinct vertex
// heights, each slab piece of three or four corners one SOLID; triangles
// (ear clipping) for whatever the slabs cannot shape.
#include "output/writers/dxf_solids.h"
#include "output/writers/dxf_band_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dova::boardcore {

namespace {

using namespace dxf_detail;

// The grid [in per unit].
constexpr double inch_per_unit = 1e-6;

// Twice the signed area of a, b, c: positive when they turn left. Exact:
// grid coordinates span 32 bits, so their products need more than 64.
__int128 turn(grid_point a, grid_point b, grid_point c) {
    // Each operand is widened before subtracting, so a difference of two extreme int32 coordinates
    // cannot overflow.
    return static_cast<__int128>(int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) -
           static_cast<__int128>(int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

}  // namespace

void dxf_simplify_contour(grid_contour& contour) {
    // In place: the kept points contour[0, w) never overtake the one read.
    grid_contour& r = contour;
    size_t w = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const grid_point p = r[i];
        if (w > 0 && p == r[w - 1]) continue;
        // The middle point of three in line is overwritten, so w stays put: (0,0), (5,0), (9,0)
        // keeps (0,0), (9,0). The test ignores direction, so a run doubling back on itself is
        // shortened too.
        if (w >= 2 && collinear(r[w - 2], r[w - 1], p))
            r[w - 1] = p;
        else
            r[w++] = p;
    }
    r.resize(w);
    // The seam is the one triple around r[0] that the loop could not see. The last point takes the
    // place of the first, which keeps the cyclic order.
    if (r.size() >= 3 && collinear(r.back(), r[0], r[1])) {
        r[0] = r.back();
        r.pop_back();
    }
    if (r.size() >= 2 && r.back() == r.front()) r.pop_back();
    if (r.size() < 3) {
        contour.clear();
        return;
    }
    size_t lowest = 0;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].y < r[lowest].y || (r[i].y == r[lowest].y && r[i].x < r[lowest].x)) lowest = i;
    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(lowest), r.end());
}

// Walks up from the low run on both sides, closes the slab with the crossings xf and xb, and hands
// the rest of the contour on. The square (0,0), (10,0), (10,10), (0,10) cut from 0 to 5 gives the
// slab (0,0), (10,0), (10,5), (0,5) and the piece (10,5), (10,10), (0,10), (0,5). No vertex may
// lie strictly between low and high, or a crossing would be extrapolated past its edge.
bool dxf_cut_bottom_slab(const grid_contour& q, int32_t low, int32_t high, grid_contour& slab,
                         std::vector<grid_contour>& pieces) {
    const size_t n = q.size();
    if (n < 3) return false;
    const auto at = [&](size_t i) -> const grid_point& { return q[i % n]; };
    size_t i = 0;
    while (i < n && q[i].y != low) ++i;
    if (i == n) return false;

    grid_contour s{q[i]};
    size_t h = i + 1;
    for (; h < i + n && at(h).y == low; ++h) s.push_back(at(h));
    if (h == i + n) return false;  // flat: every vertex on the low level
    const grid_point xf = crossing(at(h - 1), at(h), high);

    grid_contour back;
    // The low run may wrap past the end of q, so its vertices before i are gathered backwards and
    // put in contour order again by the reversed insert.
    size_t m = i + n - 1;  // positions before i, counted upward from i
    for (; m > h && at(m).y == low; --m) back.push_back(at(m));
    const grid_point xb = crossing(back.empty() ? q[i] : back.back(), at(m), high);
    s.push_back(xf);
    s.push_back(xb);
    s.insert(s.end(), back.rbegin(), back.rend());

    const int32_t lo = std::min(xf.x, xb.x), hi = std::max(xf.x, xb.x);
    std::vector<grid_contour> above;
    // If at(h) lies on high, the piece can open with the same point twice; dxf_simplify_contour
    // drops such repeats.
    grid_contour piece{xf, at(h)};
    for (size_t k = h; k != m;) {
        ++k;
        const grid_point& p = at(k);
        piece.push_back(p);
        if (k == m) break;
        // A vertex touching the slab's top between the crossings ends one piece and starts the
        // next, so both hold it.
        if (p.y == high && p.x >= lo && p.x <= hi) {
            above.push_back(std::move(piece));
            piece = {p};
        }
    }
    piece.push_back(xb);
    above.push_back(std::move(piece));
    // q is not read past this point, and earlier entries of pieces are kept.
    slab = std::move(s);
    for (grid_contour& a : above) pieces.push_back(std::move(a));
    return true;
}

void dxf_triangle_solids(grid_contour contour, std::vector<dxf_solid>& out) {
    if (contour.size() < 3) return;
    __int128 area = 0;
    for (size_t i = 0; i < contour.size(); ++i)
        area += turn({0, 0}, contour[i], contour[(i + 1) % contour.size()]);
    // Ears are found by left turns, so a clockwise contour is reversed first.
    if (area < 0) std::reverse(contour.begin(), contour.end());
    std::vector<grid_point> ring = std::move(contour);
    const auto inside = [](grid_point a, grid_point b, grid_point c, grid_point p) {
        // A point equal to a corner does not block the ear, while one on an edge does.
        if (p == a || p == b || p == c) return false;
        return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
    };
    size_t misses = 0;
    for (size_t i = 0; ring.size() > 3;) {
        const size_t n = ring.size();
        i %= n;
        const grid_point a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
        const __int128 t = turn(a, b, c);
        bool ear = t > 0;
        for (size_t k = 0; ear && k < n; ++k)
            if (k != i && k != (i + n - 1) % n && k != (i + 1) % n && inside(a, b, c, ring[k])) ear = false;
        // A flat corner encloses nothing: drop it. When a whole lap finds no
        // ear (a contour touching itself), the current corner goes anyway.
        if (ear || t == 0 || misses > n) {
            if (t > 0) out.push_back({a, b, c, c});
            // i stays, so the following corner moves into its place and is tried next; the modulo
            // wraps it after the last.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            misses = 0;
        } else {
            ++i;
            ++misses;
        }
    }
    if (turn(ring[0], ring[1], ring[2]) > 0) out.push_back({ring[0], ring[1], ring[2], ring[2]});
}

dxf_solid_cut dxf_polygon_solids(grid_contour contour) {
    dxf_solid_cut r;
    dxf_simplify_contour(contour);
    if (contour.size() < 3) return r;
    if (contour.size() <= 4) {
        r.solids.push_back(solid_of(contour));
        return r;
    }
    std::vector<int32_t> levels;
    levels.reserve(contour.size());
    for (const grid_point& p : contour) levels.push_back(p.y);
    std::sort(levels.begin(), levels.end());
    // unique removes only adjacent repeats, hence the sort before it.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    if (levels.size() < 3) {
        r.few_heights = true;
        dxf_triangle_solids(std::move(contour), r.solids);
        return r;
    }
    band_walk(std::move(contour), levels, r.solids);
    return r;
}

void dxf_solid_record(std::string& out, const dxf_solid& s, std::string_view layer, double scale) {
    char v[64];
    const auto coord = [&](const char* code, int32_t value) {
        out += code;
        // A value of 1500000 at scale 25.4 is written as 38.100000.
        std::snprintf(v, sizeof v, "%.6f\r\n", value * inch_per_unit * scale);
        out += v;
    };
    out += "  0\r\nSOLID\r\n  8\r\n";
    out += layer;
    out += "\r\n";
    const grid_point corners[4] = {s[0], s[1], s[3], s[2]};
    for (int c = 0; c < 4; ++c) {
        // The digit completes the group codes: corner 0 uses 10, 20 and 30, corner 3 uses 13, 23
        // and 33.
        const char digit = static_cast<char>('0' + c);
        const std::string x = std::string(" 1") + digit + "\r\n", y = std::string(" 2") + digit + "\r\n",
                          z = std::string(" 3") + digit + "\r\n0.0000\r\n";
        coord(x.c_str(), corners[c].x);
        coord(y.c_str(), corners[c].y);
        out += z;
    }
}

}  // namespace dova::boardcore
