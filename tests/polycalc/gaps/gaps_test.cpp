// Gap queries against brute force on every road (pairwise, two lists,
// raster, two-object sweep), the identifier modes, contact, and the
// one-to-one comparison of pad lists.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "list/calc_list.h"
#include "fs/fs.h"
#include "gaps/gaps.h"
#include "list/primitives.h"
#include "separation/random_shapes.h"

namespace polycalc {
namespace {

using pair_key = std::pair<uint32_t, uint32_t>;

// Returns borrowed pointers: the list keeps ownership and must outlive the result. There is no
// bounds check, so from + count must not exceed the list's size.
std::vector<calc_shape*> slice(calc_list& list, size_t from, size_t count) {
    std::vector<calc_shape*> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(list.shapes[i].get());
    return out;
}

// Smallest distance per identifier pair, every pair measured.
std::map<pair_key, double> brute_force(shape_set a, shape_set b, shape_set c, double g) {
    std::map<pair_key, double> best;
    auto test = [&](const calc_shape& x, const calc_shape& y) {
        if (x.tag == y.tag) return;
        const calc_box bx = calc_shape_box(x), by = calc_shape_box(y);
        // Boxes more than g apart on either axis put the shapes more than g apart, so this skip
        // loses no pair.
        if (by.xmin - bx.xmax > g || by.ymin - bx.ymax > g || bx.xmin - by.xmax > g || bx.ymin - by.ymax > g) return;
        geo_point p1{}, p2{};
        const double d = shape_distance(x, y, p1, p2);
        if (d > g) return;
        // The key keeps the argument order: (3, 4) and (4, 3) are different pairs.
        const pair_key k{static_cast<uint32_t>(x.tag), static_cast<uint32_t>(y.tag)};
        auto [it, fresh] = best.emplace(k, d);
        // Contact is a negative distance, so it wins over a measured gap of the same pair.
        if (!fresh) it->second = std::min(it->second, d);
    };
    // The lists are measured a against b, a against c, and c within itself. Pairs of b with c, or
    // inside a or b, are left out, and the search must agree.
    for (auto* x : a)
        for (auto* y : b) test(*x, *y);
    for (auto* x : a)
        for (auto* y : c) test(*x, *y);
    for (size_t i = 0; i < c.size(); ++i)
        for (size_t j = i + 1; j < c.size(); ++j) test(*c[i], *c[j]);
    return best;
}

void expect_same(const std::vector<gap_record>& got, const std::map<pair_key, double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const gap_record& r : got) {
        const auto it = want.find({r.id1, r.id2});
        ASSERT_NE(it, want.end()) << r.id1 << "," << r.id2;
        EXPECT_NEAR(r.distance, it->second, 1e-12) << r.id1 << "," << r.id2;
        // Contact carries a marker instead of a length, so the spacing of its end points can't be
        // checked against it.
        if (r.distance >= 0) {
            EXPECT_NEAR(std::hypot(r.p2.x - r.p1.x, r.p2.y - r.p1.y), r.distance, 1e-9);
        }
    }
}

struct road_case {
    size_t a, b, c;
    const char* road;
};

class gap_roads : public ::testing::TestWithParam<road_case> {};

TEST_P(gap_roads, smallest_distance_per_pair_as_brute_force) {
    const road_case rc = GetParam();
    calc_list list = test::random_shapes(rc.a + rc.b + rc.c, 1234 + static_cast<uint32_t>(rc.a));
    // Consecutive, disjoint runs: sizes 500, 400 and 300 take shapes 0-499, 500-899 and 900-1199.
    const auto a = slice(list, 0, rc.a), b = slice(list, rc.a, rc.b), c = slice(list, rc.a + rc.b, rc.c);
    const double g = 0.02;
    std::vector<gap_record> records;
    ASSERT_TRUE(gap_search(a, b, c, g, gap_ids::tags, nullptr, records));
    const auto want = brute_force(a, b, c, g);
    // Guards against a pass where both sides find next to nothing.
    EXPECT_GT(want.size(), 50u);
    expect_same(records, want);
}

INSTANTIATE_TEST_SUITE_P(sizes, gap_roads,
                         ::testing::Values(road_case{200, 200, 100, "pairwise"}, road_case{600, 500, 0, "two_lists"},
                                           road_case{700, 600, 0, "raster_two_lists"},
                                           road_case{500, 400, 300, "raster_three_lists"}),
                         [](const auto& info) { return std::string(info.param.road); });

TEST(gap_sweep, two_objects_give_their_smallest_distance) {
    calc_list one, two;
    calc_list_append_tagged(one, make_round({0, 0}, 1), 4);
    calc_list_append_tagged(two, make_round({1.1, 0}, 1), 9);
    std::vector<gap_record> records;
    ASSERT_TRUE(gap_search(shapes_of(one), shapes_of(two), {}, 1.0, gap_ids::tags, nullptr, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id1, 4u);
    EXPECT_EQ(records[0].id2, 9u);
    EXPECT_NEAR(records[0].distance, 0.1, 1e-12);

    // Random objects of many shapes each: the pruned sweep against all pairs.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        calc_list l = test::random_shapes(120, seed);
        for (size_t i = 0; i < l.shapes.size(); ++i) {
            // Two tags over 120 shapes make a single identifier pair, so at most one record can
            // come back.
            l.shapes[i]->tag = i < 60 ? 1 : 2;
            // The second half moves by 0.05 in x at seed 1 and by 1.0 at seed 20, which varies the
            // separation; scale 1.0 keeps the sizes.
            if (i >= 60) calc_shape_shift_scale(*l.shapes[i], {0.05 * seed, 0.02}, 1.0);
        }
        const auto a = slice(l, 0, 60), b = slice(l, 60, 60);
        // The vector still holds the previous result; the search must replace it, or the count
        // check would fail.
        ASSERT_TRUE(gap_search(a, b, {}, 1.0, gap_ids::tags, nullptr, records));
        expect_same(records, brute_force(a, b, {}, 1.0));
    }
}

TEST(gap_queries, contact_modes_and_no_file) {
    const std::filesystem::path before = std::filesystem::current_path();
    dova::platform::temp_folder empty;
    ASSERT_FALSE(empty.path().empty());
    // The working directory is process-wide. From an empty folder, a file written under a relative
    // name shows up in the check at the end.
    std::filesystem::current_path(empty.path());

    calc_list l;
    // An insert stamps the list's current tag and attr2 on the new shape, so changing them in
    // between yields 1/7, 2/9 and 2/11.
    l.attr2 = 7;
    l.tag = 1;
    calc_list_insert_round(l, {0, 0}, 1);
    l.attr2 = 9;
    l.tag = 2;
    calc_list_insert_round(l, {1, 0}, 1);  // touches the first
    l.attr2 = 11;
    calc_list_insert_round(l, {3, 0}, 1);  // same tag as the second: never measured against it
    const auto shapes = shapes_of(l);
    std::vector<gap_record> records;
    // By attr2 the pads 9 and 11 count as two objects, though they share tag 2, so two records
    // come back.
    ASSERT_TRUE(gap_search(slice(l, 0, 1), slice(l, 1, 2), {}, 5.0, gap_ids::attr2, nullptr, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id1, 7u);
    EXPECT_EQ(records[0].id2, 9u);
    // The centres are 1 apart and the radii add up to 1: outlines that just touch report the
    // contact marker, not a distance of 0.
    EXPECT_EQ(records[0].distance, gap_contact);
    EXPECT_EQ(records[1].id2, 11u);
    EXPECT_NEAR(records[1].distance, 2.0, 1e-7);

    ASSERT_TRUE(gap_search({}, {}, shapes, 5.0, gap_ids::tags, nullptr, records));
    ASSERT_EQ(records.size(), 1u);  // the two tag-2 shapes form one identifier pair with tag 1
    EXPECT_EQ(records[0].distance, gap_contact);

    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    // Restored before the folder object goes out of scope, and so that later tests start from the
    // usual directory.
    std::filesystem::current_path(before);
}

// Distance from p to the shape's boundary: exact for rounds and bands,
// else to its outline.
double boundary_distance(const calc_shape& s, geo_point p) {
    if (s.type == CALC_ROUND) return std::abs(std::hypot(p.x - s.round.centre.x, p.y - s.round.centre.y) - s.round.diameter / 2);
    if (s.type == CALC_LINE) return std::abs(point_segment_dist(p, s.line.p1, s.line.p2) - s.line.width / 2);
    std::vector<geo_point> o;
    calc_shape_outline_points(s, o);
    // Starts from the closing edge, last point to first, which the loop doesn't visit. The outline
    // must have at least one point.
    double d = point_segment_dist(p, o.back(), o.front());
    for (size_t k = 1; k < o.size(); ++k) d = std::min(d, point_segment_dist(p, o[k - 1], o[k]));
    return d;
}

// A shape wholly inside another is in contact, and its end points are the
// nearest pair of boundary points, one on each shape: a clearance marker
// drawn from them lands where the shapes are, never at the origin.
TEST(shape_distance, shape_inside_another_reports_the_nearest_boundary_points) {
    struct row {
        const char* name;
        shape_ptr outer, inner;
        double nearest;    // smallest distance between the two boundaries
        double tolerance;  // band caps are measured on their flattened outline
    };
    const std::vector<geo_point> big_square{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    const std::vector<geo_point> small_square{{4.5, 4.5}, {5.5, 4.5}, {5.5, 5.5}, {4.5, 5.5}};
    // Rect in rect is nearest on the right, 6 - 5.5 = 0.5. Line in polygon: the left cap reaches
    // 2.5 - 0.1 = 2.4, which is 0.4 from the side at 2. Polygon in round: the corner (5.5, 5.5)
    // lies 1.5 * sqrt(2) = 2.1213 from the centre, so 3 - 2.1213 = 0.8787 remains.
    row rows[] = {
        {"round in round", make_round({5, 5}, 2), make_round({5.5, 5.2}, 0.4), 1 - 0.2 - std::hypot(0.5, 0.2), 1e-9},
        {"concentric rounds", make_round({5, 5}, 2), make_round({5, 5}, 0.4), 0.8, 1e-9},
        {"rect in rect", make_rect(2, 2, 6, 6), make_rect(5, 3, 5.5, 5), 0.5, 1e-9},
        {"round in polygon", make_polygon(big_square), make_round({3, 4.3}, 1), 0.5, 1e-9},
        {"line in polygon", make_polygon(big_square), make_line({2.5, 4}, {5, 4.5}, 0.2), 0.4, 1e-3},
        {"polygon in round", make_round({4, 4}, 6), make_polygon(small_square), 3 - 1.5 * std::sqrt(2.0), 1e-9},
        {"line in round", make_round({4, 4}, 6), make_line({3, 4}, {5, 5}, 0.2), 3 - std::hypot(1, 1) - 0.1, 1e-9},
    };
    // Checks that the points lie on their shapes at the right spacing, not fixed coordinates,
    // because ties exist: the concentric rounds are 0.8 apart in every direction.
    const auto expect_on_shapes = [](const row& c, const calc_shape& a, const calc_shape& b, geo_point p1,
                                     geo_point p2) {
        EXPECT_LT(boundary_distance(a, p1), c.tolerance) << p1.x << ", " << p1.y;
        EXPECT_LT(boundary_distance(b, p2), c.tolerance) << p2.x << ", " << p2.y;
        EXPECT_NEAR(std::hypot(p2.x - p1.x, p2.y - p1.y), c.nearest, c.tolerance);
    };
    for (row& c : rows) {
        SCOPED_TRACE(c.name);
        c.outer->tag = 1;
        c.inner->tag = 2;
        // p1 belongs to the first argument and p2 to the second, so swapping the shapes must swap
        // the points too.
        for (const bool inner_first : {false, true}) {
            const calc_shape& a = inner_first ? *c.inner : *c.outer;
            const calc_shape& b = inner_first ? *c.outer : *c.inner;
            geo_point p1{}, p2{};
            EXPECT_EQ(shape_distance(a, b, p1, p2), gap_contact);
            expect_on_shapes(c, a, b, p1, p2);
        }
        // The same through the query a clearance check makes.
        calc_list one, two;
        calc_list_append_tagged(one, calc_shape_copy(*c.outer), 1);
        calc_list_append_tagged(two, calc_shape_copy(*c.inner), 2);
        std::vector<gap_record> records;
        // Contact must be reported even when the outlines lie farther apart than the limit: the
        // concentric rounds have 0.8 against 0.5.
        ASSERT_TRUE(gap_search(shapes_of(one), shapes_of(two), {}, 0.5, gap_ids::tags, nullptr, records));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].distance, gap_contact);
        expect_on_shapes(c, *c.outer, *c.inner, records[0].p1, records[0].p2);
    }
}

TEST(gap_queries, range_query_reports_within_bounds_until_told_to_stop) {
    calc_list l;
    // Centres 1.5 apart with diameter 1 give 0.5 between neighbours; the next pad along is 3 - 1 =
    // 2 away, outside 0.4 to 0.6.
    for (int i = 0; i < 5; ++i) calc_list_append_tagged(l, make_round({i * 1.5, 0}, 1), i + 1);
    struct seen {
        int calls = 0;
        double last = 0;
    } s;
    // Without captures the lambda converts to a plain function pointer; its state travels through
    // the context integer.
    auto report = [](int64_t ctx, uint32_t, uint32_t, const geo_point*, const geo_point*, double d) -> int32_t {
        auto& st = *reinterpret_cast<seen*>(ctx);
        st.last = d;
        // Yields 1, 1, then 0 on the third call, which ends the search.
        return ++st.calls < 3;
    };
    ASSERT_TRUE(range_gap_search({}, {}, shapes_of(l), 0.4, 0.6, reinterpret_cast<int64_t>(&s), report, nullptr));
    EXPECT_EQ(s.calls, 3);  // four neighbour pairs at 0.5, stopped after the third
    EXPECT_NEAR(s.last, 0.5, 1e-12);
    EXPECT_FALSE(range_gap_search({}, {}, shapes_of(l), 0, 1, 0, nullptr, nullptr));
}

struct one_to_one_case {
    const char* name;
    // In the cases below, a flag set at index i gives copies tagged i + 1: index 4 produces the 5s
    // and index 5 the 6s.
    std::array<uint32_t, 6> flags;
    double second_diameter;
    geo_point second_centre;
    std::vector<int32_t> first_tags, second_tags;
};

class one_to_one_flags : public ::testing::TestWithParam<one_to_one_case> {};

// First list: a pad at (0, 0) and a lone pad at (10, 0); second list: one
// pad placed by the case.
TEST_P(one_to_one_flags, copies_the_flagged_shapes) {
    const one_to_one_case& c = GetParam();
    calc_list first, second, out1, out2;
    calc_list_insert_round(first, {0, 0}, 1);
    calc_list_insert_round(first, {10, 0}, 1);
    calc_list_insert_round(second, c.second_centre, c.second_diameter);
    const one_to_one_params p{0.5, 90, 110, c.flags.data()};
    ASSERT_TRUE(one_to_one(shapes_of(first), shapes_of(second), out1.shapes, out2.shapes, p));
    std::vector<int32_t> t1, t2;
    for (auto& s : out1.shapes) t1.push_back(s->tag);
    for (auto& s : out2.shapes) t2.push_back(s->tag);
    EXPECT_EQ(t1, c.first_tags);
    EXPECT_EQ(t2, c.second_tags);
}

// In near_miss, centres 1.3 apart leave a gap of 0.3, under the 0.5 limit. The second pad is both
// unmatched and near, so it is copied twice, as 2 and as 6. With all flags set, equal pads still
// yield no copy; the 1 there is the lone pad at (10, 0).
INSTANTIATE_TEST_SUITE_P(
    cases, one_to_one_flags,
    ::testing::Values(one_to_one_case{"unmatched_first_only", {1, 0, 0, 0, 0, 0}, 1, {0, 0}, {1}, {}},
                      one_to_one_case{"equal_pads_match", {1, 1, 1, 1, 1, 1}, 1, {0, 0}, {1}, {}},
                      one_to_one_case{"twice_the_size_mismatches", {0, 0, 0, 0, 1, 0}, 2, {0, 0}, {5}, {5}},
                      one_to_one_case{"shifted_half_overlap_mismatches", {0, 0, 0, 0, 1, 0}, 1, {0.5, 0}, {5}, {5}},
                      one_to_one_case{"near_miss", {0, 1, 0, 0, 0, 1}, 1, {1.3, 0}, {6}, {2, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(one_to_one, several_partners_counted_once_on_the_raster_road) {
    // 600 pads against 600 equal pads, and one pad of the first list laid on
    // two of the second: the raster offers pairs more than once.
    calc_list first, second, out1, out2;
    for (int i = 0; i < 600; ++i) {
        // Integer division gives 20 rows of 30 pads at pitch 2. Neighbours are 1 apart, well
        // beyond the 0.1 limit, so a pad meets only its twin.
        const geo_point c{(i % 30) * 2.0, (i / 30) * 2.0};
        calc_list_insert_round(first, c, 1);
        calc_list_insert_round(second, c, 1);
    }
    // Overlaps pad 0 but stays 1.6 - 1 = 0.6 from the pad at (2, 0), so only pad 0 gains a second
    // partner.
    calc_list_insert_round(second, {0.4, 0}, 1);
    const std::array<uint32_t, 6> flags{1, 1, 1, 1, 0, 0};
    ASSERT_TRUE(one_to_one(shapes_of(first), shapes_of(second), out1.shapes, out2.shapes, {0.1, 90, 110, flags.data()}));
    ASSERT_EQ(out1.shapes.size(), 1u);
    EXPECT_EQ(out1.shapes[0]->tag, 3);
    // The comparison writes the partner count into attr1 of the input shape itself. A pair offered
    // twice by the raster must not raise it above 2 here, or above 1 for the other pads.
    EXPECT_EQ(first.shapes[0]->attr1, 2u);
    EXPECT_TRUE(out2.shapes.empty());
    for (size_t i = 1; i < 600; ++i) ASSERT_EQ(first.shapes[i]->attr1, 1u) << i;
}

}  // namespace
}  // namespace polycalc
