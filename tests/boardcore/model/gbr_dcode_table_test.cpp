/*
 * Checks how an aperture table numbers, reuses, refuses and changes its apertures. Most cases
 * build an aperture as a reader does, with start, add calls and commit, and then look it up in the
 * table's list; others ask the list or table to find an equal aperture or make a new one. Reuse
 * goes by shape, not by name or number. The switch for keeping numbers is process-wide, so the
 * test that sets it also puts it back to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"

using namespace dova::boardcore;

namespace {

// Returns the number the aperture really got, which may not be the one given.
int32_t commit_circle(gbr_dcode_table& t, int32_t number, double d) {
    t.start(number, "C");
    EXPECT_TRUE(t.add_circle(1, 0, 0, d));
    return t.commit();
}

// A reader's apertures keep their numbers unless they collide; a collision
// moves the newcomer.
TEST(GbrDcodeTable, Numbering) {
    struct step {
        int32_t given;
        double diameter;
        int32_t expected;
    };
    // In the first case 10 and 11 are taken, so the second aperture given as 10 becomes 12. A
    // given number of -1 leaves the choice to the table: an equal circle is reused under its
    // number 37, and otherwise the lowest free number from 10 is taken, 11 between 10 and 12.
    struct {
        const char* name;
        int32_t keep;
        std::vector<step> steps;
        int32_t size;
    } const cases[] = {
        {"collision moves the newcomer", 0, {{10, 0.01, 10}, {11, 0.02, 11}, {10, 0.03, 12}}, 3},
        {"kept numbers may repeat", 1, {{10, 0.01, 10}, {11, 0.02, 11}, {10, 0.03, 10}}, 3},
        {"low numbers kept, then from 10", 0, {{5, 0.01, 5}, {5, 0.02, 10}}, 2},
        {"wanted number reuses an equal aperture", 0, {{37, 0.05, 37}, {-1, 0.05, 37}}, 1},
        {"wanted number takes the lowest free", 0, {{10, 0.05, 10}, {12, 0.06, 12}, {-1, 0.07, 11}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keep_dcode_numbers.store(c.keep);
        gbr_dcode_table t;
        for (const auto& s : c.steps) EXPECT_EQ(commit_circle(t, s.given, s.diameter), s.expected);
        // Put back before anything else runs, so that later cases and tests start with the default
        // numbering.
        keep_dcode_numbers.store(0);
        EXPECT_EQ(t.apertures().size(), c.size);
    }
}

TEST(GbrDcodeTable, FirstOfANumberStaysFirst) {
    gbr_dcode_table t;
    commit_circle(t, 10, 0.01);
    commit_circle(t, 11, 0.02);
    commit_circle(t, 10, 0.03);
    ASSERT_NE(t.apertures().find(10), nullptr);
    // The number 10 still leads to the first circle; the third one has to be looked up under 12,
    // where the collision moved it.
    EXPECT_DOUBLE_EQ(t.apertures().find(10)->pad_width, 0.01);
    EXPECT_DOUBLE_EQ(t.apertures().find(12)->pad_width, 0.03);
    EXPECT_EQ(t.apertures().find(99), nullptr);
    // The process-wide hint does not confuse two lists.
    gbr_dcode_table other;
    commit_circle(other, 12, 0.5);
    EXPECT_DOUBLE_EQ(other.apertures().find(12)->pad_width, 0.5);
    EXPECT_DOUBLE_EQ(t.apertures().find(12)->pad_width, 0.03);
}

TEST(GbrDcodeTable, FindOrMakeStandardApertures) {
    gbr_dcode_table t;
    gbr_dcode* r = t.find_or_make_round(0.02);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name(), "Round");
    EXPECT_EQ(r->number(), 10);
    EXPECT_EQ(t.find_or_make_round(0.02), r);

    gbr_dcode_table reader;
    // The match is made on the shape, so the reader's circle is returned with its own name and
    // number and no "Round" is added.
    commit_circle(reader, 22, 0.02);
    gbr_dcode* found = reader.find_or_make_round(0.02);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "C");
    EXPECT_EQ(reader.apertures().size(), 1);

    gbr_dcode* o = t.find_or_make_oblong(0.03, 0.06);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "Oblong");
    EXPECT_EQ(t.find_or_make_oblong(0.03, 0.06), o);
    const auto* track = o->primitives()[0].payload_as<shape_track>();
    ASSERT_NE(track, nullptr);
    EXPECT_DOUBLE_EQ(track->w, 0.03);
    EXPECT_EQ(track->rect_pen, 0);
    EXPECT_DOUBLE_EQ(track->x1, 0.0);
    // An oblong is a vertical stroke of a round pen as wide as the short side. The centre line is
    // 0.06 - 0.03 = 0.03 long, from -0.015 to 0.015, and the pen's round ends add the rest.
    EXPECT_DOUBLE_EQ(track->y1, -0.015);
    EXPECT_DOUBLE_EQ(track->y2, 0.015);

    gbr_dcode* rect = t.find_or_make_rect(0.1, 0.2);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->name(), "Rectangle");
    EXPECT_EQ(t.find_or_make_rect(0.1, 0.2), rect);
    // The repeated requests returned the same apertures, so there is one for each of the three
    // shapes.
    EXPECT_EQ(t.apertures().size(), 3);
}

TEST(GbrDcodeTable, BadReaderInputIsRefused) {
    gbr_dcode_table t;
    EXPECT_FALSE(t.add_circle(1, 0, 0, 0.1)) << "nothing pending";
    EXPECT_EQ(t.commit(), 0);
    t.start(10, "A");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A refused primitive leaves the pending aperture open, so the valid rectangle added after
    // these is the only one committed.
    EXPECT_FALSE(t.add_circle(1, 0, 0, -0.1));
    EXPECT_FALSE(t.add_circle(1, 0, 0, nan));
    EXPECT_FALSE(t.add_rect(1, 0, 0, 0.1, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(t.add_track(1, -1, 0, 0, 1, 1));
    EXPECT_FALSE(t.add_track(1, 0.1, 0, nan, 1, 1));
    EXPECT_TRUE(t.add_rect(1, 0, 0, 0.1, 0.2));
    EXPECT_EQ(t.commit(), 10);
    ASSERT_EQ(t.apertures().size(), 1);
    EXPECT_EQ(t.apertures().at(0)->primitives().size(), 1u);
    EXPECT_FALSE(t.has_pending());
    // An unfinished aperture is dropped by the next start, never committed.
    t.start(11, "B");
    t.add_circle(1, 0, 0, 0.3);
    t.start(12, "C");
    EXPECT_EQ(t.commit(), 12);
    EXPECT_EQ(t.apertures().find(11), nullptr);
    // An aperture without primitives is still committed and keeps its number.
    EXPECT_TRUE(t.apertures().find(12)->primitives().empty());
}

TEST(GbrDcodeList, CustomAndOutlineApertures) {
    gbr_dcode_table t;
    gbr_dcode_list& l = t.apertures();
    commit_circle(t, 1001, 0.01);
    commit_circle(t, 1002, 0.02);
    commit_circle(t, 500, 0.03);
    Tbase_shapeEx custom;
    custom.add_circle({0, 0}, 0.2);
    gbr_dcode* c = l.add_custom(custom);
    // With 1001 and 1002 taken the custom aperture becomes 1003, while the outline apertures below
    // are numbered from 10.
    EXPECT_EQ(c->number(), 1003);
    EXPECT_EQ(c->name(), "aoipad");

    // A single shape gives the aperture its name, but a track drawn with a rectangular pen and a
    // group of several shapes are both macros. The sizes differ from those already in the list, so
    // each first request makes a new aperture.
    struct {
        const char* name;
        std::function<void(Tbase_shapeEx&)> fill;
        const char* expected;
    } const cases[] = {
        {"round pen track", [](Tbase_shapeEx& s) { s.add_track(0.1, {0, 0}, {1, 0}, 0); }, "oblong"},
        {"rect pen track", [](Tbase_shapeEx& s) { s.add_track(0.1, {0, 0}, {1, 0}, 1); }, "macro"},
        {"circle", [](Tbase_shapeEx& s) { s.add_circle({0, 0}, 0.7); }, "round"},
        {"rectangle", [](Tbase_shapeEx& s) { s.add_rect({0, 0}, {1, 2}); }, "rectangle"},
        {"two shapes", [](Tbase_shapeEx& s) {
             s.add_circle({0, 0}, 0.8);
             s.add_circle({1, 0}, 0.8);
         }, "macro"},
    };
    int32_t expected_number = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Tbase_shapeEx s;
        k.fill(s);
        gbr_dcode* d = l.find_or_add_outline(s);
        // The call empties the list it is given, so the second request needs a freshly filled one.
        EXPECT_EQ(s.size(), 0);
        EXPECT_EQ(d->name(), k.expected);
        EXPECT_EQ(d->number(), expected_number++);
        Tbase_shapeEx again;
        k.fill(again);
        // An equal outline returns the same aperture and uses up no number; otherwise the next
        // case would miss its expected number.
        EXPECT_EQ(l.find_or_add_outline(again), d);
    }
}

TEST(GbrDcodeList, FindOrAddReusesOrClones) {
    gbr_dcode_table a, b;
    commit_circle(a, 10, 0.05);
    commit_circle(b, 10, 0.07);
    commit_circle(b, 11, 0.05);
    gbr_dcode* own = a.apertures().find(10);
    EXPECT_EQ(a.apertures().find_or_add(own), own);
    EXPECT_EQ(a.apertures().find_or_add(nullptr), nullptr);
    // Number 11 of the other table has the same diameter as number 10 here, so the own aperture is
    // returned.
    EXPECT_EQ(a.apertures().find_or_add(b.apertures().find(11)), own);
    gbr_dcode* copy = a.apertures().find_or_add(b.apertures().find(10));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, b.apertures().find(10));
    // The 0.07 circle has no equal here, so it is cloned. Its number 10 is taken in this list, and
    // the copy gets 11.
    EXPECT_EQ(copy->number(), 11);
    EXPECT_DOUBLE_EQ(copy->pad_width, 0.07);
}

TEST(GbrDcodeList, ViewsReportedAndModified) {
    gbr_dcode_table t;
    t.find_or_make_round(0.1);
    t.find_or_make_rect(0.1, 0.2);
    t.find_or_make_oblong(0.1, 0.3);
    t.start(40, "M");
    t.add_circle(1, 0, 0, 0.1);
    t.add_circle(1, 0.2, 0, 0.1);
    t.commit();
    t.start(41, "E");
    t.commit();
    std::vector<std::tuple<int32_t, std::string, int32_t, double, double>> views;
    t.apertures().report_views([&](int32_t n, const char* name, int32_t kind, double w, double h) {
        views.emplace_back(n, name, kind, w, h);
    });
    ASSERT_EQ(views.size(), 5u);
    // The kinds reported are 1 for round, 2 for rectangle, 3 for oblong and 4 for the rest,
    // including an aperture without primitives, whose size is 0 by 0.
    EXPECT_EQ(std::get<2>(views[0]), 1);
    EXPECT_EQ(std::get<2>(views[1]), 2);
    EXPECT_NEAR(std::get<4>(views[1]), 0.2, 1e-12);
    EXPECT_EQ(std::get<2>(views[2]), 3);
    EXPECT_NEAR(std::get<4>(views[2]), 0.3, 1e-12);
    EXPECT_EQ(std::get<2>(views[3]), 4);
    // The circles reach from -0.05 to 0.25, which makes the macro 0.3 wide.
    EXPECT_NEAR(std::get<3>(views[3]), 0.3, 1e-12);
    EXPECT_EQ(views[4], std::make_tuple(41, std::string("E"), 4, 0.0, 0.0));

    gbr_dcode_list& l = t.apertures();
    gbr_dcode* d = l.at(0);
    // An oblong with equal sides has no straight part, so it is stored as a circle though its name
    // says "Oblong". The object and its number stay, which keeps pointers to the aperture valid.
    l.modify_view(0, 3, 0.2, 0.2);
    EXPECT_EQ(l.at(0), d);
    EXPECT_EQ(d->name(), "Oblong");
    ASSERT_EQ(d->primitives().size(), 1u);
    EXPECT_EQ(d->primitives()[0].type(), SHAPE_CIRCLE);
    EXPECT_EQ(d->number(), 10);
    // After the change a flash at an angle shows the new shape.
    std::vector<ints_item> items;
    // Collecting at 30 degrees before the change matters: shapes kept for that angle would come
    // back as the old circle in the second collection.
    d->collect_draw_shapes(items, {0, 0}, 30.0);
    l.modify_view(0, 2, 0.4, 0.1);
    items.clear();
    d->collect_draw_shapes(items, {0, 0}, 30.0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].shape->type, SHAPE_CIRCLE);
    // Kind 9 is none of the kinds reported above. The primitives are removed, but the name from
    // the change before stays.
    l.modify_view(0, 9, 1, 1);
    EXPECT_TRUE(d->primitives().empty());
    EXPECT_EQ(d->name(), "Rectangle");
    l.modify_view(7, 1, 1, 1);  // outside the list: nothing
}

}  // namespace
