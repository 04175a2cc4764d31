/*
 * Reads the point-distance table from text, up to four spacings in millimetres and then a point
 * limit, and checks that the stored values are in inches and inside their clamps. The thinning
 * tests then run those spacings over outlines, one entry after another, until few enough points
 * are left. They compare the outcome with a single pass of keep_points_apart over the untouched
 * input, which shows which entry's result was kept.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "output/point_distance_table.h"

using namespace dova::boardcore;

// The point-distance table read from a file's bytes, and the thinning of
// custom pad outlines that it drives.

namespace {

constexpr double min_mm = 0.0005;  // the nearest spacing a table may give
constexpr double defaults_mm[4] = {0.0005, 0.001, 0.002, 0.003};

// Distances are written in mm as in the file and converted to inches when compared.
struct table_row {
    const char* name;
    std::string bytes;
    std::array<double, 4> distances_mm;
    int32_t max_points;
};

TEST(PointDistanceTable, ParsesAndClampsTheFile) {
    // Missing lines keep their defaults, while a line that is no number counts as too small and is
    // raised to the minimum. A fifth line of 20 leaves the limit at 64, but 33 is taken. In the
    // 1019-byte row the first piece is 1018 blanks and the "0", which gives the minimum; the rest,
    // ".02", is read as the second line.
    const std::vector<table_row> rows = {
        {"empty file keeps the defaults", "", {0.0005, 0.001, 0.002, 0.003}, 64},
        {"first line cut to 0.05 mm", "0.2\n", {0.05, 0.001, 0.002, 0.003}, 64},
        {"negative raised to the minimum", "-1\n", {min_mm, 0.001, 0.002, 0.003}, 64},
        {"empty line reads as the minimum", "\n0.02\n", {min_mm, 0.02, 0.002, 0.003}, 64},
        {"text that is no number", "abc\n", {min_mm, 0.001, 0.002, 0.003}, 64},
        {"two lines change only two entries", "0.01\r\n0.02\r\n", {0.01, 0.02, 0.002, 0.003}, 64},
        {"last line without its end", "0.01", {0.01, 0.001, 0.002, 0.003}, 64},
        {"leading blanks and a plus sign", "  +0.004\n\t0.03x\n", {0.004, 0.03, 0.002, 0.003}, 64},
        {"fifth line of 20 is ignored", "0.0005\n0.001\n0.002\n0.003\n20\n", {0.0005, 0.001, 0.002, 0.003}, 64},
        {"fifth line of 100 is taken", "0.0005\n0.001\n0.002\n0.003\n100\n", {0.0005, 0.001, 0.002, 0.003}, 100},
        {"lowest count taken", "\n\n\n\n33", {min_mm, min_mm, min_mm, min_mm}, 33},
        {"lines after the fifth are ignored", "1\n1\n1\n1\n200\n0.001\n40\n", {0.05, 0.05, 0.05, 0.05}, 200},
        {"not a number and infinity", "nan\ninf\n-inf\n", {min_mm, 0.05, min_mm, 0.003}, 64},
        {"a line of 1019 bytes goes on as the next", std::string(1018, ' ') + "0.02\n",
         {min_mm, 0.02, 0.002, 0.003}, 64},
        {"huge count saturates", "\n\n\n\n99999999999999999999999\n", {min_mm, min_mm, min_mm, min_mm},
         2147483647},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const point_distance_table t = parse_point_distance_table(row.bytes);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(t.distances[i], row.distances_mm[i] * mm_to_in, 1e-15) << "entry " << i;
        EXPECT_EQ(t.max_points, row.max_points);
    }
}

TEST(PointDistanceTable, DefaultsAreTheDocumentedDistances) {
    const point_distance_table t;
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(t.distances[i], defaults_mm[i] * mm_to_in, 1e-15);
    EXPECT_EQ(t.max_points, 64);
    // No table file beside the test programs: the process uses the defaults.
    EXPECT_EQ(process_point_distance_table(), t);
}

// Whatever the bytes, every value stays inside the clamps.
TEST(PointDistanceTable, RandomBytesStayInsideTheClamps) {
    // The fixed seed gives the same bytes on each run, so a reported trial number can be repeated.
    std::mt19937 rng(30);
    const std::string alphabet = "0123456789.-+eE \t\r\n\n\nnaif";
    for (int trial = 0; trial < 3000; ++trial) {
        std::string bytes(rng() % 3000, '\0');
        // A quarter of the bytes are arbitrary; the others come from characters that form numbers,
        // "nan" and "inf". The newline is listed three times to make several short lines likely.
        for (char& c : bytes)
            c = rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        const point_distance_table t = parse_point_distance_table(bytes);
        for (const double d : t.distances) {
            ASSERT_TRUE(std::isfinite(d)) << "trial " << trial;
            ASSERT_GE(d, min_point_distance_in) << "trial " << trial;
            ASSERT_LE(d, max_point_distance_mm * mm_to_in) << "trial " << trial;
        }
        ASSERT_GE(t.max_points, min_max_points) << "trial " << trial;
    }
}

// n points on a circle, neighbours spacing apart [in].
std::vector<geo_point> circle_points(int n, double spacing) {
    // Neighbours on a circle are 2 * r * sin(pi / n) apart, solved here for r.
    const double r = spacing / (2.0 * std::sin(std::numbers::pi / n));
    std::vector<geo_point> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// Compared exactly, since thinning may drop points but not move them.
bool same_points(const std::vector<geo_point>& a, const std::vector<geo_point>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

TEST(ThinPoints, OnePassKeepsCornersAndTheClosingPoint) {
    // A cluster near the first corner; the point before a long edge stays
    // because its next neighbour is far.
    const std::vector<geo_point> square = {{0, 0}, {0.2, 0}, {0.4, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0.3}};
    // (0.2, 0) goes, but (0.4, 0) stays because (3, 0) is 2.6 away. The last point stays although
    // it is only 0.3 from the first.
    const std::vector<geo_point> kept = keep_points_apart(square, 1.0);
    EXPECT_TRUE(same_points(kept, {{0, 0}, {0.4, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0.3}}));
}

TEST(ThinPoints, TriesEachDistanceInTurn) {
    struct row {
        const char* name;
        int n;
        double spacing;     // [in]
        size_t pass;        // the table entry whose result stands
        size_t kept;
    };
    // 0.0005 mm is about 1.97e-5 in, so at a spacing of 1.5e-5 every second point stays: 60 of
    // 120, within the limit of 64. Of 200 points the first pass leaves 100 and the second, with
    // every third, 67; at 0.002 mm every sixth stays, which makes 34.
    const row rows[] = {
        {"0.0005 mm is enough", 120, 1.5e-5, 0, 60},
        {"200 points: on to 0.002 mm", 200, 1.5e-5, 2, 34},
        {"even 0.003 mm leaves too many: its result stands", 200, 5e-5, 3, 67},
    };
    const point_distance_table table;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<geo_point> input = circle_points(r.n, r.spacing);
        // Thinning works in place, so the input is kept for the comparison.
        std::vector<geo_point> points = input;
        thin_points_by_distance(points, table);
        EXPECT_EQ(points.size(), r.kept);
        EXPECT_TRUE(same_points(points, keep_points_apart(input, table.distances[r.pass])));
    }
}

TEST(ThinPoints, OutlineStaysWhenNoPassLeavesFourPoints) {
    // This circle is about 3.2e-6 in across, less than the smallest distance of 1.97e-5 in, so
    // each pass would collapse the outline and the input is left as it was.
    const std::vector<geo_point> input = circle_points(100, 1e-7);
    std::vector<geo_point> points = input;
    thin_points_by_distance(points, point_distance_table{});
    EXPECT_TRUE(same_points(points, input));
    std::vector<geo_point> none;
    thin_points_by_distance(none, point_distance_table{});
    EXPECT_TRUE(none.empty());
}

}  // namespace
