// polyclip through the built module, bound the way polycalc binds it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/polyclip_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace polyclip_api;
using dova::platform::bind_slot;
using poly = std::vector<double>;  // x, y pairs [micro-inch]

struct polygon_out {
    poly xy;
    bool hole;
};

class polyclip_module : public ::testing::Test {
protected:
    void SetUp() override {
        const dova::platform::entry_binding table[] = {
            bind_slot("_cclp_create", create),   bind_slot("_cclp_destroy", destroy),
            bind_slot("_cclp_destroy_ex", destroy_result), bind_slot("_cclp_add", add),
            bind_slot("_cclp_get", get),         bind_slot("_cclp_outpol", unite),
            bind_slot("_cclp_xor", common),      bind_slot("_cclp_sub", subtract),
            bind_slot("_cclp_ofset", offset),
        };
        ASSERT_EQ(dova::platform::load_and_bind(lib, "polyclip.so", table), dova::platform::bind_ok) << lib.error();
    }

    clipper one_path(const poly& p, bool hole = false) {
        clipper c = create(1);
        EXPECT_EQ(add(c, 0, p.data(), static_cast<int32_t>(p.size() / 2), hole ? 1 : 0), 1);
        return c;
    }

    // Reads every polygon, then frees the result.
    std::vector<polygon_out> take(result r) {
        std::vector<polygon_out> out;
        int32_t n = 0, hole = 0;
        for (int32_t k = 0;; ++k) {
            const double* p = get(r, k, &n, &hole);
            if (!p) break;
            out.push_back({poly(p, p + 2 * n), hole != 0});
        }
        destroy_result(r);
        return out;
    }

    static double area(const poly& p) {
        double s = 0;
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            s += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
        }
        return std::abs(s / 2);
    }
    static double net_area(const std::vector<polygon_out>& ps) {
        double a = 0;
        for (const auto& p : ps) a += p.hole ? -area(p.xy) : area(p.xy);
        return a;
    }

    dova::platform::dynamic_library lib;
    create_fn create = nullptr;
    destroy_fn destroy = nullptr;
    destroy_result_fn destroy_result = nullptr;
    add_fn add = nullptr;
    get_fn get = nullptr;
    union_fn unite = nullptr;
    common_fn common = nullptr;
    subtract_fn subtract = nullptr;
    offset_fn offset = nullptr;
};

poly square(double x, double y, double side) { return {x, y, x + side, y, x + side, y + side, x, y + side}; }

TEST_F(polyclip_module, common_area_is_an_intersection) {
    {
        clipper a = one_path(square(0, 0, 1000)), b = one_path(square(0, 0, 1000));
        result r = common(a, b);
        destroy(a);  // results outlive their clippers
        destroy(b);
        const auto out = take(r);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_DOUBLE_EQ(area(out[0].xy), 1e6);
    }
    {
        clipper a = one_path(square(0, 0, 1000)), b = one_path(square(2000, 0, 1000));
        const auto out = take(common(a, b));
        destroy(a);
        destroy(b);
        EXPECT_TRUE(out.empty());
    }
    {
        clipper a = one_path(square(0, 0, 1000)), b = one_path(square(500, 500, 1000));
        const auto out = take(common(a, b));
        destroy(a);
        destroy(b);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_DOUBLE_EQ(area(out[0].xy), 250000);
    }
}

TEST_F(polyclip_module, union_with_a_hole_and_subtraction) {
    clipper c = create(3);
    const poly outer = square(0, 0, 1000), hole = square(250, 250, 500);
    EXPECT_EQ(add(c, 0, outer.data(), 4, 0), 1);
    EXPECT_EQ(add(c, 2, hole.data(), 4, 1), 1);  // index 1 skipped
    const auto out = take(unite(c));
    destroy(c);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].hole);
    EXPECT_TRUE(out[1].hole);
    EXPECT_DOUBLE_EQ(net_area(out), 750000);

    clipper a = one_path(square(0, 0, 1000)), b = one_path(square(500, -10, 1000));
    const auto diff = take(subtract(a, b));
    destroy(a);
    destroy(b);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_DOUBLE_EQ(area(diff[0].xy), 505000);  // left half and the strip above b
}

// Nested rings: a frame with a hole holding an island with its own hole, and
// a second frame beside it. Every hole must follow the ring that holds it,
// the island's hole after the island, not after the frame around both.
TEST_F(polyclip_module, each_hole_follows_the_smallest_ring_holding_it) {
    // The frame, its hole, the island and the island's hole as oriented
    // rings, the way a union result is fed back (a hole path would cut the
    // island too); the second frame as a solid path and a hole path.
    auto clockwise = [](double x, double y, double side) { return poly{x, y, x, y + side, x + side, y + side, x + side, y}; };
    const poly paths[] = {square(0, 0, 1000), clockwise(100, 100, 800), square(200, 200, 600),
                          clockwise(300, 300, 400), square(2000, 0, 500), square(2100, 100, 300)};
    const uint8_t kinds[] = {2, 2, 2, 2, 0, 1};
    clipper c = create(6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(add(c, i, paths[i].data(), 4, kinds[i]), 1);
    const auto out = take(unite(c));
    destroy(c);
    ASSERT_EQ(out.size(), 6u);
    // Rings as (area, hole) in output order: each outer ring, then its holes.
    for (size_t k = 0; k < out.size(); ++k) {
        if (!out[k].hole) continue;
        ASSERT_GT(k, 0u);
        size_t owner = k - 1;
        while (out[owner].hole) --owner;
        const double hole_side = std::sqrt(area(out[k].xy)), owner_side = std::sqrt(area(out[owner].xy));
        SCOPED_TRACE(::testing::Message() << "hole of side " << hole_side);
        EXPECT_NEAR(owner_side, hole_side == 800 ? 1000 : hole_side == 400 ? 600 : 500, 1e-9);
    }
    EXPECT_DOUBLE_EQ(net_area(out), 1e6 - 640000 + 360000 - 160000 + 250000 - 90000);
    EXPECT_EQ(add(c = create(1), 0, paths[0].data(), 4, 3), 0) << "no fourth kind of path";
    destroy(c);
}

TEST_F(polyclip_module, opposite_orientations_unite_instead_of_cancelling) {
    // Clockwise rectangle, counter-clockwise 72-gon centred on its corner:
    // a quarter of the 72-gon lies in the rectangle.
    const poly rect_cw{0, 0, 0, 4e6, 4e6, 4e6, 4e6, 0};
    poly circle;
    for (int k = 0; k < 72; ++k) {
        const double a = k * 5 * 3.141592653589793 / 180;
        circle.push_back(std::round(1e6 * std::cos(a)));
        circle.push_back(std::round(1e6 * std::sin(a)));
    }
    clipper c = create(2);
    EXPECT_EQ(add(c, 0, rect_cw.data(), 4, 0), 1);
    EXPECT_EQ(add(c, 1, circle.data(), 72, 0), 1);
    const auto out = take(unite(c));
    destroy(c);
    const double expected = 16e12 + 0.75 * area(circle);
    EXPECT_NEAR(net_area(out), expected, expected * 1e-6);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(polyclip_module, vertices_round_half_away_from_zero_and_collinear_points_stay) {
    const poly p{-2.5, -2.5, 10.5, -2.5, 10.5, 4.5, 4.5, 4.5, -2.5, 4.5};  // (4.5, 4.5) on the top edge
    clipper c = one_path(p);
    const auto out = take(unite(c));
    destroy(c);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].xy.size(), 10u);
    std::vector<double> xs, ys;
    for (size_t i = 0; i < out[0].xy.size(); i += 2) {
        xs.push_back(out[0].xy[i]);
        ys.push_back(out[0].xy[i + 1]);
    }
    for (double x : xs) EXPECT_TRUE(x == -3 || x == 11 || x == 5) << x;
    for (double y : ys) EXPECT_TRUE(y == -3 || y == 5) << y;
}

TEST_F(polyclip_module, offsets_by_join_type) {
    const poly sq = square(0, 0, 1e5);
    constexpr double pi = 3.141592653589793;
    struct row {
        const char* name;
        int32_t join;
        double delta, area;
        double tolerance;
    } rows[] = {
        {"miter grows to a square", join_miter, 1e4, 1.2e5 * 1.2e5, 1},
        // Round corners are chords within 0.0005 mm of the arc.
        {"round adds quarter circles", join_round, 1e4, 1e10 + 4e9 + pi * 1e8, 1.3e6},
        {"square cuts the corners at the distance", join_square, 1e4, 1e10 + 4e9 + 4 * 0.8284271247461903e8, 1e6},
        {"inward", join_miter, -1e4, 8e4 * 8e4, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto out = take(offset(sq.data(), 4, r.delta, r.join));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(area(out[0].xy), r.area, r.tolerance);
    }
    // An inward offset past the middle leaves nothing.
    EXPECT_TRUE(take(offset(sq.data(), 4, -6e4, join_round)).empty());
}

TEST_F(polyclip_module, refuses_bad_input) {
    clipper c = create(1);
    const poly bad{0, 0, NAN, 0, 1, 1};
    EXPECT_EQ(add(c, 0, bad.data(), 3, 0), 0);
    EXPECT_EQ(add(c, 1, square(0, 0, 1).data(), 4, 0), 0);  // index past the count
    EXPECT_EQ(add(c, 0, nullptr, 4, 0), 0);
    const poly huge{0, 0, 1e300, 0, 1, 1};
    EXPECT_EQ(add(c, 0, huge.data(), 3, 0), 0);
    EXPECT_TRUE(take(unite(c)).empty());
    destroy(c);
    EXPECT_EQ(create(-1), nullptr);
    int32_t n = 7, hole = 7;
    EXPECT_EQ(get(nullptr, 0, &n, &hole), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(unite(nullptr), nullptr);
    destroy(nullptr);
    destroy_result(nullptr);
}

}  // namespace
