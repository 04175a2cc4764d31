// Serpentine visiting order: rows and columns, one-way and alternating,
// chained rows, refused directions.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "output/serpentine_order.h"

using namespace dova::boardcore;

namespace {

using xy = std::pair<double, double>;

// The index is the point's place in the input. After sorting it is the one link back to the source
// point, which ordered() and the tie test rely on.
std::vector<point_order_record> records_of(const std::vector<xy>& points) {
    std::vector<point_order_record> out;
    for (size_t i = 0; i < points.size(); ++i)
        out.push_back({points[i].first, points[i].second, static_cast<int32_t>(i)});
    return out;
}

std::vector<xy> ordered(const std::vector<xy>& points, int32_t direction, int32_t axis, int32_t mode,
                        double tolerance = 0.2) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns one.
    auto records = records_of(points);
    EXPECT_TRUE(order_points_serpentine(records, direction, axis, mode, tolerance));
    std::vector<xy> out;
    for (const auto& r : records) {
        // A record must move as a whole: if coordinates were sorted without their index, this
        // lookup would find another point's x.
        EXPECT_EQ(r.x, points[static_cast<size_t>(r.index)].first);
        out.emplace_back(r.x, r.y);
    }
    return out;
}

// Sorted by y, neighbours within a row are at most 0.1 apart, under the default tolerance of 0.2.
// The rows are 0.85 apart (0.1 to 0.95), so two groups form.
const std::vector<xy> two_rows{{0, 0}, {1, 0.1}, {2, -0.1}, {0, 1}, {1, 1.05}, {2, 0.95}};

}  // namespace

TEST(serpentine_order, rows_alternate_or_run_one_way) {
    EXPECT_EQ(ordered(two_rows, 0, 0, 2),
              (std::vector<xy>{{0, 0}, {1, 0.1}, {2, -0.1}, {2, 0.95}, {1, 1.05}, {0, 1}}));
    // Direction 1 takes the upper row first, and mode 1 runs both rows from x = 0 to 2.
    EXPECT_EQ(ordered(two_rows, 1, 0, 1),
              (std::vector<xy>{{0, 1}, {1, 1.05}, {2, 0.95}, {0, 0}, {1, 0.1}, {2, -0.1}}));
}

// Three rows of two points (rows) and the same points mirrored on the
// diagonal (columns): each direction's first group, first run and second run.
TEST(serpentine_order, directions_read_differently_for_rows_and_columns) {
    const std::vector<xy> rows{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    struct expected_case {
        int32_t direction;
        int32_t mode;
        std::vector<xy> rows;  // for axis 0; columns expect the same with x and y swapped
    };
    // Direction 1 starts at the highest y, 2 at the highest x, 3 at both. Mode 1 repeats the first
    // run's direction in each group, while mode 0 turns round after each group.
    const std::vector<expected_case> cases{
        {0, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {1, 1, {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        {2, 1, {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}}},
        {3, 1, {{1, 2}, {0, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}}},
        {0, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}},
        {1, 0, {{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {2, 0, {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {3, 0, {{1, 2}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    };
    auto swapped = [](std::vector<xy> v) {
        for (auto& p : v) std::swap(p.first, p.second);
        return v;
    };
    // Columns: direction 1 of rows is direction 2 of columns and vice versa.
    const int32_t column_direction[] = {0, 2, 1, 3};
    for (const auto& c : cases) {
        EXPECT_EQ(ordered(rows, c.direction, 0, c.mode), c.rows) << c.direction << " " << c.mode;
        EXPECT_EQ(ordered(swapped(rows), column_direction[c.direction], 1, c.mode), swapped(c.rows))
            << c.direction << " " << c.mode;
    }
}

// A point joins a row by its step from the neighbouring height, not from the row's first: 0.3 is
// more than 0.2 above 0, yet it joins through 0.15.
TEST(serpentine_order, rows_chain_by_step) {
    // One row spanning 0.45 by steps of 0.15; a step of 0.25 starts a new one.
    EXPECT_EQ(ordered({{3, 0.45}, {2, 0.3}, {1, 0.15}, {0, 0}}, 0, 0, 0),
              (std::vector<xy>{{0, 0}, {1, 0.15}, {2, 0.3}, {3, 0.45}}));
    EXPECT_EQ(ordered({{3, 0.25}, {2, 0.0}}, 0, 0, 0), (std::vector<xy>{{2, 0}, {3, 0.25}}));
}

TEST(serpentine_order, equal_keys_keep_input_order) {
    auto records = records_of({{1, 0}, {1, 0}, {1, 0}, {0, 0}});
    // Direction 2 runs from high x to low, so the three equal points come before index 3.
    // Reversing an ascending sort would give 2, 1, 0, 3 instead.
    ASSERT_TRUE(order_points_serpentine(records, 2, 0, 1, 0.2));
    std::vector<int32_t> indices;
    for (const auto& r : records) indices.push_back(r.index);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(serpentine_order, small_inputs_and_refused_directions) {
    for (int32_t direction = 0; direction < 4; ++direction) {
        EXPECT_EQ(ordered({{5, 7}}, direction, 0, 0), (std::vector<xy>{{5, 7}}));
        EXPECT_TRUE(ordered({}, direction, 1, 1).empty());
    }
    // The values just outside 0 to 3 must return false and leave the records in place.
    for (int32_t direction : {-1, 4}) {
        auto records = records_of(two_rows);
        EXPECT_FALSE(order_points_serpentine(records, direction, 0, 0, 0.2));
        EXPECT_EQ(records.size(), two_rows.size());
        EXPECT_EQ(records[2].index, 2);
    }
}
