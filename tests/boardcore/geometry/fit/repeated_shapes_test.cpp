/*
 * Exercises two searches for repeats of a small pattern in a shape list, and the banded sort keys
 * that order shapes by likeness. find_moved_copies takes the pattern as an argument and fills a
 * vector with offsets from the copy back to the pattern. group_repeated_shapes instead reads its
 * patterns from glyph_match_list(), writes translations from the pattern to each occurrence into
 * the same entries, and removes the matched shapes from the layer. The two results therefore have
 * opposite signs. Since the match list outlives a test, an entry has to be in place before the
 * grouping call and gone afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/repeated_shapes.h"
#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

void add_circles(Tbase_shapeEx& list, const pts& centres, double d) {
    for (const geo_point& c : centres) list.add_circle(c, d);
}

// Compares in order, so callers must know the order in which offsets are reported. A size mismatch
// ends only this helper, before any index could run past the shorter vector; the calling test
// carries on.
void expect_offsets(const pts& got, const pts& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
}

TEST(SortRecords, CompareUsesABand) {
    const auto cmp = [](double a, double b) {
        return compare_sort_records(shape_sort_record{0, a, {}}, shape_sort_record{0, b, {}});
    };
    EXPECT_EQ(cmp(1.0, 1.0 + 2e-4), 0);
    EXPECT_EQ(cmp(1.0 + 2e-4, 1.0), 0);
    EXPECT_EQ(cmp(1.0 + 3e-4, 1.0), 1);
    EXPECT_EQ(cmp(1.0, 1.0 + 3e-4), -1);

    Tbase_shapeEx list;
    list.add_polygon(pts{{0, 0}, {1, 0}, {1, 1}}.data(), 3);
    list.add_circle({0, 0}, 0.5);
    list.add_circle({5, 5}, 0.5);
    std::vector<shape_sort_record> recs;
    list.build_sort_keys(recs);
    ASSERT_EQ(recs.size(), 3u);
    // The polygon was added first but sorts last, while the two equal circles keep their list
    // order, giving 1, 2, 0.
    EXPECT_EQ(recs[0].index, 1);
    EXPECT_EQ(recs[1].index, 2);
    EXPECT_EQ(recs[2].index, 0);
    Tbase_shapeEx().build_sort_keys(recs);
    EXPECT_EQ(recs.size(), 3u);  // an empty list leaves the output alone
}

TEST(FindMovedCopies, SingleShapePatternFindsEachCopyOnce) {
    Tbase_shapeEx target;
    add_circles(target, {{10, 0}, {0, 7}, {3, 3}}, 0.1);
    target.add_circle({20, 0}, 0.2);  // another size
    target.add_rect({0, 0}, {0.1, 0.1});
    Tbase_shapeEx pattern;
    pattern.add_circle({1, 1}, 0.1);
    pts out;
    target.find_moved_copies(pattern, out);
    // Each offset is pattern minus copy: (1, 1) - (10, 0) = (-9, 1), then (1, -6) and (-2, -2), in
    // the order the circles were added.
    expect_offsets(out, {{-9, 1}, {1, -6}, {-2, -2}});
}

// The pairs 10-11 and 11-12 both fit the pattern but share the circle at 11. The first pair uses
// it up, so only (0, 0) - (10, 0) is reported.
TEST(FindMovedCopies, SharedShapeServesOneCopy) {
    Tbase_shapeEx target;
    add_circles(target, {{10, 0}, {11, 0}, {12, 0}}, 0.1);
    Tbase_shapeEx pattern;
    add_circles(pattern, {{0, 0}, {1, 0}}, 0.1);
    pts out;
    target.find_moved_copies(pattern, out);
    expect_offsets(out, {{-10, 0}});
}

TEST(FindMovedCopies, NothingReported) {
    Tbase_shapeEx target;
    add_circles(target, {{10, 0}, {11, 0}, {12, 0}}, 0.1);

    // The circle alone would match three times; the added point has no counterpart in the target,
    // so the whole pattern fails.
    Tbase_shapeEx with_point;
    with_point.add_circle({0, 0}, 0.1);
    shape_value point;
    point.set_point({0.5, 0});
    with_point.add_shape(std::move(point));

    Tbase_shapeEx too_big;
    add_circles(too_big, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1);

    Tbase_shapeEx other_type;
    // A 10 by 10.01 rectangle's key lies within 1 of the circles' keys.
    other_type.add_rect({0, 0}, {10, 10.01});

    for (const Tbase_shapeEx* pattern : {&with_point, &too_big, &other_type}) {
        pts out;
        target.find_moved_copies(*pattern, out);
        EXPECT_TRUE(out.empty());
    }
    pts out;
    // An empty list on either side, searched or searched for, must add nothing to the output.
    Tbase_shapeEx().find_moved_copies(target, out);
    target.find_moved_copies(Tbase_shapeEx(), out);
    EXPECT_TRUE(out.empty());
}

TEST(FindMovedCopies, OffsetsAgreeWithinAMicroinch) {
    for (double shift : {5e-7, 1e-6}) {
        SCOPED_TRACE(shift);
        Tbase_shapeEx target;
        // The first circle gives offset -10 in x and the second 1 - (11 + shift) = -10 - shift, so
        // shift is exactly the disagreement between the two. The limit is exclusive: 1e-6 itself
        // is too much.
        add_circles(target, {{10, 0}, {11 + shift, shift}}, 0.1);
        Tbase_shapeEx pattern;
        add_circles(pattern, {{0, 0}, {1, 0}}, 0.1);
        pts out;
        target.find_moved_copies(pattern, out);
        EXPECT_EQ(out.size(), shift < 1e-6 ? 1u : 0u);
    }
}

// The recogniser's list is process-wide: each test sets it up and empties it.
class GroupRepeated : public ::testing::Test {
protected:
    // Entries hold addresses of glyphs local to a test body. Those are already destroyed here, so
    // the list is emptied without reading through them. This also runs when an ASSERT leaves the
    // body early.
    void TearDown() override { glyph_match_list().clear(); }
};

TEST_F(GroupRepeated, GlyphFoundTwiceIsTakenOutWithItsTags) {
    Tbase_shapeEx glyph;
    glyph.add_circle({0, 0}, 0.05);
    glyph.add_track(0.01, {0, 0}, {0, 0.2}, 0);
    // The entry stores only the glyph's address, so the glyph must stay alive until grouping is
    // done. The empty third member receives the translations.
    glyph_match_list().push_back({7, &glyph, {}});

    Tbase_shapeEx layer;
    // The tag is set before the shape is added, because a new shape takes the tag current at that
    // moment.
    const auto tagged = [&](int32_t tag, auto add) {
        layer.set_current_tag(tag);
        add();
    };
    tagged(1, [&] { layer.add_circle({5, 5}, 0.05); });
    tagged(2, [&] { layer.add_rect({9, 9}, {9.5, 9.5}); });
    tagged(3, [&] { layer.add_track(0.01, {5, 5}, {5, 5.2}, 0); });
    // This occurrence is added track first, the reverse of the glyph's own order, so a match
    // cannot depend on insertion order.
    tagged(4, [&] { layer.add_track(0.01, {1, 2}, {1, 2.2}, 0); });
    tagged(5, [&] { layer.add_circle({1, 2}, 0.05); });
    tagged(6, [&] { layer.add_circle({3, 3}, 0.05); });  // a lone circle: no whole glyph

    layer.group_repeated_shapes();
    const pts& found = glyph_match_list()[0].translations;
    ASSERT_EQ(found.size(), 2u);
    // Each translation moves the glyph onto one occurrence.
    const bool first_at_5 = found[0].x > 3;
    // Either order of the two occurrences is accepted; x > 3 tells (5, 5) from (1, 2).
    expect_offsets(found, first_at_5 ? pts{{5, 5}, {1, 2}} : pts{{1, 2}, {5, 5}});
    // Four of six shapes go. The rectangle and the lone circle stay in their old order, and their
    // tags 2 and 6 must move up with them.
    ASSERT_EQ(layer.size(), 2);
    EXPECT_EQ(layer.at(0).type(), SHAPE_RECT);
    EXPECT_EQ(layer.at(1).type(), SHAPE_CIRCLE);
    EXPECT_EQ(layer.tags(), (std::vector<int32_t>{2, 6}));
}

TEST_F(GroupRepeated, OffsetsAgreeWithinThreeTenThousandths) {
    for (double shift : {2.9e-4, 3e-4}) {
        SCOPED_TRACE(shift);
        Tbase_shapeEx glyph;
        add_circles(glyph, {{0, 0}, {1, 0}}, 0.05);
        // Replacing the whole list gives the second pass an entry without translations left from
        // the first.
        glyph_match_list().assign(1, {0, &glyph, {}});
        Tbase_shapeEx layer;
        // Offsets are 4 for the first circle and 4 + shift for the second, in both x and y. This
        // search tolerates far more than find_moved_copies, but its limit of 3e-4 is exclusive
        // too.
        add_circles(layer, {{4, 4}, {5 + shift, 4 + shift}}, 0.05);
        layer.group_repeated_shapes();
        const bool same = shift < 3e-4;
        EXPECT_EQ(glyph_match_list()[0].translations.size(), same ? 1u : 0u);
        EXPECT_EQ(layer.size(), same ? 0 : 2);  // a glyph only partly found stays
    }
}

// Many occurrences in shuffled order, partners of one column sharing their
// x offset, among lone circles: each occurrence is paired with its own
// partner.
TEST_F(GroupRepeated, ManyOccurrencesPairEachShapeWithItsOwnPartner) {
    Tbase_shapeEx glyph;
    glyph.add_circle({0, 0}, 0.05);
    glyph.add_track(0.01, {0, 0}, {0, 0.2}, 0);
    glyph_match_list().assign(1, {0, &glyph, {}});

    std::vector<geo_point> places;
    // Makes 20 columns of 10 places. Within a column x is identical, and i % 3 lifts whole columns
    // by 0, 1e-4 or 2e-4, so places in one row differ slightly in y, by less than the 3e-4
    // tolerance.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j) places.push_back({0.5 * i, 0.5 * j + (i % 3) * 1e-4});
    std::vector<std::pair<int, geo_point>> shapes;  // 0 circle, 1 track, 2 lone circle
    for (geo_point p : places) {
        shapes.push_back({0, p});
        shapes.push_back({1, p});
    }
    // These start at x = 20, clear of the last glyph column at 9.5, so none can stand in for a
    // glyph's circle.
    for (int k = 0; k < 50; ++k) shapes.push_back({2, {20.0 + 0.5 * k, 0.25}});
    std::mt19937 rng(11);
    std::shuffle(shapes.begin(), shapes.end(), rng);
    Tbase_shapeEx layer;
    // Kinds 0 and 2 both become the same size of circle, so the layer itself cannot tell a glyph's
    // circle from a lone one.
    for (const auto& [kind, p] : shapes) {
        if (kind == 1)
            layer.add_track(0.01, p, {p.x, p.y + 0.2}, 0);
        else
            layer.add_circle(p, 0.05);
    }
    layer.group_repeated_shapes();
    pts found = glyph_match_list()[0].translations;
    ASSERT_EQ(found.size(), places.size());
    // Both sides are sorted because the order of translations is not part of what is checked.
    // Places in one column have exactly equal x, so y decides there.
    const auto by_xy = [](geo_point a, geo_point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(found.begin(), found.end(), by_xy);
    std::sort(places.begin(), places.end(), by_xy);
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_NEAR(found[i].x, places[i].x, 1e-9);
        EXPECT_NEAR(found[i].y, places[i].y, 1e-9);
    }
    // Of 2 * 200 + 50 = 450 shapes, the 400 belonging to glyphs are gone.
    EXPECT_EQ(layer.size(), 50);
}

// Grouping does nothing when the glyphs hold one shape in total, even though both circles would
// match it, or when the layer holds a single shape.
TEST_F(GroupRepeated, TooFewShapesChangeNothing) {
    Tbase_shapeEx glyph;
    glyph.add_circle({0, 0}, 0.05);
    glyph_match_list().assign(1, {0, &glyph, {}});
    Tbase_shapeEx layer;
    add_circles(layer, {{4, 4}, {6, 6}}, 0.05);
    layer.group_repeated_shapes();  // one glyph shape in all
    EXPECT_EQ(layer.size(), 2);

    Tbase_shapeEx two;
    add_circles(two, {{0, 0}, {1, 0}}, 0.05);
    glyph_match_list().assign(1, {0, &two, {}});
    Tbase_shapeEx lone;
    add_circles(lone, {{4, 4}}, 0.05);
    lone.group_repeated_shapes();
    EXPECT_EQ(lone.size(), 1);
    EXPECT_TRUE(glyph_match_list()[0].translations.empty());
}

}  // namespace
