/*
 * Tests a cache that turns an outline's shapes by an angle and hands back the entry made earlier
 * when an angle close enough to it is asked for. Turned shapes are compared through their written
 * records with what copy_rotated_to gives, and entries are told apart by the address of their
 * shapes array. The tests cover the turned content, addresses that hold while the cache grows, and
 * which entry wins when several lie within the tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/draw_records.h"
#include "model/rotated_outline_cache.h"

using namespace dova::boardcore;

namespace {

constexpr double tolerance = 0.001;

// The full document record of a shape: every field, every bit.
std::string record_of(const shape_value& s) {
    std::ostringstream out;
    s.write(out);
    return out.str();
}

// The entry is only borrowed from its holder, so v is released before it goes out of scope. The
// text has to be taken before that.
std::string record_of(const shape_entry& lent) {
    shape_value v = shape_value::from_entry(lent);
    std::string r = record_of(v);
    v.release();
    return r;
}

// One shape of every kind the kernel turns, the fast ones and the others.
Tbase_shapeEx every_kind() {
    Tbase_shapeEx list;
    list.add_rect({0.1, -0.2}, {-0.3, 0.4});
    list.add_center_rect({0.01, 0.02}, 0.05, 0.03);
    list.add_circle({0.2, 0.1}, 0.04);
    list.add_track(0.01, {0, 0}, {0.3, 0.1}, 0);
    list.add_track(0.01, {0, 0}, {0.3, 0.1}, 1);
    list.add_arc({0.1, 0.1}, 0.2, 10, 80);
    const geo_point pts[] = {{0, 0}, {0.1, 0.05}, {0.2, -0.03}, {0.05, -0.1}};
    list.add_polyline(pts, 4, 0.02);
    list.add_polygon(pts, 4);
    const arc_vertex path[] = {{0, 0, 0, 0, 0, 0}, {0, 0.1, 0, 0.1, 180, 0}, {0, 0.1, 0.1, 0, 0, 0}};
    list.add_arc_polyline(path, 3, 0.01);
    list.add_arc_polygon(path, 3);
    shape_value point;
    point.set_point({0.5, 0.5});
    list.add_shape(std::move(point));
    // A shape with nothing set, so that the empty kind goes through the cache as well.
    list.add_shape(shape_value{});
    return list;
}

// Returns the list by value, which lets outlines of a single shape be written inline in an array.
Tbase_shapeEx lone(void (*add)(Tbase_shapeEx&)) {
    Tbase_shapeEx list;
    add(list);
    return list;
}

// The turned polygon a one-rectangle aperture's record stands for.
std::string record_of_turned_rect(const shape_entry& e) {
    geo_point corners[4];
    // A refusal returns a text of its own, so it shows up as a failed comparison instead of a
    // polygon made of unset corners.
    if (!turned_rect_corners(*static_cast<const turned_rect_record*>(e.payload), corners)) return "no rectangle";
    shape_value v;
    v.set_polygon(corners, 4);
    return record_of(v);
}

TEST(RotatedOutlineCache, EntriesAreTheKernelsRotatedCopiesToTheBit) {
    // Every kind together, and the one-rectangle apertures, whose entries
    // are records the painter turns: their corners are the kernel's.
    const Tbase_shapeEx outlines[] = {
        every_kind(),
        lone([](Tbase_shapeEx& l) { l.add_rect({0.1, -0.2}, {-0.3, 0.4}); }),
        lone([](Tbase_shapeEx& l) { l.add_center_rect({0.01, 0.02}, 0.05, 0.03); }),
    };
    for (const Tbase_shapeEx& outline : outlines) {
        rotated_outline_cache cache(tolerance);
        const bool one_rect = outline.size() == 1;
        // The six angles lie far more than the tolerance apart, even with whole turns taken out
        // (10000.7 is 280.7 after 27 turns), so six entries are expected at the end.
        for (double angle : {5e-6, 0.36, 30.0, -123.456, 359.64, 10000.7}) {
            SCOPED_TRACE(angle);
            const rotated_outline_cache::entry& e = cache.find_or_make(outline, angle);
            ASSERT_EQ(e.count, outline.size());
            for (int32_t i = 0; i < outline.size(); ++i) {
                SCOPED_TRACE(i);
                shape_value expected;
                outline.at(i).copy_rotated_to(angle, expected);
                if (one_rect && e.shapes[i].type == DRAW_SHAPE_TURNED_RECT) {
                    EXPECT_EQ(expected.type(), SHAPE_POLYGON);
                    // The record points at the outline's own rectangle and holds no copy, so the
                    // outline must outlive the use of the entry.
                    EXPECT_EQ(static_cast<const turned_rect_record*>(e.shapes[i].payload)->rect,
                              &outline.at(0).entry());
                    EXPECT_EQ(record_of_turned_rect(e.shapes[i]), record_of(expected));
                    continue;
                }
                // Only an angle too small to turn anything leaves a plain shape.
                EXPECT_TRUE(!one_rect || angle == 5e-6);
                EXPECT_EQ(e.shapes[i].type, expected.type());
                EXPECT_EQ(record_of(e.shapes[i]), record_of(expected));
            }
        }
        EXPECT_EQ(cache.size(), 6u);
    }
}

TEST(RotatedOutlineCache, EntriesStayInPlaceWhileMoreAreMade) {
    Tbase_shapeEx outline;
    outline.add_center_rect({0, 0}, 0.2, 0.1);
    std::vector<geo_point> ring;
    // The last point is at 1499 * 0.004 = 5.996 radians, short of a full turn, so the ring does
    // not run over its own start.
    for (int k = 0; k < 1500; ++k) ring.push_back({std::cos(k * 0.004), std::sin(k * 0.004)});
    outline.add_polygon(ring.data(), static_cast<int32_t>(ring.size()));  // a block of its own

    rotated_outline_cache cache(tolerance);
    // A copy of the entry, not a reference, so the address compared later is the one handed out
    // before the cache grew.
    const rotated_outline_cache::entry first = cache.find_or_make(outline, 10.0);
    const std::string rect_before = record_of(first.shapes[0]);
    const std::string ring_before = record_of(first.shapes[1]);
    // The angles run from 20.00 to 49.99 in steps of ten tolerances, so each look-up makes an
    // entry: 3000 and the first one give 3001.
    for (int k = 0; k < 3000; ++k) cache.find_or_make(outline, 20.0 + 0.01 * k);
    EXPECT_EQ(cache.size(), 3001u);

    EXPECT_EQ(cache.find_or_make(outline, 10.0005).shapes, first.shapes);
    EXPECT_EQ(record_of(first.shapes[0]), rect_before);
    EXPECT_EQ(record_of(first.shapes[1]), ring_before);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

TEST(RotatedOutlineCache, FirstEntryMadeWinsWithinTheTolerance) {
    Tbase_shapeEx outline;
    outline.add_center_rect({0, 0}, 0.2, 0.1);
    // 30.0008 lies within the tolerance of both; the order of making decides,
    // not the nearer angle nor the sorted order.
    struct order {
        double made_first, made_second, near_second_only;
    };
    // 30.0 and 30.0015 are 0.0015 apart and so get separate entries. 30.0008 is 0.0008 from one
    // and 0.0007 from the other; running both orders rules out a choice by nearness or by sorted
    // place. The third angle of each row is 0.0009 from the second one made and 0.0024 from the
    // first.
    for (const auto& [made_first, made_second, near_second_only] : {order{30.0, 30.0015, 30.0024},
                                                                     order{30.0015, 30.0, 29.9991}}) {
        rotated_outline_cache cache(tolerance);
        const shape_entry* first = cache.find_or_make(outline, made_first).shapes;
        const shape_entry* second = cache.find_or_make(outline, made_second).shapes;
        ASSERT_NE(first, second);
        EXPECT_EQ(cache.find_or_make(outline, 30.0008).shapes, first);
        EXPECT_EQ(cache.find_or_make(outline, near_second_only).shapes, second);
        // 30.0026 is 0.0011 from 30.0015 and so outside both entries: the first call makes a third
        // entry and the other finds it.
        EXPECT_EQ(cache.find_or_make(outline, 30.0026).shapes, cache.find_or_make(outline, 30.0026).shapes);
        EXPECT_EQ(cache.size(), 3u);
    }
}

TEST(RotatedOutlineCache, LookUpsAgreeWithAWalkInTheOrderMade) {
    Tbase_shapeEx outline;
    outline.add_circle({0.1, 0}, 0.05);
    rotated_outline_cache cache(tolerance);
    std::vector<std::pair<double, const shape_entry*>> made;  // in the order made
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> spread(-0.3, 0.3);
    std::uniform_int_distribution<int> step(-2, 3);
    double angle = 45.0;
    // Runs at one angle, steps up and down, and jumps: near neighbours
    // within two tolerances of each other are common.
    for (int k = 0; k < 4000; ++k) {
        // Of seven look-ups the first jumps to somewhere in 44.7 to 45.3, the next four step by
        // -0.0014 to 0.0021, and the last two repeat the angle. One step of 0.0007 stays within
        // the tolerance and two steps leave it.
        const int kind = k % 7;
        if (kind == 0) angle = 45.0 + spread(rng);
        else if (kind < 5) angle += step(rng) * 0.0007;
        const shape_entry* expected = nullptr;
        // The plain walk is the reference: the first entry made within the tolerance wins, even if
        // a later one is nearer.
        for (const auto& [a, shapes] : made)
            if (std::fabs(a - angle) < tolerance) {
                expected = shapes;
                break;
            }
        const shape_entry* got = cache.find_or_make(outline, angle).shapes;
        if (expected) {
            ASSERT_EQ(got, expected) << "at look-up " << k << ", angle " << angle;
        } else {
            // Nothing is checked here, but if the cache wrongly returned an older entry, made
            // would grow and the cache would not, and the comparison of sizes below would fail.
            made.emplace_back(angle, got);
        }
    }
    EXPECT_EQ(cache.size(), made.size());
    EXPECT_GT(made.size(), 100u);
}

}  // namespace
