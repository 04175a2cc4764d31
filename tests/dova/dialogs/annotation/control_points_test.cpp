/*
 * Checks the grid of control points built from four clicked corners, the binary file that stores
 * them, and the clicks and page keys that pick and move them. The data lives in one
 * control_point_set: the corners start in perimeter, BuildPerimeter fills the four sides and
 * replaces the corners with the loop around them, and BuildAllPoints replaces that loop with the
 * full grid. The order matters, because BuildAllPoints answers not_ready while the sides are
 * missing. The file tests turn such sets into bytes and back, with a Python script as a second
 * reader, then feed the parser cut and altered bytes. The check tests need no grid: they work on
 * perimeter and the index of the current point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "dialogs/annotation/control_points.h"
#include "fs/fs.h"
#include "process/process.h"

namespace {

constexpr int dpi = 600;

// The independent reader's lines for a control-point file.
std::vector<std::string> ReadWithPython(const std::filesystem::path& path, bool& ok) {
    dova::platform::process_options options;
    options.capture_output = true;
    const auto run = dova::platform::run_program("/usr/bin/python3", {CONTROL_POINTS_SCRIPT, path.string()}, options);
    // A script that did not start and one that exited with an error both clear ok. The lines come
    // back either way, so callers test ok before they trust them.
    ok = run.started && run.exit_code == 0;
    // One line is open from the start and each newline opens another, so "a\nb\n" gives "a", "b"
    // and an empty third. That last empty one is dropped below, and empty output gives no lines at
    // all.
    std::vector<std::string> lines(1);
    for (char c : run.output) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// The clicks go into perimeter, where BuildPerimeter expects them; the four sides stay empty until
// it runs.
control_point_set Corners(std::vector<geo_point> corners) {
    control_point_set set;
    set.perimeter = std::move(corners);
    return set;
}

// The tolerance is in grid steps, not inches: both coordinates are divided by the pitch first, so
// a point passes within a thousandth of a step of a crossing.
bool OnGrid(geo_point p, double pitch) {
    const double fx = p.x / pitch, fy = p.y / pitch;
    return std::fabs(fx - std::round(fx)) < 1e-3 && std::fabs(fy - std::round(fy)) < 1e-3;
}

TEST(ControlPointGrid, TenInchSquareInAnyClickOrderGives121Points) {
    const std::vector<geo_point> corners = {{1, 1}, {11, 1}, {11, 11}, {1, 11}};
    // next_permutation visits every order only when it starts from the sorted one, so this list
    // must stay ascending for all 24 click orders to be tried.
    std::vector<int> order = {0, 1, 2, 3};
    do {
        std::vector<geo_point> clicked;
        for (int i : order) clicked.push_back(corners[std::size_t(i)]);
        control_point_set set = Corners(clicked);
        ASSERT_EQ(BuildPerimeter(set, 1.0, dpi), grid_result::done);
        EXPECT_EQ(set.left.size(), 11u);
        EXPECT_EQ(set.right.size(), 11u);
        EXPECT_EQ(set.bottom.size(), 11u);
        EXPECT_EQ(set.top.size(), 11u);
        // The corners are shared between sides: 11 + 11 on the left and right, plus 9 inner points
        // each for the bottom and top, make 40.
        ASSERT_EQ(set.perimeter.size(), 40u);
        // Anticlockwise loop from the top-left corner.
        EXPECT_DOUBLE_EQ(set.perimeter.front().x, 1);
        EXPECT_DOUBLE_EQ(set.perimeter.front().y, 11);
        // Index 10 is the foot of the left side, (1, 1). The bottom goes on at (2, 1) without
        // repeating that corner, and the loop ends one step short of its start, at (2, 11).
        EXPECT_DOUBLE_EQ(set.perimeter[10].y, 1);
        EXPECT_DOUBLE_EQ(set.perimeter[11].x, 2);
        EXPECT_DOUBLE_EQ(set.perimeter.back().x, 2);
        EXPECT_DOUBLE_EQ(set.perimeter.back().y, 11);

        ASSERT_EQ(BuildAllPoints(set, dpi), grid_result::done);
        // The grid takes the loop's place in perimeter, 11 x 11 points. Index 12, for example, is
        // column 1 of row 1, the point (2, 10).
        ASSERT_EQ(set.perimeter.size(), 121u);
        for (std::size_t i = 0; i < set.perimeter.size(); ++i) {
            const geo_point p = set.perimeter[i];
            // Rows from the top, each left to right.
            EXPECT_DOUBLE_EQ(p.x, 1.0 + double(i % 11));
            EXPECT_DOUBLE_EQ(p.y, 11.0 - double(i / 11));
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ControlPointGrid, SkewedScanKeepsPointsOnHalfPixels) {
    // Roughly 3 x 2 in, clicked out of order and slightly askew: 4 columns by 3 rows make the 12
    // points expected below.
    control_point_set set = Corners({{0.0125, 0.02}, {3.0017, 0.0008}, {0.0003, 2.0101}, {3.01, 2.0}});
    ASSERT_EQ(BuildPerimeter(set, 1.0, dpi), grid_result::done);
    ASSERT_EQ(BuildAllPoints(set, dpi), grid_result::done);
    EXPECT_EQ(set.perimeter.size(), 12u);
    for (const geo_point p : set.perimeter) {
        // Half a pixel is 1/1200 in, so a coordinate times 2 * dpi must be a whole number. The
        // corner x 3.0017 gives 3602.04, so it cannot stay as clicked.
        EXPECT_NEAR(p.x * 2 * dpi, std::round(p.x * 2 * dpi), 1e-6);
        EXPECT_NEAR(p.y * 2 * dpi, std::round(p.y * 2 * dpi), 1e-6);
    }
}

TEST(ControlPointGrid, RefusedCorners) {
    struct row {
        const char* name;
        std::vector<geo_point> corners;
        double pitch;
        grid_result want;
    };
    const std::vector<row> rows = {
        {"4.5 steps off in x", {{0, 0}, {10, 0}, {14.5, 10}, {0, 10}}, 1.0, grid_result::offset},
        {"4.5 steps off in y", {{0, 0}, {10, 4.5}, {10, 10}, {0, 10}}, 1.0, grid_result::offset},
        {"0.3 in apart: no steps", {{0, 0}, {0.3, 0}, {0.3, 0.3}, {0, 0.3}}, 1.0, grid_result::offset},
        {"sides of different lengths", {{0, 0}, {3, 0}, {3.5, 3.9}, {0, 3}}, 1.0, grid_result::offset},
        {"three corners", {{0, 0}, {3, 0}, {3, 3}}, 1.0, grid_result::not_ready},
        {"sides of 514 points", {{0, 0}, {10, 0}, {10, 513}, {0, 513}}, 1.0, grid_result::too_many},
        {"top and bottom of 601", {{0, 0}, {600, 0}, {600, 10}, {0, 10}}, 1.0, grid_result::too_many},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        control_point_set set = Corners(r.corners);
        // A stale point is planted in the left side, so that a refusal which left old sides in
        // place would show.
        set.left = {{9, 9}};
        EXPECT_EQ(BuildPerimeter(set, r.pitch, dpi), r.want);
        // An offset refusal may leave up to eight points in the left and right sides; not_ready
        // and too_many must leave none, the planted one included. The bottom and top are empty
        // after every refusal.
        EXPECT_LE(set.left.size() + set.right.size(), r.want == grid_result::offset ? 8u : 0u);
        EXPECT_TRUE(set.bottom.empty() && set.top.empty());
        // rfind with position 0 is a test for a prefix: only the row whose name begins with "0.3"
        // is checked for the clicked corners being left alone.
        if (r.want == grid_result::offset && r.corners.size() == 4 && std::string(r.name).rfind("0.3", 0) == 0) {
            EXPECT_EQ(set.perimeter.size(), 4u);  // only the clicked corners
        }
        // After a refused perimeter the second stage must refuse too, rather than make a grid from
        // partial sides.
        EXPECT_EQ(BuildAllPoints(set, dpi), grid_result::not_ready);
    }
    std::vector<geo_point> list;
    // Three inputs without usable steps: a distance shorter than the pitch, a pitch of zero, and a
    // coordinate that is not a number. None may add to the list.
    EXPECT_FALSE(InterpolateControlPoints(1.0, dpi, list, {0, 0}, {0.3, 0}));
    EXPECT_FALSE(InterpolateControlPoints(0.0, dpi, list, {0, 0}, {1, 0}));
    EXPECT_FALSE(InterpolateControlPoints(1.0, dpi, list, {0, 0}, {NAN, 0}));
    EXPECT_TRUE(list.empty());
}

// Sides as long as a damaged file's counts: refused before the grid (sides
// times sides points) is made. A built grid builds again.
TEST(ControlPointGrid, SidesBeyondAnyScanAreRefused) {
    control_point_set set = Corners({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_EQ(BuildPerimeter(set, 1.0, dpi), grid_result::done);
    ASSERT_EQ(BuildAllPoints(set, dpi), grid_result::done);
    const std::vector<geo_point> grid = set.perimeter;
    // The second call starts from the 25 grid points, not the 16 of the loop, and must still
    // succeed with the same count.
    ASSERT_EQ(BuildAllPoints(set, dpi), grid_result::done);
    EXPECT_EQ(set.perimeter.size(), grid.size());

    // Sides set by hand, as a loaded file would set them, bypass the checks in BuildPerimeter. 600
    // x 600 would be 360000 points, so BuildAllPoints needs a limit of its own.
    control_point_set loaded;
    for (int i = 0; i < 600; ++i) {
        loaded.left.push_back({0, double(i)});
        loaded.right.push_back({600, double(i)});
        loaded.bottom.push_back({double(i), 0});
        loaded.top.push_back({double(i), 600});
    }
    EXPECT_EQ(BuildAllPoints(loaded, dpi), grid_result::too_many);
    EXPECT_TRUE(loaded.perimeter.empty());
    control_point_set long_loop = set;
    // For sides of 5 points the full grid is 25, which was accepted above; 26 is one more than
    // these sides can make.
    long_loop.perimeter.resize(long_loop.left.size() * long_loop.bottom.size() + 1);
    EXPECT_EQ(BuildAllPoints(long_loop, dpi), grid_result::too_many);
}

TEST(ControlPointGrid, CheckedMovesCarryIntoTheSidesWithin3mm) {
    control_point_set set = Corners({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_EQ(BuildPerimeter(set, 1.0, dpi), grid_result::done);
    // The left side's middle point (0, 2) and the bottom's (2, 0) are moved.
    auto moved = [&](geo_point from, geo_point to) {
        for (geo_point& p : set.perimeter) {
            if (p.x == from.x && p.y == from.y) p = to;
        }
    };
    moved({0, 2}, {0.1, 2.05});   // 2.5 mm: carried
    moved({2, 0}, {2.15, 0});     // 3.8 mm: lost
    ASSERT_EQ(BuildAllPoints(set, dpi), grid_result::done);
    // Index 2 is the middle of five points, whichever end the side is stored from.
    EXPECT_DOUBLE_EQ(set.left[2].x, 0.1);
    EXPECT_DOUBLE_EQ(set.left[2].y, 2.05);
    EXPECT_DOUBLE_EQ(set.bottom[2].x, 2);
    // The row through the moved point starts there.
    const auto row = std::find_if(set.perimeter.begin(), set.perimeter.end(),
                                  [](geo_point p) { return std::fabs(p.y - 2.05) < 1e-3; });
    ASSERT_NE(row, set.perimeter.end());
    EXPECT_NEAR(row->x, 0.1, 1e-3);
    EXPECT_EQ(set.perimeter.size(), 25u);
    for (const geo_point p : set.perimeter) {
        // The row from the moved point to (4, 2) is no longer level, so points within 0.2 in of
        // either height are left out. All other rows must still lie on whole inches.
        if (std::fabs(p.y - 2.05) > 0.2 && std::fabs(p.y - 2) > 0.2) {
            EXPECT_TRUE(OnGrid(p, 1.0)) << p.x << ", " << p.y;
        }
    }
}

TEST(ControlPointFile, WrittenFileReadsBackInPythonAndHere) {
    const auto folder = std::filesystem::temp_directory_path() / "dova_cbn_test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "corners.cbn";
    // The first corner has different x and y, so swapped coordinates would show, and both values
    // are exact in binary.
    const control_point_set set = Corners({{1.5, 2.25}, {11, 1}, {11, 11}, {1, 11}});
    ASSERT_TRUE(SaveControlPoints(path, set));
    // Five counts of 4 bytes and four points of 16 bytes: 20 + 64 = 84.
    EXPECT_EQ(std::filesystem::file_size(path), 84u);
    bool ok = false;
    const auto lines = ReadWithPython(path, ok);
    ASSERT_TRUE(ok);
    // One heading and four points for the perimeter, a heading for each of the four empty sides,
    // and the end line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "perimeter 4");
    EXPECT_EQ(lines[1], "1.500000 2.250000");
    EXPECT_EQ(lines[4], "1.000000 11.000000");
    EXPECT_EQ(lines[5], "left 0");
    EXPECT_EQ(lines[9], "end True");

    const control_point_read read = LoadControlPoints(path);
    ASSERT_TRUE(read.set) << read.error;
    ASSERT_EQ(read.set->perimeter.size(), 4u);
    EXPECT_DOUBLE_EQ(read.set->perimeter[0].y, 2.25);
    EXPECT_FALSE(LoadControlPoints(folder / "missing.cbn").set);
    std::filesystem::remove_all(folder);
}

TEST(ControlPointFile, DamagedFilesAreRefusedWhole) {
    control_point_set full = Corners({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    ASSERT_EQ(BuildPerimeter(full, 1.0, dpi), grid_result::done);
    // Four points a side and a loop of 12 make 28 points, so the good file has 20 + 16 * 28 = 468
    // bytes.
    const std::string good = ControlPointBytes(full);
    ASSERT_TRUE(ParseControlPoints(good).set);

    // The perimeter's count is the first four bytes. The helper patches a copy, so the rows cannot
    // disturb one another.
    auto with_first_count = [&](std::int32_t count) {
        std::string b = good;
        std::memcpy(b.data(), &count, 4);
        return b;
    };
    struct row { const char* name; std::string bytes; };
    const std::vector<row> rows = {
        {"empty", ""},
        {"cut in a count", good.substr(0, 2)},
        {"cut in a point", good.substr(0, good.size() - 3)},
        {"cut before the last count", good.substr(0, good.size() - 4 - 16 * full.top.size())},
        {"a byte beyond", good + "x"},
        {"negative count", with_first_count(-1)},
        {"10^9 points", with_first_count(1000000000)},
        {"largest count", with_first_count(INT32_MAX)},
        {"not a number", [&] {
             std::string b = good;
             const double nan = NAN;
             std::memcpy(b.data() + 4, &nan, 8);
             return b;
         }()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const control_point_read read = ParseControlPoints(r.bytes);
        // A refusal gives no set at all, not even the lists read before the damage, and always a
        // message.
        EXPECT_FALSE(read.set);
        EXPECT_FALSE(read.error.empty());
    }
    // Five zero counts: five empty lists.
    const control_point_read empty = ParseControlPoints(std::string(20, '\0'));
    ASSERT_TRUE(empty.set);
    EXPECT_TRUE(empty.set->perimeter.empty());
}

// Random bytes, and random damage to a real file, never read past the end:
// a file is taken only when its counts account for every byte.
TEST(ControlPointFile, HostileBytes) {
    control_point_set full = Corners({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    ASSERT_EQ(BuildPerimeter(full, 1.0, dpi), grid_result::done);
    const std::string good = ControlPointBytes(full);
    // The fixed seed makes every run try the same 2000 inputs, so a failure can be repeated.
    std::mt19937 random(151);
    for (int i = 0; i < 2000; ++i) {
        // The cut may fall anywhere from 0 to the full length; up to three bytes are then
        // overwritten. Damage to coordinates alone can still parse, so both outcomes are allowed.
        std::string bytes = good.substr(0, random() % (good.size() + 1));
        for (int k = random() % 4; k > 0 && !bytes.empty(); --k) bytes[random() % bytes.size()] = char(random());
        const control_point_read read = ParseControlPoints(bytes);
        if (read.set) {
            const auto& s = *read.set;
            EXPECT_EQ(bytes.size(), 20 + 16 * (s.perimeter.size() + s.left.size() + s.right.size() + s.bottom.size() + s.top.size()));
        } else {
            EXPECT_FALSE(read.error.empty());
        }
    }
}

TEST(ControlPointFile, Names) {
    struct row { const char* in; const char* out; };
    // A dot followed by three characters counts as an ending and is kept, even when it is not cbn;
    // with one or two characters after the dot, .cbn is added.
    for (const row& r : {row{"grid", "grid.cbn"}, row{"grid.cbn", "grid.cbn"}, row{"a.bcd", "a.bcd"},
                         row{".cb", ".cb.cbn"}, row{"grid.c", "grid.c.cbn"}}) {
        EXPECT_EQ(ControlPointFileName(r.in), r.out);
    }
}

TEST(ControlPointCheck, CornerClicksStopAtFour) {
    control_point_set set;
    std::vector<bool> fourth;
    for (int i = 0; i < 6; ++i) fourth.push_back(CornerClick(set, {double(i), 0}));
    // Only the click that completes the four reports true. The fifth and sixth report false and
    // are not stored.
    EXPECT_EQ(fourth, (std::vector<bool>{false, false, false, true, false, false}));
    ASSERT_EQ(set.perimeter.size(), 4u);
    EXPECT_DOUBLE_EQ(set.perimeter[3].x, 3);
}

TEST(ControlPointCheck, ClicksAndPageKeys) {
    control_point_set set = Corners({{0, 0}, {1, 0}, {2, 0}});
    // -1 means that no point is current yet; the first step forward goes to point 0.
    int index = -1;
    CheckModeClick(set, index, {0.01, 0});
    EXPECT_EQ(index, -1);
    EXPECT_DOUBLE_EQ(set.perimeter[0].x, 0);  // nothing before a point is current

    struct step { bool next; int index; double x; };
    // Past the end the index keeps counting, 3 then 4, while the last point is returned. One step
    // back from 4 lands on 2, and stepping back at 0 stays there.
    for (const step& s : {step{true, 0, 0}, step{true, 1, 1}, step{true, 2, 2}, step{true, 3, 2}, step{true, 4, 2},
                          step{false, 2, 2}, step{false, 1, 1}, step{false, 0, 0}, step{false, 0, 0}}) {
        const geo_point p = CheckModeStep(set, index, s.next);
        EXPECT_EQ(index, s.index);
        EXPECT_DOUBLE_EQ(p.x, s.x);
    }
    // The distance is sqrt(0.2 * 0.2 + 0.1 * 0.1) = 0.224 in, about 5.7 mm.
    CheckModeClick(set, index, {0.2, 0.1});  // within 6 mm of the current point: moved
    EXPECT_DOUBLE_EQ(set.perimeter[0].x, 0.2);
    EXPECT_EQ(index, 0);
    CheckModeClick(set, index, {1.9, 0.05});  // near point 2: made current, not moved
    EXPECT_EQ(index, 2);
    EXPECT_DOUBLE_EQ(set.perimeter[2].x, 2);
    CheckModeClick(set, index, {5, 5});  // near nothing
    EXPECT_EQ(index, 2);

    control_point_set none;
    int i = 3;
    // With no points the index is left as it was and the point returned has x 0.
    const geo_point p = CheckModeStep(none, i, true);
    EXPECT_EQ(i, 3);
    EXPECT_DOUBLE_EQ(p.x, 0);
}

}  // namespace
