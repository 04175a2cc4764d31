// Growth of a sub-layer's selection: likeness by aperture, stroke width and
// shape signature, group tags, chained strokes, connected copper through the
// built polycalc (also against its separation into groups) and small items.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/trace_signature.h"
#include "output/calc_outline.h"
#include "output/calc_switches.h"

using namespace dova::boardcore;

namespace {

gbr_dcode_table& table() {
    static gbr_dcode_table t;
    if (!t.apertures().find(10)) {
        auto circle = [&](int32_t number, double d) {
            t.start(number, "C");
            t.add_circle(1, 0, 0, d);
            t.commit();
        };
        circle(5, 0.5);
        circle(10, 1.0);
        circle(12, 0.5);
        circle(20, 0.2);
        circle(22, 0.2);
        circle(30, 0.3);
        t.start(21, "R");
        t.add_rect(1, 0, 0, 0.2, 0.2);
        t.commit();
    }
    return t;
}

std::vector<gbr_item*> items_of(gbr_sublayer& s, std::initializer_list<size_t> indices) {
    std::vector<gbr_item*> out;
    for (size_t i : indices) out.push_back(s.items[i].get());
    return out;
}

std::vector<geo_point> rect_points(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

}  // namespace

TEST(SublayerGrowth, SimilarByApertureWidthAndShape) {
    gbr_sublayer s("l", &table());
    s.add_flash(12, polarity_dark, 0, 0, 0);  // 0
    s.add_flash(12, polarity_dark, 2, 0, 0);  // 1
    s.add_flash(5, polarity_dark, 4, 0, 0);   // 2
    s.add_flash(5, polarity_dark, 6, 0, 0);   // 3
    s.selected = items_of(s, {1});
    s.select_similar();
    EXPECT_EQ(s.selected, items_of(s, {0, 1}));
    s.selected = items_of(s, {2});
    s.select_similar();
    EXPECT_EQ(s.selected, items_of(s, {2}));  // apertures below 10 are no likeness

    // Round pens of 0.2: a track without aperture, arcs and polylines of
    // another aperture; a rectangular pen of 0.2 and a round one of 0.3 not.
    gbr_sublayer w("w", &table());
    w.add_track_drawn(nullptr, 0, 0.2, {0, 0}, {1, 0});                  // 0
    w.add_arc(22, polarity_dark, {0, 3}, 1.0, 0, 90);                    // 1
    const geo_point path[] = {{0, 5}, {1, 5}, {1, 6.5}};
    w.add_polyline(22, polarity_dark, path, 3);                          // 2
    w.add_line(21, polarity_dark, {0, 8}, {2.5, 8});                     // 3
    w.add_track_drawn(nullptr, 0, 0.3, {0, 10}, {1.5, 10});              // 4
    w.add_track_drawn(nullptr, 0, 0.2 + 5e-7, {0, 12}, {0.5, 12});       // 5
    w.selected = items_of(w, {0});
    w.select_similar();
    EXPECT_EQ(w.selected, items_of(w, {0, 1, 2, 5}));

    // A shape turned by 90 degrees elsewhere is found by its signature;
    // one of another size is not.
    gbr_sublayer p("p", &table());
    const auto a = rect_points(0, 0, 1, 0.3);
    const auto turned = rect_points(5, 5, 0.3, 1);
    const auto other = rect_points(9, 0, 1, 0.5);
    p.add_polygon(polarity_dark, a.data(), 4);
    p.add_polygon(polarity_dark, other.data(), 4);
    p.add_polygon(polarity_dark, turned.data(), 4);
    p.selected = items_of(p, {0});
    p.select_similar();
    EXPECT_EQ(p.selected, items_of(p, {0, 2}));

    // Nothing selected: nothing grows.
    p.selected.clear();
    p.select_similar();
    EXPECT_TRUE(p.selected.empty());
}

TEST(SublayerGrowth, GroupPatternsShareTheirClassesComparisons) {
    auto sig = [](double w, double h, double angle) {
        trace_signature s;
        s.width = w;
        s.height = h;
        s.angle = angle;
        s.measure = w * h;
        s.regular = 1;
        return s;
    };
    trace_pattern mine, other;
    mine.signatures = {sig(1, 0.3, 0), sig(1, 0.5, 0), sig(1, 0.3, 30)};
    other.signatures = {sig(1, 0.5, 0), sig(1, 0.3, 90), sig(1, 0.3, 0)};
    mine.group_similar(other);
    ASSERT_EQ(mine.signatures[0].candidates.size(), 2u);
    EXPECT_EQ(mine.signatures[0].candidates[0].index, 1);
    EXPECT_EQ(mine.signatures[0].candidates[1].index, 2);
    EXPECT_DOUBLE_EQ(mine.signatures[0].candidates[0].angles.front(), 90.0);
    ASSERT_EQ(mine.signatures[1].candidates.size(), 1u);
    EXPECT_EQ(mine.signatures[1].candidates[0].index, 0);
    // The member turned by 30 degrees: the class's candidates, angles
    // turned by its angle to the class (-30), so 30 + -30 + 90 reaches 90.
    ASSERT_EQ(mine.signatures[2].candidates.size(), 2u);
    EXPECT_DOUBLE_EQ(mine.signatures[2].candidates[0].angles.front(), 60.0);
}

TEST(SublayerGrowth, SameGroupAndSmallItems) {
    gbr_sublayer s("l", &table());
    for (int i = 0; i < 5; ++i) s.add_flash(10, polarity_dark, i * 2, 0, 0);
    const int32_t tags[] = {3, 0, 3, 4, 0};
    for (size_t i = 0; i < 5; ++i) s.items[i]->tag = tags[i];
    s.selected = items_of(s, {2, 1});
    s.select_same_group();
    EXPECT_EQ(s.selected, items_of(s, {0, 2}));
    s.selected = items_of(s, {4, 1});
    s.select_same_group();
    EXPECT_TRUE(s.selected.empty());

    gbr_sublayer m("m", &table());
    m.add_flash(10, polarity_dark, 0, 0, 0);              // area 0.785
    m.add_flash(12, polarity_dark, 2, 0, 0);              // 0.196
    m.add_flash(99, polarity_dark, 4, 0, 0);              // no aperture
    m.add_track_drawn(nullptr, 0, 0.1, {0, 2}, {1, 2});   // about 0.108
    text_record r;
    r.height = 0.01;
    r.char_width = 0.01;
    r.text = "T";
    m.add_text(r);
    m.selected = items_of(m, {0});
    m.select_small_items(0.2);
    EXPECT_EQ(m.selected, items_of(m, {0, 1, 2, 3}));
}

TEST(SublayerGrowth, ChainedStrokesMeetWithinAThirdOfTheirWidths) {
    gbr_sublayer s("l", &table());
    s.add_line(30, polarity_dark, {0, 0}, {1, 0});          // 0 seed
    s.add_line(30, polarity_dark, {1.19, 0}, {2, 0});       // 1: 0.19 from the seed
    s.add_line(30, polarity_dark, {2.21, 0}, {3, 0});       // 2: 0.21 from 1
    s.add_line(30, polarity_clear, {-1, 0}, {-0.05, 0});    // 3: clear
    s.add_arc(30, polarity_dark, {2, 1}, 2.0, 270, 360);    // 4: starts at (2, 0) on 1's end
    s.add_line(30, polarity_dark, {3.1, 1}, {4, 1});        // 5: 0.1 from the arc's end (3, 1)
    s.add_flash(10, polarity_dark, 0, 0, 0);                // 6: flashes never chain
    s.selected = items_of(s, {0});
    s.select_chained_traces(nullptr);
    EXPECT_EQ(s.selected, items_of(s, {0, 1, 4, 5}));
}

TEST(SublayerGrowth, TouchingFollowsOverlappingCopper) {
    ASSERT_EQ(bind_polycalc(), 0);
    gbr_sublayer s("l", &table());
    s.add_flash(10, polarity_dark, 0, 0, 0);                  // 0 seed pad
    s.add_track_drawn(nullptr, 0, 0.1, {0.4, 0}, {2.6, 0});   // 1 overlaps both pads
    s.add_flash(10, polarity_dark, 3, 0, 0);                  // 2
    s.add_flash(10, polarity_dark, 4.001, 0, 0);              // 3: 0.001 away
    s.add_flash(10, polarity_clear, 0, 0.5, 0);               // 4: clear, over the seed
    s.add_arc(30, polarity_dark, {0, 2}, 3.0, 180, 270);      // 5: an arc ending on the seed pad
    s.selected = items_of(s, {0});
    s.select_touching_items(nullptr);
    EXPECT_EQ(s.selected, items_of(s, {0, 1, 2, 5}));

    // A selected clear item stays selected and grows nothing.
    s.selected = items_of(s, {4});
    s.select_touching_items(nullptr);
    EXPECT_EQ(s.selected, items_of(s, {4}));
    s.selected.clear();
    s.select_touching_items(nullptr);
    EXPECT_TRUE(s.selected.empty());
}

// Random dark pads and tracks: growing from one item gives exactly the
// items of its group when polycalc separates the same shapes into groups.
TEST(SublayerGrowth, TouchingAgreesWithSeparation) {
    ASSERT_EQ(bind_polycalc(), 0);
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<decltype(&_ac_prc_objs_separate)>(pc.separate);
    ASSERT_NE(separate, nullptr);
    std::mt19937 random(35);
    std::uniform_real_distribution<double> pos(0.0, 20.0), step(-0.6, 0.6);
    gbr_sublayer s("l", &table());
    for (int i = 0; i < 2000; ++i) {
        const geo_point p{pos(random), pos(random)};
        if (random() % 2)
            s.add_flash(random() % 2 ? 20 : 12, polarity_dark, p.x, p.y, 0);
        else
            s.add_track_drawn(nullptr, 0, 0.02, p, {p.x + step(random), p.y + step(random)});
    }

    // Every item an object of its own, tagged by position + 1.
    Tbase_shapeEx shapes;
    for (size_t i = 0; i < s.items.size(); ++i) item_to_shapes_tagged(static_cast<int32_t>(i) + 1, *s.items[i], shapes);
    std::vector<uint32_t> groups(s.items.size() + 100, 0);
    {
        const polycalc_api::list list = pc.create(0, 1);
        calc_switch_guard flat(calc_flatten_arcs, true);
        int32_t capacity = 0;
        bool has_clear = false;
        ASSERT_EQ(calc_list_add_outline(shapes, list, capacity, has_clear), shapes.size());
        ASSERT_EQ(separate(list, groups.data(), 0), 1);
        pc.destroy(list);
    }

    size_t grown = 0;
    for (size_t seed : {0, 7, 100, 555, 1234, 1999}) {
        s.selected = items_of(s, {seed});
        s.select_touching_items(nullptr);
        std::vector<gbr_item*> expected;
        for (size_t i = 0; i < s.items.size(); ++i)
            if (groups[i] == groups[seed]) expected.push_back(s.items[i].get());
        EXPECT_EQ(s.selected, expected) << "seed " << seed;
        grown += expected.size() > 1;
    }
    EXPECT_GT(grown, 2u);  // the fixture does connect items
}
