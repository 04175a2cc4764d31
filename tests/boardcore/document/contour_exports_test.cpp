// One host contour offset and rounded in place, and host shapes subtracted
// from the first, through the flat shells built into this test and the
// built polycalc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/host_primitive.h"
#include "geometry/arc_flatten.h"
#include "geometry/contour.h"

extern "C" {
int32_t _get_pol_zom(void** contour, int32_t count, double distance, int32_t* kind) noexcept;
int32_t _get_pol_anglearc(void** contour, int32_t count, double radius, int32_t* kind) noexcept;
int32_t _get_pol_brage(const void* records, int32_t count, void** out) noexcept;
}

using namespace dova::boardcore;

namespace {

constexpr int32_t kind_points = 1;
constexpr int32_t kind_arcs = 2;
// polycalc works on a grid of a millionth of an inch; its offsets and
// band unions round to a few steps of it.
constexpr double grid_slack = 2e-5;

const std::vector<geo_point> unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The result as a contour, read by its kind.
contour result_of(const void* data, int32_t count, int32_t kind) {
    contour c;
    if (!data || count <= 0) return c;
    if (kind == kind_points) {
        const auto* p = static_cast<const geo_point*>(data);
        c.points.assign(p, p + count);
    } else if (kind == kind_arcs) {
        const auto* v = static_cast<const arc_vertex*>(data);
        c.arcs.assign(v, v + count);
    }
    return c;
}

// Every point of the contour, arcs flattened.
std::vector<geo_point> outline_points(const contour& c) {
    if (!c.points.empty()) return c.points;
    std::vector<geo_point> out;
    append_flattened_path(c.arcs.data(), static_cast<int32_t>(c.arcs.size()), out);
    return out;
}

geo_rect bounds_of(const std::vector<geo_point>& points) {
    geo_rect b = geo_rect_empty;
    for (const geo_point& p : points) {
        b.x1 = std::min(b.x1, p.x);
        b.y1 = std::min(b.y1, p.y);
        b.x2 = std::max(b.x2, p.x);
        b.y2 = std::max(b.y2, p.y);
    }
    return b;
}

struct offset_call {
    std::vector<geo_point> input;
    void* contour = nullptr;
    int32_t kind = kind_points;
    int32_t count = 0;

    explicit offset_call(std::vector<geo_point> points) : input(std::move(points)), contour(input.data()) {}
    int32_t zom(double distance) {
        count = _get_pol_zom(&contour, static_cast<int32_t>(input.size()), distance, &kind);
        return count;
    }
    int32_t round(double radius) {
        count = _get_pol_anglearc(&contour, static_cast<int32_t>(input.size()), radius, &kind);
        return count;
    }
    dova::boardcore::contour result() const { return result_of(contour, count, kind); }
};

TEST(ContourExports, OffsetGrowsTheWidthSoEachEdgeMovesHalfTheDistance) {
    // Each edge moves by half the distance, as every caller of the polygon
    // offset reads it: 0.2 takes the unit square to -0.1 .. 1.1.
    struct row {
        const char* name;
        double distance;
        double low, high;
    };
    const row rows[] = {
        {"grown by 0.2", 0.2, -0.1, 1.1},
        {"grown by 0.1", 0.1, -0.05, 1.05},
        {"shrunk by 0.5", -0.5, 0.25, 0.75},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        offset_call call(unit_square);
        ASSERT_GT(call.zom(r.distance), 0);
        EXPECT_EQ(call.kind, kind_points);
        EXPECT_NE(call.contour, static_cast<void*>(call.input.data())) << "the result is the library's buffer";
        const geo_rect b = bounds_of(outline_points(call.result()));
        EXPECT_NEAR(b.x1, r.low, grid_slack);
        EXPECT_NEAR(b.y1, r.low, grid_slack);
        EXPECT_NEAR(b.x2, r.high, grid_slack);
        EXPECT_NEAR(b.y2, r.high, grid_slack);
    }
}

TEST(ContourExports, AContourThatVanishesOrCannotBeReadGivesNull) {
    struct row {
        const char* name;
        std::vector<geo_point> input;
        int32_t kind;
        double distance;
    };
    const row rows[] = {
        {"shrunk past its width", unit_square, kind_points, -1.2},
        {"two points", {{0, 0}, {1, 0}}, kind_points, 0.1},
        {"unknown kind", unit_square, 3, 0.1},
        {"distance not a number", unit_square, kind_points, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        offset_call call(r.input);
        call.kind = r.kind;
        EXPECT_EQ(call.zom(r.distance), 0);
        EXPECT_EQ(call.contour, nullptr);
    }
    int32_t kind = kind_points;
    EXPECT_EQ(_get_pol_zom(nullptr, 4, 0.1, &kind), 0) << "no contour pointer";
    void* none = nullptr;
    EXPECT_EQ(_get_pol_zom(&none, 4, 0.1, &kind), 0);
    void* given = const_cast<geo_point*>(unit_square.data());
    EXPECT_EQ(_get_pol_zom(&given, 4, 0.1, nullptr), 0) << "no kind";
    EXPECT_EQ(given, nullptr);
}

TEST(ContourExports, TheLastResultCanBeOffsetAgainInPlace) {
    // The host may hand back the buffer the last call gave it: the input
    // must be read before the buffer is refilled.
    offset_call call(unit_square);
    ASSERT_GT(call.zom(0.2), 0);
    void* again = call.contour;
    int32_t kind = call.kind;
    const int32_t n = _get_pol_zom(&again, call.count, 0.2, &kind);
    ASSERT_GT(n, 0);
    const geo_rect b = bounds_of(outline_points(result_of(again, n, kind)));
    EXPECT_NEAR(b.x1, -0.2, grid_slack);
    EXPECT_NEAR(b.x2, 1.2, grid_slack);
}

TEST(ContourExports, AnArcPathIsOffsetToo) {
    // A disc of diameter 1 as one full-circle arc: grown by 0.2 its extent
    // is -0.6 .. 0.6.
    const std::vector<arc_vertex> disc{{0.0, 0.0, 0.0, 1.0, 0.0, 360.0}};
    void* contour = const_cast<arc_vertex*>(disc.data());
    int32_t kind = kind_arcs;
    const int32_t n = _get_pol_zom(&contour, 1, 0.2, &kind);
    ASSERT_GT(n, 0);
    const geo_rect b = bounds_of(outline_points(result_of(contour, n, kind)));
    EXPECT_NEAR(b.x1, -0.6, 1e-3);
    EXPECT_NEAR(b.x2, 0.6, 1e-3);
    EXPECT_NEAR(b.y2, 0.6, 1e-3);
}

TEST(ContourExports, RoundingKeepsTheExtentAndRoundsEveryCorner) {
    const std::vector<geo_point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    offset_call call(square);
    ASSERT_GT(call.round(1.0), 0);
    const contour rounded = call.result();
    const std::vector<geo_point> points = outline_points(rounded);
    const geo_rect b = bounds_of(points);
    EXPECT_NEAR(b.x1, 0.0, 1e-3);
    EXPECT_NEAR(b.y1, 0.0, 1e-3);
    EXPECT_NEAR(b.x2, 10.0, 1e-3);
    EXPECT_NEAR(b.y2, 10.0, 1e-3);
    // A corner of radius 1 stays sqrt(2) - 1 away from the square's corner,
    // and the area loses 4 - pi.
    for (const geo_point corner : {geo_point{0, 0}, geo_point{10, 0}, geo_point{10, 10}, geo_point{0, 10}}) {
        double nearest = 1e9;
        for (const geo_point& p : points) nearest = std::min(nearest, std::hypot(p.x - corner.x, p.y - corner.y));
        EXPECT_NEAR(nearest, std::sqrt(2.0) - 1.0, 0.01) << corner.x << ", " << corner.y;
    }
    EXPECT_NEAR(rounded.area(), 100.0 - (4.0 - M_PI), 0.02);

    offset_call zero(square);
    EXPECT_EQ(zero.round(0.0), 0) << "radius 0";
    EXPECT_EQ(zero.contour, nullptr);
    offset_call narrow(unit_square);
    EXPECT_EQ(narrow.round(1.0), 0) << "a contour narrower than the radius vanishes";
    EXPECT_EQ(narrow.contour, nullptr);
}

TEST(ContourExports, SubtractionHandsOutTheRestOfTheFirstShape) {
    // A 2 by 2 rectangle minus a round of diameter 1 over its corner.
    host_primitive records[2]{};
    records[0].kind = host_kind_rect;
    records[0].x1 = 0;
    records[0].y1 = 0;
    records[0].x2 = 2;
    records[0].y2 = 2;
    records[1].kind = host_kind_round;
    records[1].x1 = 2;
    records[1].y1 = 2;
    records[1].size = 1;
    _get_pol_brage(nullptr, 0, nullptr);  // the buffers start empty
    void* out = nullptr;
    const int32_t n = _get_pol_brage(records, 2, &out);
    ASSERT_GT(n, 0);
    ASSERT_NE(out, nullptr);
    const auto* rest = static_cast<const host_primitive*>(out);
    EXPECT_EQ(rest[0].tag, -1);
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        contour c;
        if (rest[i].kind == host_kind_polygon)
            c.points.assign(rest[i].points, rest[i].points + rest[i].count);
        else if (rest[i].kind == host_kind_curve)
            c.arcs.assign(rest[i].arcs, rest[i].arcs + rest[i].count);
        area += c.area();
    }
    EXPECT_NEAR(area, 4.0 - M_PI / 16.0, 0.01);

    void* kept = &records[0];
    EXPECT_EQ(_get_pol_brage(records, 1, &kept), 0) << "a single record subtracts nothing";
    EXPECT_EQ(kept, &records[0]) << "and leaves the out pointer alone";
    EXPECT_EQ(_get_pol_brage(nullptr, 0, &kept), 0);
}

}  // namespace
