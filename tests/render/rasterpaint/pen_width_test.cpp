// A pen of w pixels draws w pixels across in every stroke primitive: filled
// and outlined, round and rectangular, straight and arc. Across a stroke
// along an axis every perpendicular scan spans exactly w pixels; across a
// sloped one the inked area of the stroke's middle, divided by its length
// (the perpendicular scans summed along the stroke), is w.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "raster_api.h"

using namespace dova::test;

namespace {

constexpr int side = 200;
constexpr int pen_widths[] = {1, 2, 3, 4, 7, 9};
constexpr int width_count = 5;
// Across a sloped band the pixel centres lie in lines parallel to it, as
// close as 1 / sqrt(2) pixel apart at 45 degrees: the band holds a whole
// number of them, so its area per length strays from w by up to that
// spacing (less on other slopes, whose lines lie closer). A one-pixel line
// on a slope is one pixel per step of its longer axis, so it reads between
// 0.7 and 1.
constexpr double sloped_tolerance_px = 0.72;
constexpr double one_pixel_tolerance_px = 0.35;
constexpr double deg = std::numbers::pi / 180;

struct segment {
    const char* name;
    int x0, y0, x1, y1;
};
constexpr segment segments[] = {
    {"horizontal", 20, 100, 180, 100},   {"vertical", 100, 20, 100, 180},
    {"45 degrees", 30, 30, 170, 170},    {"about 23 degrees", 15, 60, 185, 132},
    {"about 71 degrees", 70, 12, 128, 185},
};

enum class stroke { round_fill, rect_fill, round_outline, rect_outline, round_polyline };
struct stroke_kind {
    const char* name;
    stroke kind;
};
constexpr stroke_kind strokes[] = {
    {"round fill", stroke::round_fill},       {"rectangular fill", stroke::rect_fill},
    {"round outline", stroke::round_outline}, {"rectangular outline", stroke::rect_outline},
    {"round polyline of three points", stroke::round_polyline},
};

void draw(const test_canvas& c, stroke k, const segment& s, int w, int dx = 0, int dy = 0) {
    const auto& api = raster();
    int32_t p[] = {s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy};
    switch (k) {
    case stroke::round_fill: return api.solidLineC(c, p, 2, w);
    case stroke::rect_fill: return api.solidLineR(c, p, 2, w, w);
    case stroke::round_outline: return api.sideLineC(c, p, 2, w);
    case stroke::rect_outline: return api.sideLineR(c, p, 2, w, w);
    case stroke::round_polyline: {
        // A middle point on the segment's own pixels: the joint adds nothing.
        const int m = std::gcd(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0));
        const int k2 = m / 2;
        int32_t q[] = {p[0], p[1], p[0] + (s.x1 - s.x0) / m * k2, p[1] + (s.y1 - s.y0) / m * k2, p[2], p[3]};
        return api.solidLineC(c, q, 3, w);
    }
    }
}

// Inked pixels whose centres project onto the middle half of the segment,
// per unit of its length.
double band_width(const test_canvas& c, const segment& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = std::hypot(dx, dy);
    int n = 0;
    for (const auto& [x, y] : c.pixels()) {
        const double t = ((x - s.x0) * dx + (y - s.y0) * dy) / len;
        if (t >= 0.25 * len && t < 0.75 * len) ++n;
    }
    return n / (0.5 * len);
}

// The perpendicular scans of an axis-parallel segment's middle half: the
// span from the first to the last inked pixel of each.
std::vector<int> scan_spans(const test_canvas& c, const segment& s) {
    std::vector<int> spans;
    const bool along_x = s.y0 == s.y1;
    const int a = along_x ? std::min(s.x0, s.x1) : std::min(s.y0, s.y1);
    const int b = along_x ? std::max(s.x0, s.x1) : std::max(s.y0, s.y1);
    for (int k = a + (b - a) / 4; k <= b - (b - a) / 4; ++k) {
        int first = -1, last = -1;
        for (int j = 0; j < side; ++j) {
            if (c.at(along_x ? k : j, along_x ? j : k) == 0) continue;
            if (first < 0) first = j;
            last = j;
        }
        spans.push_back(first < 0 ? 0 : last - first + 1);
    }
    return spans;
}

void save_picture(const test_canvas& c, const std::string& name) {
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    raster().saveBp(c, (std::string(DOVA_SCREENSHOTS_DIR "/") + name + ".bmp").c_str());
}

}  // namespace

TEST(PenWidth, StraightStrokesAreAsWideAsThePen) {
    // The filled round strokes laid out by segment (rows) and width (columns).
    test_canvas sheet(side * width_count, side * 5);
    for (int i = 0; i < 5; ++i) {
        const segment& s = segments[i];
        const bool axis = s.x0 == s.x1 || s.y0 == s.y1;
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = std::hypot(dx, dy);
        for (int j = 0; j < width_count; ++j) {
            const int w = pen_widths[j];
            for (const stroke_kind& k : strokes) {
                SCOPED_TRACE(std::string(s.name) + ", " + k.name + ", width " + std::to_string(w));
                test_canvas c(side, side);
                draw(c, k.kind, s, w);
                if (axis) {
                    for (int span : scan_spans(c, s)) ASSERT_EQ(span, w);
                    continue;
                }
                if (k.kind == stroke::round_outline || k.kind == stroke::rect_outline) continue;
                // A square pen sweeps its diagonal across a slope.
                const double across =
                    k.kind == stroke::rect_fill && w > 1 ? w * (std::abs(dx) + std::abs(dy)) / len : w;
                const double measured = band_width(c, s);
                EXPECT_NEAR(measured, across, w == 1 ? one_pixel_tolerance_px : sloped_tolerance_px);
            }
            draw(sheet, stroke::round_fill, s, w, side * j, side * i);
        }
    }
    save_picture(sheet, "pen_widths_lines");
}

TEST(PenWidth, ArcsAreAsWideAsThePen) {
    const auto& api = raster();
    struct arc_case {
        const char* name;
        int diameter;
        double from, to;
    };
    constexpr arc_case cases[] = {{"large quarter", 140, 20, 110}, {"small half", 40, 200, 340}};
    test_canvas sheet(side * width_count, side * 2);
    for (int i = 0; i < 2; ++i) {
        const arc_case& row = cases[i];
        const double r = (row.diameter + 1) / 2;
        const double a0 = row.from + 0.3 * (row.to - row.from), a1 = row.to - 0.3 * (row.to - row.from);
        for (int j = 0; j < width_count; ++j) {
            const int w = pen_widths[j];
            for (bool filled : {true, false}) {
                SCOPED_TRACE(std::string(row.name) + (filled ? ", filled" : ", outline") + ", width " +
                             std::to_string(w));
                test_canvas c(side, side);
                raster_arc a = arc(100, 100, row.diameter, row.from, row.to, w);
                filled ? api.solidonlyarc(c, &a) : api.sideonlyarc(c, &a);
                // Radial scans through the middle of the sweep, from the
                // first inked pixel to the last: a ray crosses each pixel
                // square for up to one pixel, so w pixels read w - 1 to w.
                std::vector<double> spans;
                for (double t = a0; t <= a1; t += 1) {
                    double first = -1, last = -1;
                    for (double q = r - w - 3; q <= r + w + 3; q += 0.02) {
                        const int x = static_cast<int>(std::lround(100 + q * std::cos(t * deg)));
                        const int y = static_cast<int>(std::lround(100 + q * std::sin(t * deg)));
                        if (c.at(x, y) == 0) continue;
                        if (first < 0) first = q;
                        last = q;
                    }
                    spans.push_back(first < 0 ? 0 : last - first);
                }
                std::sort(spans.begin(), spans.end());
                const double median = spans[spans.size() / 2];
                EXPECT_GE(median, w - 1.0);
                EXPECT_LE(median, w + 0.05);
                if (!filled) continue;
                // The band's area over its mean radius and sweep.
                int n = 0;
                double rho_sum = 0;
                for (const auto& [x, y] : c.pixels()) {
                    double t = std::atan2(y - 100.0, x - 100.0) / deg;
                    if (t < 0) t += 360;
                    if (t < a0 || t >= a1) continue;
                    ++n;
                    rho_sum += std::hypot(x - 100.0, y - 100.0);
                }
                ASSERT_GT(n, 0);
                const double across = n / ((a1 - a0) * deg * (rho_sum / n));
                EXPECT_NEAR(across, w, w == 1 ? one_pixel_tolerance_px : sloped_tolerance_px);
                raster_arc moved = a;
                moved.x += side * j;
                moved.y += side * i;
                api.solidonlyarc(sheet, &moved);
            }
        }
    }
    save_picture(sheet, "pen_widths_arcs");
}
