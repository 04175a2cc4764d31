// The one-pass conversion of logical points to int32 pixels against the
// two-step route it replaces (to_pixels, then to_pixel_int), bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "pixel_ints.h"

using namespace dova::paint;

namespace {

// The two-step route, value for value.
void expect_same(const view_transform& v, geo_point pos, const std::vector<geo_point>& pts) {
    // Two extra ints hold a marker value. The first of them is read after the loop to catch a
    // write past the last pair.
    std::vector<int32_t> ints(2 * pts.size() + 2, 12345);
    to_pixel_ints(v, pos, pts.data(), static_cast<int32_t>(pts.size()), ints.data());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The position is added in logical units before scaling. Adding it after the conversion to
        // pixels could round differently.
        const geo_point p = to_pixels(v, pts[i].x + pos.x, pts[i].y + pos.y);
        const int32_t want[2] = {to_pixel_int(p.x), to_pixel_int(p.y)};
        if (ints[2 * i] != want[0] || ints[2 * i + 1] != want[1]) {
            // A row to paste into the edge-value table.
            char row[256];
            // %a prints doubles in hexadecimal without losing bits, so a pasted row reproduces the
            // failing input exactly.
            std::snprintf(row, sizeof row, "{%a, %a} pos {%a, %a} scale {%a, %a} origin {%d, %d}: got (%d, %d), want (%d, %d)",
                          pts[i].x, pts[i].y, pos.x, pos.y, v.scale_x, v.scale_y, v.ox, v.oy, ints[2 * i],
                          ints[2 * i + 1], want[0], want[1]);
            ADD_FAILURE() << row;
            // One row per call is enough; a systematic error would otherwise print thousands.
            return;
        }
    }
    EXPECT_EQ(ints[2 * pts.size()], 12345) << "nothing written behind the last pair";
}

TEST(PixelInts, EdgeValuesMatchTheTwoStepRoute) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // 2 to the power 29, 536870912, is tested on both signs with steps of a half and of one around
    // it.
    const double lim = 1 << 29;
    // On a unit scale with origin 0 the pixel value is the coordinate.
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                             -0.49999999999999994, std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0),
                             4503599627370495.5, -4503599627370495.5, 1e-310, -1e-310, lim, -lim, lim + 0.5,
                             -lim - 0.5, lim - 0.5, -lim + 0.5, lim + 1, -lim - 1, 1e300, -1e300, inf, -inf, nan,
                             -nan, 2147483647.0, -2147483648.0, 2147483648.0};
    std::vector<geo_point> pts;
    for (double x : values)
        for (double y : {0.0, -0.0, 0.5, -0.5, nan, inf}) pts.push_back({x, y});
    view_transform unit;
    unit.ox = unit.oy = 0;
    unit.scale_x = unit.scale_y = 1.0;
    expect_same(unit, {}, pts);
    view_transform shifted;
    shifted.ox = 250;
    shifted.oy = -17;
    shifted.scale_x = 0.02;
    // A negative y scale flips the picture, so the rounding of halves is also met with the signs
    // swapped.
    shifted.scale_y = -0.02;
    expect_same(shifted, {0.1, -0.3}, pts);
    expect_same(shifted, {}, {});  // no points: nothing written
}

TEST(PixelInts, SeededRandomPointsMatchTheTwoStepRoute) {
    // A fixed seed gives the same engine sequence on each run, so a failure can be repeated.
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> origin(-5000, 5000);
    for (int32_t round = 0; round < 200; ++round) {
        view_transform v;
        // A factor from 0.5 to 1.5 times a power of two from 1 down to 2^-19.
        v.scale_x = std::ldexp(0.5 + std::abs(unit(rng)), -static_cast<int>(rng() % 20));
        v.scale_y = round % 2 ? -v.scale_x : v.scale_x;
        v.ox = origin(rng);
        v.oy = origin(rng);
        // From 1 to 2048 logical units.
        const double reach = std::ldexp(1.0, static_cast<int>(rng() % 12));
        const geo_point pos{unit(rng) * reach, unit(rng) * reach};
        std::vector<geo_point> pts(1000);
        for (geo_point& p : pts) {
            p = {unit(rng) * reach, unit(rng) * reach};
            // Half of them exactly on a half-pixel boundary.
            if (rng() % 2) p.x = (std::round((p.x + pos.x) / v.scale_x) + 0.5) * v.scale_x - pos.x;
        }
        expect_same(v, pos, pts);
        // Stops after the first failing round to keep the output short.
        if (HasFailure()) return;
    }
}

}  // namespace
