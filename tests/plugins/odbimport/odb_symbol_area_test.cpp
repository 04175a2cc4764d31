#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "odb_aperture.h"
#include "symbol_host.h"

// Every kind of standard symbol and thermal, with random sizes: the area
// that the recorded aperture inks (dark minus clear, later primitives over
// earlier ones) must be the figure's closed-form area, within the sampling
// and flattening error.
namespace dova::odb {
namespace {

using test::host_aperture;
using test::host_primitive;
constexpr double pi = 3.141592653589793;

double segment_distance(double px, double py, const host_primitive& t) {
    const double dx = t.x2 - t.x, dy = t.y2 - t.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((px - t.x) * dx + (py - t.y) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(px - (t.x + u * dx), py - (t.y + u * dy));
}

bool inside_polygon(double px, double py, const std::vector<geo_point>& p) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > py) != (p[j].y > py) && px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

bool covers(const host_primitive& p, double x, double y) {
    switch (p.type) {
    case host_primitive::shape::circle: return std::hypot(x - p.x, y - p.y) <= std::fabs(p.size) / 2;
    case host_primitive::shape::rect: return std::fabs(x - p.x) <= p.size / 2 && std::fabs(y - p.y) <= p.height / 2;
    case host_primitive::shape::track: return segment_distance(x, y, p) <= p.size / 2;
    case host_primitive::shape::polygon: return !p.points.empty() && inside_polygon(x, y, p.points);
    }
    return false;
}

// The inked area of an aperture, sampled at the centres of an n x n grid
// over the square of half side reach.
double inked_area(const host_aperture& a, double reach, int n) {
    const double cell = 2 * reach / n;
    long dark = 0;
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) {
            const double x = -reach + (ix + 0.5) * cell, y = -reach + (iy + 0.5) * cell;
            bool ink = false;
            for (const host_primitive& p : a.primitives)
                if (covers(p, x, y)) ink = p.dark;
            dark += ink;
        }
    }
    return dark * cell * cell;
}

// Area of the part of a disc of radius r within |y| <= a, x >= 0.
double half_strip(double r, double a) { return a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r); }

struct area_case {
    std::string name;
    double area = 0;   // closed form [inch^2]
    double reach = 0;  // half side of a square holding the figure [inch]
};

constexpr double scale = 0.001;  // names in mils

std::string mils(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// A random case of each kind; sizes in mils, chosen so the figure does
// not cross itself.
std::vector<area_case> random_cases(std::mt19937& rng) {
    std::uniform_real_distribution<double> size(10, 80);
    std::uniform_real_distribution<double> part(0.05, 0.45);
    const auto u = [&](std::uniform_real_distribution<double>& d) { return std::round(d(rng) * 1000) / 1000; };
    const double w = u(size), h = u(size), f = u(part);
    const double lo = std::min(w, h), hi = std::max(w, h);
    const double r = std::round(lo * f * 1000) / 1000;
    const double s = scale * scale;
    const std::string wh = mils(w) + "x" + mils(h);
    std::vector<area_case> c;
    c.push_back({"r" + mils(w), pi * w * w / 4 * s, w / 2});
    c.push_back({"s" + mils(w), w * w * s, w / 2});
    c.push_back({"rect" + wh, w * h * s, hi / 2});
    c.push_back({"rect" + wh + "xr" + mils(r), (w * h - (4 - pi) * r * r) * s, hi / 2});
    c.push_back({"rect" + wh + "xr" + mils(r) + "x24", (w * h - 2 * (1 - pi / 4) * r * r) * s, hi / 2});
    c.push_back({"rect" + wh + "xc" + mils(r), (w * h - 2 * r * r) * s, hi / 2});
    c.push_back({"rect" + wh + "xc" + mils(r) + "x134", (w * h - 1.5 * r * r) * s, hi / 2});
    c.push_back({"oval" + wh, ((hi - lo) * lo + pi * lo * lo / 4) * s, hi / 2});
    c.push_back({"di" + wh, w * h / 2 * s, hi / 2});
    c.push_back({"oct" + wh + "x" + mils(r), (w * h - 2 * r * r) * s, hi / 2});
    c.push_back({"donut_s" + mils(hi) + "x" + mils(lo), (hi * hi - lo * lo) * s, hi / 2});
    c.push_back({"donut_r" + mils(hi) + "x" + mils(lo), pi * (hi * hi - lo * lo) / 4 * s, hi / 2});
    c.push_back({"hex_l" + wh + "x" + mils(w * f), (w * h - w * f * h) * s, hi / 2});
    c.push_back({"hex_s" + wh + "x" + mils(h * f), (w * h - h * f * w) * s, hi / 2});
    c.push_back({"bfr" + mils(w), pi * w * w / 8 * s, w / 2});
    c.push_back({"bfs" + mils(w), w * w / 2 * s, w / 2});
    c.push_back({"tri" + wh, w * h / 2 * s, hi / 2});
    c.push_back({"oval_h" + mils(hi) + "x" + mils(lo), ((hi - lo / 2) * lo + pi * lo * lo / 8) * s, hi / 2});
    // Thermals: od = hi, id = lo, a gap narrow enough that the spokes stay
    // apart inside the ring.
    const double od = hi, id = std::min(lo, 0.8 * hi), gap = std::round(id * f * 0.5 * 1000) / 1000;
    const double ring = pi * (od * od - id * id) / 4;
    const double spoke = half_strip(od / 2, gap / 2) - half_strip(id / 2, gap / 2);
    const std::string ring_name = mils(od) + "x" + mils(id);
    c.push_back({"ths" + ring_name + "x30x4x" + mils(gap), (ring - 4 * spoke) * s, od});
    c.push_back({"thr" + ring_name + "x0x3x" + mils(gap), (ring - 3 * spoke) * s, od});
    c.push_back({"s_ths" + ring_name + "x0x4x" + mils(gap), (od * od - id * id - 2 * gap * (od - id)) * s, od});
    c.push_back({"sr_ths" + ring_name + "x0x4x" + mils(gap),
                 (od * od - pi * id * id / 4 - 4 * (gap * od / 2 - half_strip(id / 2, gap / 2))) * s, od});
    c.push_back({"s_tho" + ring_name + "x0x4x" + mils(gap), (od * od - id * id - 2 * gap * (od - id)) * s, od});
    const double sg = gap * std::sin(pi / 4), q = gap * (1 + std::sin(pi / 4));
    if (id / 2 + gap <= od / 2)
        c.push_back({"s_tho" + ring_name + "x45x4x" + mils(gap), (od * od - id * id - 4 * (q * q - sg * sg)) * s, od});
    const double air = std::round(lo * f * 0.5 * 1000) / 1000, g2 = std::min(gap, air);
    const std::string box = wh + "x";
    c.push_back({"rc_ths" + box + "0x4x" + mils(g2) + "x" + mils(air),
                 (w * h - (w - 2 * air) * (h - 2 * air) - 4 * air * g2) * s, hi});
    c.push_back({"rc_tho" + box + "90x4x" + mils(g2) + "x" + mils(air), (w * h - (w * g2 + h * g2 - g2 * g2)) * s, hi});
    const double qc = 2 * (g2 * std::sin(pi / 4) + air);
    c.push_back({"rc_tho" + box + "45x4x" + mils(g2) + "x" + mils(air), (w * h - qc * qc) * s, hi});
    for (area_case& k : c) k.reach *= scale;
    return c;
}

TEST(OdbSymbolArea, InkedAreaMatchesTheFigure) {
    std::mt19937 rng(20261214);
    constexpr int grid = 400;
    for (int round = 0; round < 6; ++round) {
        for (const area_case& k : random_cases(rng)) {
            SCOPED_TRACE(k.name);
            symbol_host h;
            odb_symbol s;
            int32_t count = 0;
            const int code = s.parse_standard(k.name, scale);
            ASSERT_NE(emit_standard_symbol(h.state, s, code, count), -1);
            ASSERT_FALSE(h.host.apertures.empty());
            const double reach = k.reach * 1.01;
            const double cell = 2 * reach / grid;
            // Sampling misses at most a cell along each edge (a few edges
            // per figure); flattening a 5-degree chord loses 0.13 % of a disc.
            const double tolerance = 5 * reach * cell + 0.002 * k.area;
            EXPECT_NEAR(inked_area(h.host.apertures.back(), reach, grid), k.area, tolerance)
                << "{\"" << k.name << "\", " << k.area << "}";
        }
    }
}

}  // namespace
}  // namespace dova::odb
