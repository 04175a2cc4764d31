// Layer processing functions on small boards built in code, through the
// real polycalc.so: each type adds its one layer, or none where it must.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "net_board.h"
#include "output/contour_offset.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

namespace {

constexpr double pad_r = 0.75, pen_r = 0.15;  // radii of net_board's round apertures [mm]

// The area two circles of radius r a distance c apart share.
double lens_area(double r, double c) {
    return 2 * r * r * std::acos(c / (2 * r)) - c / 2 * std::sqrt(4 * r * r - c * c);
}

struct result {
    int32_t shapes = 0;
    double area = 0.0;  // [mm^2]
    geo_rect box{1e9, 1e9, -1e9, -1e9};  // [mm]
};

result measure(gbr_layer& l) {
    Tbase_shapeEx outline;
    l.get_outline(outline);
    result r;
    r.shapes = outline.size();
    r.area = outline.get_total_area() * 25.4 * 25.4;
    for (int32_t i = 0; i < outline.size(); ++i) {
        const geo_rect b = outline.at(i).get_bounds();
        r.box = {std::min(r.box.x1, b.x1 * 25.4), std::min(r.box.y1, b.y1 * 25.4), std::max(r.box.x2, b.x2 * 25.4),
                 std::max(r.box.y2, b.y2 * 25.4)};
    }
    return r;
}

struct two_pads : net_board {
    gbr_layer& a = layer(0, "A");
    gbr_layer& b = layer(0, "B");
    int32_t run(int32_t type, std::vector<int32_t> ints, std::vector<double> doubles, const char* name = "new") {
        const char* texts[] = {name};
        return w->all_funs_type(type, ints.data(), doubles.data(), texts);
    }
    gbr_layer& last() { return *w->layers.back(); }
};

TEST(LayerFunctions, DifferenceAndCommonAreaOfTwoRoundPads) {
    for (const int32_t type : {102, 103}) {
        SCOPED_TRACE(type);
        two_pads t;
        t.pad(t.a, 0, 0);
        t.pad(t.b, 0.5, 0);
        EXPECT_EQ(t.run(type, {0, 1}, {}), 0);
        ASSERT_EQ(t.w->layer_count(), 3);
        EXPECT_EQ(t.last().name, "new");
        EXPECT_EQ(t.last().kind, 0u);
        const double lens = lens_area(pad_r, 0.5);
        const double expected = type == 102 ? std::numbers::pi * pad_r * pad_r - lens : lens;
        EXPECT_NEAR(measure(t.last()).area, expected, expected * 2e-3);
    }
}

TEST(LayerFunctions, GrownCopyOnlyForAGrowthAboveTheFloor) {
    struct row {
        double d;
        int32_t layers;
        double width;  // of the result [mm], 0 for none
    };
    // A size change d widens a round pad by d.
    for (const row& r : {row{1e-7 / 25.4, 2, 0}, row{-1e-7, 2, 0}, row{mm(0.25), 3, 2 * pad_r + 0.25},
                         row{mm(-0.25), 3, 2 * pad_r - 0.25}}) {
        SCOPED_TRACE(r.d);
        two_pads t;
        t.pad(t.a, 0, 0);
        t.run(104, {0}, {r.d});
        ASSERT_EQ(t.w->layer_count(), r.layers);
        if (r.layers == 3) {
            const result m = measure(t.last());
            EXPECT_NEAR(m.box.x2 - m.box.x1, r.width, 1e-3);
        }
    }
}

TEST(LayerFunctions, ScaleWithZeroYFlattensOntoTheXAxis) {
    two_pads t;
    t.track(t.a, 1, 1, 3, 2);
    t.pad(t.a, 5, 5);
    t.run(105, {0}, {2.0, 0.0});
    ASSERT_EQ(t.w->layer_count(), 3);
    const result r = measure(t.last());
    EXPECT_EQ(r.shapes, 2);
    // Every centre line lies on the x axis; the strokes keep their widths,
    // scaled by sx (the pad's 1.5 mm becomes 3 mm).
    EXPECT_NEAR(r.box.y1, -2 * pad_r, 1e-9);
    EXPECT_NEAR(r.box.y2, 2 * pad_r, 1e-9);
    EXPECT_NEAR(r.box.x2, 10 + 2 * pad_r, 1e-9);
    // sx at the floor adds nothing, whatever sy.
    t.run(105, {0}, {1e-7, 3.0});
    EXPECT_EQ(t.w->layer_count(), 3);
}

TEST(LayerFunctions, RegionsRebuiltAsItems) {
    two_pads t;
    t.pad(t.a, 0, 0);
    t.pad(t.a, 1, 0);   // touches the first: one region
    t.pad(t.a, 10, 0);  // alone
    t.run(101, {0}, {});
    ASSERT_EQ(t.w->layer_count(), 3);
    const result r = measure(t.last());
    EXPECT_EQ(r.shapes, 2);
    EXPECT_NEAR(r.box.x1, -pad_r, 1e-3);
    EXPECT_NEAR(r.box.x2, 10 + pad_r, 1e-3);
}

// A thin pen dot on A and a pad on B 1.5 mm away, distance 1 mm: the cuts
// are where the layer of lower order, grown by twice the distance (its
// radius by the distance), meets the other one, which stays as it is.
TEST(LayerFunctions, CutsGrowTheLayerOfLowerOrder) {
    struct row {
        int32_t v, u;
        double x1, x2;  // the cuts' extent [mm]
    };
    for (const row& r : {row{1, 2, 1.5 - pad_r, pen_r + 1}, row{2, 1, -pen_r, pen_r}}) {
        SCOPED_TRACE(r.v);
        two_pads t;
        t.track(t.a, 0, 0, 0, 0);
        t.pad(t.b, 1.5, 0);
        polygon_offset_join_type = 2;
        EXPECT_EQ(t.w->all_funs_type(201, std::vector<int32_t>{0, 1, r.v, r.u}.data(),
                                     std::vector<double>{mm(1.0)}.data(), nullptr),
                  0);
        EXPECT_EQ(polygon_offset_join_type.load(), 2);
        ASSERT_EQ(t.w->layer_count(), 3);
        EXPECT_EQ(t.last().name, "cuts");
        const result c = measure(t.last());
        EXPECT_NEAR(c.box.x1, r.x1, 2e-3);
        EXPECT_NEAR(c.box.x2, r.x2, 2e-3);
        // The source layers keep their own items.
        EXPECT_EQ(t.a.first_sublayer().items.size(), 1u);
        EXPECT_EQ(t.b.first_sublayer().items.size(), 1u);
    }
    polygon_offset_join_type = 0;
}

TEST(LayerFunctions, NothingAddedAtTheLayerLimitOrWithoutItsArrays) {
    two_pads t;
    t.pad(t.a, 0, 0);
    t.pad(t.b, 0.5, 0);
    const int32_t ints[] = {0, 1, 1, 2};
    const double doubles[] = {mm(0.5), 2.0};
    const char* texts[] = {"new"};
    for (const int32_t type : {101, 102, 103, 104, 105, 201}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(t.w->all_funs_type(type, nullptr, doubles, texts), 0);
        if (type != 201) {
            EXPECT_EQ(t.w->all_funs_type(type, ints, doubles, nullptr), 0);
        }
        if (type >= 104) {
            EXPECT_EQ(t.w->all_funs_type(type, ints, nullptr, texts), 0);
        }
        EXPECT_EQ(t.w->layer_count(), 2);
    }
    while (t.w->layer_count() < max_layers) t.layer(0, "filler");
    for (const int32_t type : {101, 102, 103, 104, 105, 201}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(t.w->all_funs_type(type, ints, doubles, texts), 0);
        EXPECT_EQ(t.w->layer_count(), max_layers);
    }
}

}  // namespace
