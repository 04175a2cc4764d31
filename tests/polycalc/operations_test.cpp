/*
 * Tests the operations that make new shapes from old ones: offset, subtraction, splitting,
 * polarity, overlap and the measuring report. A test builds shapes with signed tags, where a
 * negative tag means clear, hands the operation plain pointers while its own vector keeps
 * ownership, and checks the type, tag, order and area of what comes back. Expected areas come from
 * geometry worked out by hand, from a raster painting, or from a slower road to the same result.
 * The corner join is a setting shared by the whole library, so the test that changes it saves it
 * first and puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/library_state.h"
#include "list/arc_rebuild.h"
#include "operations/offsets.h"
#include "operations/overlap.h"
#include "operations/polarity.h"
#include "raster_reference.h"
#include "operations/subtract.h"
#include "operations/measure_report.h"
#include "arc_paths.h"
#include "test_shapes.h"
#include "test_support.h"
#include "union/union.h"

namespace polycalc {
namespace {

using test::pointers;

constexpr double pi = 3.141592653589793;

// Takes the shape over and hands it back, so that building and tagging fit into one expression.
shape_ptr tagged(shape_ptr s, int32_t tag) {
    s->tag = tag;
    return s;
}

// Sums the areas one by one, counting clear shapes as negative. Parts where shapes overlap count
// more than once, so this suits results whose pieces lie apart; union_area is for the others.
double area_of(const std::vector<shape_ptr>& shapes) {
    double a = 0;
    for (const auto& s : shapes) a += (s->tag < 0 ? -1 : 1) * calc_shape_area(*s);
    return a;
}

// Area covered by the shapes together (they may overlap).
double union_area(const std::vector<shape_ptr>& shapes) {
    // Merging first makes overlapping parts count once; the signed sum then takes holes off the
    // outlines around them.
    calc_list u;
    EXPECT_TRUE(side_polygons(pointers(shapes), u));
    return test::signed_area(u);
}

// The offset is the change of the full size, not of one side: 0.2 takes a line width from 0.05 to
// 0.25 and moves each side of the rectangle by 0.1. The clear rectangle grows outwards like a dark
// one and keeps its negative tag, while attr1 comes from the destination list.
TEST(offsets, simple_shapes_change_size_and_keep_tags) {
    std::vector<shape_ptr> in;
    in.push_back(tagged(make_round({1, 2}, 0.1), 4));
    in.push_back(tagged(make_rect(0, 0, 1, 2), -6));
    in.push_back(tagged(make_line({0, 0}, {1, 0}, 0.05), 8));
    in.push_back(tagged(make_arc({0.01, 0, 0, 1, 0, 90}), 9));
    in.push_back(tagged(make_arc_polyline(std::vector<arc_vertex>{{0.1, 0, 0, 0, 0, 0}, {0.1, 1, 0, 0, 0, 0}}), 3));
    calc_list dest;
    dest.attr1 = 2;
    ASSERT_TRUE(offset_shapes(pointers(in), dest, 0.2, nullptr));
    ASSERT_EQ(dest.shapes.size(), 4u) << "an arc polyline gives nothing";
    EXPECT_EQ(dest.shapes[0]->round.diameter, 0.1 + 0.2);
    EXPECT_EQ(dest.shapes[0]->round.centre.y, 2);
    EXPECT_EQ(dest.shapes[0]->tag, 4);
    EXPECT_EQ(dest.shapes[0]->attr1, 2u);
    const rect_payload r = dest.shapes[1]->rect;
    EXPECT_NEAR(r.x1, -0.1, 1e-12);
    EXPECT_NEAR(r.x2, 1.1, 1e-12);
    EXPECT_NEAR(r.y1, -0.1, 1e-12);
    EXPECT_NEAR(r.y2, 2.1, 1e-12);
    EXPECT_EQ(dest.shapes[1]->tag, -6);
    EXPECT_NEAR(dest.shapes[2]->line.width, 0.25, 1e-12);
    EXPECT_NEAR(dest.shapes[3]->arc.width, 0.21, 1e-12);
}

// With -0.15 a size of 0.1 would become -0.05, so the first four shapes vanish, the rectangle
// because of its height alone. The call still succeeds, and the round of 0.3 remains with 0.15.
TEST(offsets, shrinking_past_zero_drops_the_shape) {
    std::vector<shape_ptr> in;
    in.push_back(make_round({0, 0}, 0.1));
    in.push_back(make_rect(0, 0, 1, 0.1));
    in.push_back(make_line({0, 0}, {1, 0}, 0.1));
    in.push_back(make_arc({0.1, 0, 0, 1, 0, 90}));
    in.push_back(make_round({0, 0}, 0.3));
    calc_list dest;
    ASSERT_TRUE(offset_shapes(pointers(in), dest, -0.15, nullptr));
    ASSERT_EQ(dest.shapes.size(), 1u);
    EXPECT_NEAR(dest.shapes[0]->round.diameter, 0.15, 1e-12);
}

TEST(offsets, polygons_are_numbered_per_source_and_progress_is_reported) {
    std::vector<shape_ptr> in;
    in.push_back(tagged(make_polygon(test::square(0, 0, 1)), 7));
    in.push_back(tagged(make_polygon(test::square(3, 0, 1)), 7));
    in.push_back(make_round({0, 0}, 1));
    in.push_back(make_round({0, 0}, 1));
    // Static because the callback is a lambda without captures and can reach the vector no other
    // way. It outlives the test body, hence the clear before use.
    static std::vector<uint32_t> seen;
    seen.clear();
    calc_list dest;
    ASSERT_TRUE(offset_shapes(pointers(in), dest, 0.1, [](uint32_t p, uint32_t, uint32_t) {
        seen.push_back(p);
        return 0;
    }));
    // The reported number is the share of the four sources done before the current one, in
    // percent, so 100 is not reported.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 25, 50, 75}));
    ASSERT_EQ(dest.shapes.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(dest.shapes[i]->type, CALC_POLYGON);
        EXPECT_EQ(dest.shapes[i]->tag, 1) << "numbered from 1 for every source polygon";
    }
    // Edges move out by 0.05: between a rounded and a mitred 1.1 square.
    const double grown = calc_shape_area(*dest.shapes[0]);
    // Rounded corners give the smallest result, 1 + 0.2 + pi * 0.0025 = 1.2079, and mitred ones
    // the largest, 1.21, so the check holds for either join.
    EXPECT_GE(grown, 1 + 4 * 0.05 + pi * 0.05 * 0.05 - 1e-6);
    EXPECT_LE(grown, 1.1 * 1.1 + 1e-6);
}

TEST(offsets, arc_polygon_closing_on_itself_gives_outer_and_hole_with_its_tag) {
    // A thick C around the origin; growing it closes the mouth and leaves
    // a hole in the middle.
    const std::vector<arc_vertex> c_shape{{0, 0, 0, 1.0, 20, 340}, {0, 0, 0, 0.6, 340, 20}};
    // Half of the offset goes to each edge. The mouth's inner corners lie 0.3 * sin 20 = 0.103
    // from the x axis, so moving 0.15 closes it, while the hole keeps a radius of 0.3 - 0.15 =
    // 0.15. The two small offsets leave the mouth open, so the hole is checked for 0.3 alone.
    for (const double d : {0.3, 0.003, 0.00003}) {
        SCOPED_TRACE(d);
        std::vector<shape_ptr> in;
        in.push_back(tagged(make_arc_polygon(c_shape), -3));
        calc_list dest;
        ASSERT_TRUE(offset_shapes(pointers(in), dest, d, nullptr));
        ASSERT_FALSE(dest.shapes.empty());
        // The outer outline takes the source's tag without its sign and a hole takes the negative,
        // so the sign here tells outline from hole and no longer dark from clear.
        EXPECT_EQ(dest.shapes[0]->tag, 3);
        if (d == 0.3) {
            ASSERT_EQ(dest.shapes.size(), 2u);
            EXPECT_EQ(dest.shapes[1]->tag, -3);
        }
        // Magnified small offsets come back in the source's frame.
        const calc_box b = calc_shape_box(*dest.shapes[0]);
        // The outer arc reaches 0.5 from the origin and moves by half the offset, to 0.65 for 0.3.
        // A small offset left in its magnified frame would miss this by far.
        EXPECT_NEAR(b.ymax, 0.5 + d / 2, 1e-5);
        EXPECT_NEAR(b.ymin, -0.5 - d / 2, 1e-5);
        EXPECT_EQ(dest.shapes[0]->attr1, 0u);
    }
}

// Round pads and rounded rectangles keep their arcs through an offset,
// whatever corner join the user chose: the clipper's joins put several
// points at each flattened arc vertex, which must not stop the arcs being
// found again.
TEST(offsets, arc_polygons_keep_true_arcs_for_every_join) {
    struct row {
        const char* name;
        std::vector<arc_vertex> path;
        double d;
        double exact;  // area of the offset outline
    };
    const double r = 0.2;
    // Width and height change by the full offset and the corner radius by half of it: growing by
    // 0.1 gives 2.5 x 1.5 with corners of 0.25.
    const auto rounded = [&](double grow) { return dova::test::rounded_rect_area(2.4 + grow, 1.4 + grow, r + grow / 2); };
    const row rows[] = {
        {"circle grown", dova::test::circle_path({0.3, -0.2}, 1.0), 0.1, pi * 0.55 * 0.55},
        {"circle shrunk", dova::test::circle_path({0.3, -0.2}, 1.0), -0.1, pi * 0.45 * 0.45},
        {"rounded rectangle grown", dova::test::rounded_rect_path({0, 0}, 2.4, 1.4, r), 0.1, rounded(0.1)},
        {"rounded rectangle shrunk", dova::test::rounded_rect_path({0, 0}, 2.4, 1.4, r), -0.1, rounded(-0.1)},
        {"small growth, magnified", dova::test::circle_path({0, 0}, 1.0), 0.003, pi * 0.5015 * 0.5015},
    };
    const int32_t saved = settings().offset_join_type.load();
    for (const int32_t join : {0, 1, 2}) {
        settings().offset_join_type = join;
        for (const row& c : rows) {
            SCOPED_TRACE(std::string(c.name) + ", join " + std::to_string(join));
            std::vector<shape_ptr> in;
            in.push_back(tagged(make_arc_polygon(c.path), 4));
            calc_list dest;
            ASSERT_TRUE(offset_shapes(pointers(in), dest, c.d, nullptr));
            ASSERT_EQ(dest.shapes.size(), 1u);
            // Must stop here for another type, since the arcs below are read from vertices, which
            // a flattened polygon would not describe.
            ASSERT_EQ(dest.shapes[0]->type, CALC_ARC_POLYGON);
            const std::vector<arc_vertex>& out = dest.shapes[0]->vertices;
            EXPECT_EQ(dova::test::arc_count(out), dova::test::arc_count(c.path));
            EXPECT_NEAR(dova::test::exact_path_area(out), c.exact, 1e-6);
            // Arc polygons keep the source's number, whereas pieces of plain polygons are numbered
            // from 1.
            EXPECT_EQ(dest.shapes[0]->tag, 4);
        }
    }
    settings().offset_join_type = saved;
}

TEST(subtract, pieces_carry_the_first_tag_and_arcs_of_the_second) {
    const auto square = make_polygon(test::square(0, 0, 1));
    // Both signs give tag 5: pieces carry the first shape's number without its sign.
    for (const int32_t tag : {5, -5}) {
        auto a = tagged(make_polygon(test::square(0, 0, 1)), tag);
        std::vector<shape_ptr> out;
        ASSERT_TRUE(subtract_shape(*a, *make_polygon(test::square(0.8, 0.2, 0.5)), out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->type, CALC_POLYGON);
        EXPECT_EQ(out[0]->tag, 5);
        // The second square starts at x 0.8 and is 0.5 high, so it takes a strip of 0.2 by 0.5 off
        // the right side.
        EXPECT_NEAR(calc_shape_area(*out[0]), 1 - 0.2 * 0.5, 1e-9);
    }
    std::vector<shape_ptr> out;
    // The centre lies on the square's right edge, so half of the disc, pi * 0.04 / 2 = 0.063, is
    // cut away.
    const auto bite = make_round({1, 0.5}, 0.4);
    ASSERT_TRUE(subtract_shape(*tagged(make_polygon(test::square(0, 0, 1)), 2), *bite, out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0]->type, CALC_ARC_POLYGON);
    int arcs = 0;
    for (const auto& v : out[0]->vertices) {
        // Straight vertices are passed over; the one arc left must have the centre and diameter of
        // the round, not values fitted loosely to flattened points.
        if (!is_rebuilt_arc(v)) continue;
        ++arcs;
        EXPECT_NEAR(v.x, 1, 1e-9);
        EXPECT_NEAR(v.diameter, 0.4, 1e-9);
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_NEAR(calc_shape_area(*out[0]), 1 - pi * 0.04 / 2, 1e-4);

    out.clear();
    const auto no_outline = make_arc_polyline(std::vector<arc_vertex>{{0.1, 0, 0, 0, 0, 0}, {0.1, 1, 0, 0, 0, 0}});
    // A second shape without an outline gives success and no pieces, not a copy of the first
    // shape. An empty result therefore does not prove that the first shape was covered.
    ASSERT_TRUE(subtract_shape(*square, *no_outline, out));
    EXPECT_TRUE(out.empty());
}

// The round lies wholly inside the square, so plain subtraction would leave a ring. The split runs
// level through the middle of the hole, at y 0.5, and gives an upper and a lower piece instead.
TEST(subtract, split_leaves_pieces_without_holes) {
    const auto a = tagged(make_polygon(test::square(0, 0, 1)), -4);
    const auto b = make_round({0.5, 0.5}, 0.4);
    const double ring = 1 - pi * 0.04;
    const struct {
        double gap, area;
    } rows[] = {{0, ring}, {0.01, ring - 0.01 * 0.6}};
    // The gap takes a strip of its own height out along the split. Of the square's width of 1 the
    // hole already takes 0.4, so a gap of 0.01 costs 0.01 * 0.6 = 0.006.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gap);
        std::vector<shape_ptr> out;
        ASSERT_TRUE(split_shape_at(*a, *b, out, row.gap));
        ASSERT_EQ(out.size(), 2u);
        for (const auto& p : out) EXPECT_EQ(p->tag, 4);
        EXPECT_NEAR(area_of(out), row.area, 2e-4);
        if (row.gap == 0) {
            EXPECT_GE(calc_shape_box(*out[0]).ymin, 0.5 - 1e-6) << "upper piece first";
            EXPECT_LE(calc_shape_box(*out[1]).ymax, 0.5 + 1e-6);
        }
    }
}

TEST(polarity, layered_cases) {
    // The input is passed by reference and keeps owning its shapes, so one case can reorder it and
    // run again.
    auto run = [](std::vector<shape_ptr>& in) {
        std::vector<shape_ptr> out;
        EXPECT_TRUE(resolve_list_polarity(pointers(in), out, nullptr, 0));
        return out;
    };
    {
        SCOPED_TRACE("a clear round covering the dark one erases it");
        std::vector<shape_ptr> in;
        in.push_back(tagged(make_round({0, 0}, 0.5), 1));
        // The dark round reaches at most 0.25 + 0.01 = 0.26 from the clear one's centre, well
        // within its radius of 0.5, so nothing is left.
        in.push_back(tagged(make_round({0.01, 0}, 1.0), -2));
        EXPECT_TRUE(run(in).empty());
    }
    {
        SCOPED_TRACE("a clear shape cuts only what comes before it");
        std::vector<shape_ptr> in;
        in.push_back(tagged(make_rect(0.5, 0, 1.5, 1), -1));
        in.push_back(tagged(make_rect(0, 0, 1, 1), 2));
        auto out = run(in);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(calc_shape_area(*out[0]), 1, 1e-9);
        // The same two shapes in the other order: the clear one now comes later and takes the
        // right half of the square, from x 0.5 to 1.
        std::swap(in[0], in[1]);
        out = run(in);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(calc_shape_area(*out[0]), 0.5, 1e-6);
        EXPECT_EQ(out[0]->tag, 2);
    }
    {
        SCOPED_TRACE("results come in reverse order; thin strokes are never cut and come last");
        std::vector<shape_ptr> in;
        in.push_back(tagged(make_line({-1, 0.5}, {3, 0.5}, 0), 1));
        in.push_back(tagged(make_rect(0, 0, 1, 1), 2));
        in.push_back(tagged(make_rect(2, 0, 3, 1), 3));
        in.push_back(tagged(make_line({-1, 0.2}, {3, 0.2}, 0), -4));
        // This band crosses both squares and leaves each with two pieces of 1 by 0.4, four in all
        // with an area of 1.6. It also covers the zero-width dark line at y 0.5, which still comes
        // through whole.
        in.push_back(tagged(make_rect(-0.5, 0.4, 3.5, 0.6), -5));
        const auto out = run(in);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[0]->tag, 3);
        EXPECT_EQ(out[1]->tag, 3);
        EXPECT_EQ(out[2]->tag, 2);
        EXPECT_EQ(out[3]->tag, 2);
        EXPECT_EQ(out[4]->type, CALC_LINE);
        EXPECT_EQ(out[4]->tag, 1);
        EXPECT_NEAR(area_of(out), 2 * 0.8, 1e-6) << "the thin clear line cuts nothing";
    }
    {
        SCOPED_TRACE("a clear round inside a dark rectangle gives hole-free pieces");
        std::vector<shape_ptr> in;
        in.push_back(tagged(make_rect(0, 0, 2, 1), 1));
        in.push_back(tagged(make_round({1, 0.5}, 0.5), -2));
        const auto out = run(in);
        // The clear round would leave a hole, so the rectangle is split as in the subtraction
        // test, into two pieces with an area of 2 - pi * 0.0625 = 1.804 together.
        ASSERT_EQ(out.size(), 2u);
        for (const auto& s : out) EXPECT_GT(s->tag, 0);
        EXPECT_NEAR(area_of(out), 2 - pi * 0.0625, 2e-4);
    }
}

TEST(polarity_property, area_matches_a_layered_raster_painting) {
    for (const unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        auto shapes = test::random_shapes(120, seed);
        // Every fourth shape becomes clear, starting with the fourth, so clear ones are spread
        // through the list and dark ones follow them too.
        for (size_t i = 3; i < shapes.size(); i += 4) shapes[i]->tag = -shapes[i]->tag;
        calc_box box;
        for (const auto& s : shapes) box.add(calc_shape_box(*s));
        test::raster_reference ref(box, 2000);
        // Painting in list order gives the rule under test directly: a clear shape wipes what is
        // already there, and a later dark one covers it again.
        for (const auto& s : shapes) ref.paint(*s, s->tag >= 0);
        std::vector<shape_ptr> resolved;
        ASSERT_TRUE(resolve_list_polarity(pointers(shapes), resolved, nullptr, 0));
        for (const auto& s : resolved) EXPECT_GE(s->tag, 0);
        // Pieces of different dark shapes may overlap, and the raster counts such a spot once, so
        // the area of the union is compared. The raster is itself approximate, hence the margin of
        // half a percent.
        EXPECT_NEAR(union_area(resolved), ref.area(), 0.005 * ref.area());
    }
}

// Every dark shape against every clear shape after it: what the resolution
// must give, however it finds the clear shapes near a dark one.
std::vector<shape_ptr> resolve_by_all_pairs(const std::vector<shape_ptr>& in) {
    std::vector<shape_ptr> out;
    std::vector<calc_shape*> clears;
    // Walks from the last shape to the first, so clears holds exactly the clear shapes that come
    // after the current dark one. The results come out in the same reverse order as from
    // resolve_list_polarity. The test and decrement in one step suit the unsigned index and cope
    // with an empty list.
    for (size_t k = in.size(); k-- > 0;) {
        if (in[k]->tag < 0)
            clears.push_back(in[k].get());
        else if (clears.empty())
            out.push_back(calc_shape_copy(*in[k]));
        else
            EXPECT_TRUE(cut_dark_by_clears(*in[k], clears, out, 0));
    }
    return out;
}

// Equal to the last bit, arcs included (calc_shapes_equal knows no arcs).
bool same_shape(const calc_shape& a, const calc_shape& b) {
    // Compares bytes and not values because the test below uses NaN coordinates, which are unequal
    // to themselves under ==.
    const auto same_vertex = [](const arc_vertex& p, const arc_vertex& q) {
        return std::memcmp(&p, &q, sizeof p) == 0;
    };
    const auto same_point = [](geo_point p, geo_point q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    // The std::equal calls take both ends of both ranges, so a difference in length counts as a
    // difference too.
    return a.type == b.type && a.tag == b.tag && same_vertex(a.arc, b.arc) &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(), same_point) &&
           std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(), same_vertex);
}

TEST(polarity_property, clear_shapes_found_by_box_cut_as_all_pairs_do) {
    for (const unsigned seed : {6u, 7u}) {
        SCOPED_TRACE(seed);
        auto shapes = test::random_shapes(400, seed);
        for (size_t i = 2; i < shapes.size(); i += 5) shapes[i]->tag = -shapes[i]->tag;
        // A clear shape with no box to place it by, one over the whole field,
        // and a dark one without a box: each meets every query.
        shapes.insert(shapes.begin() + 50, tagged(make_round({std::nan(""), 1}, 0.1), -900));
        shapes.insert(shapes.begin() + 300, tagged(make_rect(0.1, 0.1, 1.9, 0.6), -901));
        // Put in last and at the front, so that all the clear shapes come after it; the two
        // special clear ones move to positions 51 and 301.
        shapes.insert(shapes.begin(), tagged(make_round({1, std::nan("")}, 0.1), 902));
        std::vector<shape_ptr> got;
        ASSERT_TRUE(resolve_list_polarity(pointers(shapes), got, nullptr, 0));
        const auto want = resolve_by_all_pairs(shapes);
        // The results are compared position by position, so the order of the pieces has to agree
        // as well as their shape. Stopping on unequal sizes keeps the indexing below within both
        // vectors.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(same_shape(*got[i], *want[i]));
        }
    }
}

TEST(overlap, common_parts_of_two_lists) {
    auto run = [](std::vector<shape_ptr>& a, std::vector<shape_ptr>& b) {
        std::vector<shape_ptr> out;
        EXPECT_TRUE(overlap_lists(pointers(a), pointers(b), out, nullptr));
        return out;
    };
    std::vector<shape_ptr> a, b;
    a.push_back(tagged(make_round({0.5, 0.5}, 0.2), 3));
    b.push_back(tagged(make_rect(0, 0, 1, 1), 8));
    auto out = run(a, b);
    ASSERT_EQ(out.size(), 1u);
    // The round lies wholly inside the rectangle and comes back as a round, not as an outline,
    // with the tag from the first list.
    EXPECT_EQ(out[0]->type, CALC_ROUND);
    EXPECT_EQ(out[0]->tag, 3);

    a[0] = tagged(make_rect(0, 0, 1, 1), 6);
    b[0] = tagged(make_rect(0.9, 0, 2, 1), 9);
    out = run(a, b);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->tag, 6);
    // The rectangles share x from 0.9 to 1 over a height of 1.
    EXPECT_NEAR(calc_shape_area(*out[0]), 0.1, 1e-9);

    // Boxes touch, outlines do not.
    a[0] = make_round({0, 0}, 1);
    b[0] = make_round({0.9, 0.9}, 0.5);
    EXPECT_TRUE(run(a, b).empty());

    // A clear shape of the first list cuts its dark shape before the overlap.
    a.clear();
    a.push_back(tagged(make_rect(0, 0, 1, 1), 1));
    a.push_back(tagged(make_rect(0, 0, 0.5, 1), -2));
    b[0] = tagged(make_rect(0, 0, 2, 2), 4);
    out = run(a, b);
    // The clear rectangle removes x from 0 to 0.5, and the second list covers all that remains.
    EXPECT_NEAR(area_of(out), 0.5, 1e-6);

    std::vector<shape_ptr> none;
    // An empty list on either side is a success with no common parts, not a refusal.
    EXPECT_TRUE(run(none, b).empty());
    EXPECT_TRUE(run(a, none).empty());
}

TEST(overlap, pairwise_and_raster_roads_find_the_same_common_area) {
    auto a = test::random_shapes(200, 7), b = test::random_shapes(200, 8);
    std::vector<shape_ptr> pairwise, raster;
    ASSERT_TRUE(overlap_lists(pointers(a), pointers(b), pairwise, nullptr, overlap_road::pairwise));
    ASSERT_TRUE(overlap_lists(pointers(a), pointers(b), raster, nullptr, overlap_road::automatic));
    // Without this, two empty results would agree and the comparison would prove nothing.
    ASSERT_FALSE(pairwise.empty());
    EXPECT_EQ(pairwise.size(), raster.size());
    // The margin is relative to the area, so it stays meaningful whatever the random shapes add up
    // to.
    EXPECT_NEAR(area_of(raster), area_of(pairwise), 1e-9 * area_of(pairwise));
}

}  // namespace
}  // namespace polycalc

namespace polycalc {
namespace {

// Checks the report as exact text. A line holds the number of the shape, its centre in
// millimetres, its area, the area shared with the third list, and the part of a thin ring around
// it that the second list covers, scaled by 500 / 25.4.
TEST(measure_report, one_line_per_shape_with_areas_in_square_millimetres) {
    calc_list first, second, third;
    first.shapes.push_back(make_rect(0, 0, 1, 1));
    first.shapes.push_back(tagged(make_round({5, 5}, 0.1), -7));
    first.shapes.push_back(make_round({9, 9}, 0.1));
    second.shapes.push_back(make_rect(-1, -1, 2, 2));          // covers the ring of the square
    third.shapes.push_back(make_rect(0.5, 0, 1.5, 1));         // half the square in common
    const auto folder = dova::test::make_test_folder();
    const auto path = folder.path() / "report.txt";
    // For the square, 0.5 inch gives 12.700, 1 square inch gives 645.160, and half of it 322.580.
    // The ring is 0.004004 * 645.16 = 2.5832, times 19.685 = 50.851. The rounds lie away from both
    // other lists, so their last two columns are zero.
    ASSERT_TRUE(write_measure_report(first, second, third, nullptr, path));
    const auto text = dova::platform::read_file(path);
    ASSERT_TRUE(text.has_value());
    // Ring: (1.002^2 - 1) in^2 in mm^2, times 500 / 25.4.
    EXPECT_EQ(*text,
              "1,12.700,12.700,645.160,322.580,50.851\r\n"
              "2,127.000,127.000,5.067,0.000,0.000\r\n"
              "3,228.600,228.600,5.067,0.000,0.000\r\n");
    // The report writes to its input: the clear round's -7 becomes its index 1, so the number and
    // the sign are gone afterwards.
    EXPECT_EQ(first.shapes[1]->tag, 1) << "the first list's shapes are retagged by index";
}

}  // namespace
}  // namespace polycalc
