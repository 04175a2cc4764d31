// The transform stack and the round-aperture cache of an emission pass.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "cad_transform.h"
#include "fake_host.h"
#include "round_aperture_cache.h"
#include "unit_rule.h"

namespace dova::cad {
namespace {

constexpr double tol = 1e-12;
// Radians per degree: a record takes its rotation in radians, while transform_arc_angles() and
// applied_rotation_deg() give degrees.
constexpr double deg = std::numbers::pi / 180.0;

// The fields are x, y, rotation, x scale and y scale, so this record neither moves nor turns, and
// scales both axes alike.
transform_record unit_record(double s) { return {0.0, 0.0, 0.0, s, s}; }

TEST(CadTransform, UnitRecordScalesPointsLengthsAndWidths) {
    cad_transform_stack stack;
    stack.push(unit_record(inch_per_mm));
    geo_point p[] = {{25.4, 50.8}};
    stack.transform_points(p);
    EXPECT_NEAR(p[0].x, 1.0, tol);
    EXPECT_NEAR(p[0].y, 2.0, tol);
    EXPECT_NEAR(stack.transform_length(12.7), 0.5, tol);
    EXPECT_NEAR(stack.transform_width(0.254), 0.01, tol);
    EXPECT_FALSE(stack.transform_mirrors());
}

TEST(CadTransform, InsertTurnedAQuarterPlacesPointsExactly) {
    // A line (0,0)-(1,0) of a block inserted at (10, 0), turned 90 degrees.
    cad_transform_stack stack;
    stack.push({10.0, 0.0, 90.0 * deg, 1.0, 1.0});
    geo_point p[] = {{0.0, 0.0}, {1.0, 0.0}};
    stack.transform_points(p);
    // Exact comparison works here: the cosine of a quarter turn may come out near 6e-17 in
    // doubles, but that is lost when added to 10.
    EXPECT_EQ(p[0].x, 10.0);
    EXPECT_EQ(p[0].y, 0.0);
    EXPECT_EQ(p[1].x, 10.0);
    EXPECT_EQ(p[1].y, 1.0);
}

TEST(CadTransform, RecordsApplyFromTheInnermostInsertDown) {
    // Unit record 2, then an insert at (1, 0) turned 90: (1, 0) -> (1, 1) -> (2, 2).
    cad_transform_stack stack;
    stack.push(unit_record(2.0));
    // Pushed last, applied first. In the opposite order (1, 0) would become (2, 0) and then (1,
    // 2), so the expected (2, 2) pins the order down.
    stack.push({1.0, 0.0, 90.0 * deg, 1.0, 1.0});
    geo_point p[] = {{1.0, 0.0}};
    stack.transform_points(p);
    EXPECT_NEAR(p[0].x, 2.0, tol);
    EXPECT_NEAR(p[0].y, 2.0, tol);
}

TEST(CadTransform, MirroredTurnedInsertMapsArcAnglesAndCentre) {
    cad_transform_stack stack;
    // The mirror acts before the turn. An x scale of -1 takes an angle a to 180 - a, so 0..90
    // becomes 180..90; the ends swap to keep the arc counter-clockwise, and the turn adds 90,
    // giving 180..270. The centre goes (1, 0) -> (-1, 0) -> (0, -1).
    stack.push({0.0, 0.0, 90.0 * deg, -1.0, 1.0});
    double start = 0.0, end = 90.0;
    stack.transform_arc_angles(start, end);
    EXPECT_NEAR(start, 180.0, tol);
    EXPECT_NEAR(end, 270.0, tol);
    geo_point c[] = {{1.0, 0.0}};
    stack.transform_points(c);
    EXPECT_NEAR(c[0].x, 0.0, tol);
    EXPECT_NEAR(c[0].y, -1.0, tol);
    EXPECT_TRUE(stack.transform_mirrors());

    stack.push({0.0, 0.0, 0.0, 1.0, -1.0});  // turned over twice: not mirrored
    EXPECT_FALSE(stack.transform_mirrors());
    start = 10.0, end = 20.0;
    // Each mirror reverses the sweep and so swaps the ends once more; after two of them 10 still
    // maps to the start, 190 + 90, and 20 to the end, 200 + 90.
    stack.transform_arc_angles(start, end);  // (-20, -10), then (200, 190) + 90
    EXPECT_NEAR(start, 280.0, tol);
    EXPECT_NEAR(end, 290.0, tol);
}

TEST(CadTransform, MirrorArcByExtrusion) {
    struct row {
        const char* name;
        double ex, ey;
        arc_vertex out;
    };
    // A non-zero ex negates x and takes angles to 180 - a, a non-zero ey negates y and the angles;
    // the sign of either does not matter. With the ends swapped after each mirror, 10..80 becomes
    // 100..170 along x and then -170..-100 along both.
    const row rows[] = {
        {"upwards: nothing", 0, 0, {0, 2, 3, 1, 10, 80}},
        {"downwards: nothing either", 0, 0, {0, 2, 3, 1, 10, 80}},
        {"along x", 1, 0, {0, -2, 3, 1, 100, 170}},
        {"along y", 0, 1, {0, 2, -3, 1, -80, -10}},
        {"along both", -0.7, 0.7, {0, -2, -3, 1, -170, -100}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        arc_vertex a{0, 2, 3, 1, 10, 80};
        mirror_arc_by_extrusion(a, r.ex, r.ey);
        EXPECT_EQ(a.x, r.out.x);
        EXPECT_EQ(a.y, r.out.y);
        EXPECT_EQ(a.start_angle, r.out.start_angle);
        EXPECT_EQ(a.end_angle, r.out.end_angle);
    }
}

TEST(CadTransform, RotationNormalisation) {
    struct row {
        const char* name;
        double degrees;
        double applied;
    };
    // NaN marks a row checked for its range only; it has to be found with std::isnan, as NaN never
    // equals itself.
    constexpr double any_turn = std::numeric_limits<double>::quiet_NaN();  // some angle in [0, 360)
    // Whole turns are taken out and a remainder very close to a full turn counts as none: -810 + 3
    // * 360 = 270, and -360000.5 + 1001 * 360 = 359.5, but 359.9995 gives 0.
    const row rows[] = {
        {"none", 0.0, 0.0},
        {"just over a turn", 360.00005, 0.0},
        {"a turn", 360.0, 0.0},
        {"just under a turn", 359.9995, 0.0},
        {"minus a quarter", -90.0, 270.0},
        {"minus two turns and a quarter", -810.0, 270.0},
        {"a thousand turns back", -360000.5, 359.5},
        {"below the noise: kept as it is", 5e-6, 5e-6},
        {"below the noise, negative: kept as it is", -5e-6, -5e-6},
        {"too small to apply", 5e-7, 0.0},
        {"a quarter", 90.0, 90.0},
        {"a hair", 0.0005, 0.0},
        {"huge negative ends", -1e300, any_turn},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const double a = applied_rotation_deg(r.degrees * deg);
        if (std::isnan(r.applied)) {
            EXPECT_GE(a, 0.0);
            EXPECT_LT(a, 360.0);
        } else {
            // The tolerance is finer than the 5e-6 rows, so these fail if such an angle is rounded
            // to 0.
            EXPECT_NEAR(a, r.applied, 1e-6);
        }
    }
}

// Lengths and widths stop scaling at different limits: at 1e-7 a length of 5 stays 5 while a width
// becomes 5e-7, and at 1e-9 the width stays as it is too.
TEST(CadTransform, TinyScaleLeavesLengthsButScalesPointsAndWidths) {
    cad_transform_stack stack;
    stack.push(unit_record(1e-7));
    EXPECT_EQ(stack.transform_length(5.0), 5.0);
    EXPECT_NEAR(stack.transform_width(5.0), 5e-7, 1e-20);
    geo_point p[] = {{1.0, 2.0}};
    stack.transform_points(p);
    EXPECT_NEAR(p[0].x, 1e-7, 1e-20);
    // Without this the two records would combine to a scale of 1e-16.
    stack.clear();
    stack.push(unit_record(1e-9));
    EXPECT_EQ(stack.transform_width(5.0), 5.0);
}

class RoundApertures : public ::testing::Test {
protected:
    test::fake_host host;
    reader_callbacks cb = host.callbacks();
    // Members are initialised in the order declared, so host and cb must stay above layer, which
    // is opened through both. Each test gets a fresh fixture, with an empty cache.
    void* layer = cb.open_layer(host.work(), "L", 0);
    round_aperture_cache cache;
};

TEST_F(RoundApertures, WidthIsScaledIntoOneRoundCircle) {
    cad_transform_stack stack;
    stack.push(unit_record(inch_per_mm));
    const int32_t d = round_aperture_for_width(cache, stack, cb, layer, 0.254);
    ASSERT_EQ(host.apertures.size(), 1u);
    const test::host_aperture& a = host.apertures[0];
    // The number handed back is the one the host gave; the request itself carries -1.
    EXPECT_EQ(a.number, d);
    EXPECT_EQ(a.requested, -1);
    EXPECT_EQ(a.name, "Round");
    ASSERT_EQ(a.primitives.size(), 1u);
    EXPECT_EQ(a.primitives[0].type, test::host_primitive::shape::circle);
    EXPECT_TRUE(a.primitives[0].dark);
    EXPECT_EQ(a.primitives[0].x, 0.0);
    EXPECT_EQ(a.primitives[0].y, 0.0);
    EXPECT_NEAR(a.primitives[0].size, 0.01, 1e-15);
}

TEST_F(RoundApertures, NearDiametersShareTheirDcode) {
    host.renumber_from = 100;  // every commit recorded: the count is the host's calls
    const int32_t first = round_aperture_for_diameter(cache, cb, layer, 0.01);
    // A zero diameter is a valid key with an aperture of its own.
    const int32_t zero = round_aperture_for_diameter(cache, cb, layer, 0.0);
    EXPECT_NE(first, zero);
    EXPECT_EQ(round_aperture_for_diameter(cache, cb, layer, 0.01 + 0.9e-5), first);
    EXPECT_EQ(round_aperture_for_diameter(cache, cb, layer, 0.01 - 0.9e-5), first);
    EXPECT_EQ(host.apertures.size(), 2u);  // no host call for a cached diameter
    // 2e-5 away is a new aperture, while 0.9e-5 to either side still shared the first, so the
    // matching distance lies between the two.
    const int32_t apart = round_aperture_for_diameter(cache, cb, layer, 0.01 + 2e-5);
    EXPECT_NE(apart, first);
    ASSERT_EQ(host.apertures.size(), 3u);
    EXPECT_EQ(host.apertures[2].name, "Round");
    EXPECT_EQ(cache.size(), 3u);
    cache.clear();
    round_aperture_for_diameter(cache, cb, layer, 0.01);
    EXPECT_EQ(host.apertures.size(), 4u);  // a new pass asks again
}

TEST_F(RoundApertures, TheHostsNumberIsTheOneUsed) {
    host.renumber_from = 500;
    EXPECT_EQ(round_aperture_for_diameter(cache, cb, layer, 0.02), 500);
    // The repeat is answered from the cache, which must therefore hold the host's number.
    EXPECT_EQ(round_aperture_for_diameter(cache, cb, layer, 0.02), 500);
}

TEST_F(RoundApertures, MissingSlotsAreNeverCalled) {
    reader_callbacks partial = cb;
    // One empty slot is enough to give up before the host has recorded anything. The result is 0
    // and is not cached, so a later call with complete callbacks is not answered with it.
    partial.aperture_circle = nullptr;
    EXPECT_EQ(round_aperture_for_diameter(cache, partial, layer, 0.02), 0);
    EXPECT_TRUE(host.apertures.empty());
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace dova::cad
