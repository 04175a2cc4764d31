// The clearance check report through the built polycalc: the gap records it
// writes, the separation lines it returns and the contours it cuts apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "fs/fs.h"
#include "output/clearance_report.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// Runs the clearance check over rows of 0.1 squares and examines its three results: the gap
// records and report text in the folder, the points put in lines, and the contours changed in
// regions. A test fills regions through squares(), calls run() and reads the files back with
// file(). Both vectors live for the whole test, so a second run sees what the first one left in
// them.
struct clearance : ::testing::Test {
    void SetUp() override { ASSERT_EQ(bind_polycalc(), 0); }
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::vector<Tbase_shapeEx> regions;
    std::vector<geo_point> lines;

    // One region per square [x, x + 0.1] x [0, 0.1].
    void squares(std::initializer_list<double> xs) {
        // Each x opens a region of its own, so squares({0.0, 0.104}) gives two regions with a gap
        // of 0.104 - 0.1 = 0.004 between them.
        for (double x : xs) {
            Tbase_shapeEx r;
            r.set_current_tag(1);
            const geo_point p[] = {{x, 0}, {x + 0.1, 0}, {x + 0.1, 0.1}, {x, 0.1}};
            r.add_polygon(p, 4);
            regions.push_back(std::move(r));
        }
    }
    clearance_status run(int32_t op, double distance, const fs::path& where) {
        // The pointers are gathered afresh for each run, because adding to regions may move its
        // elements.
        std::vector<Tbase_shapeEx*> list;
        for (Tbase_shapeEx& r : regions) list.push_back(&r);
        return clearance_check_report(op, distance, list, lines, where);
    }
    clearance_status run(int32_t op, double distance) { return run(op, distance, folder.path()); }
    std::string file(const char* ext) const {
        return dova::platform::read_file(folder.path() / (std::string("safechk.dis") + ext)).value_or("<none>");
    }
};

double area(const Tbase_shapeEx& r) {
    double sum = 0.0;
    // The absolute value drops the contour's direction; a negative tag makes it count as a hole
    // and subtract.
    for (int32_t i = 0; i < r.size(); ++i) sum += std::fabs(r.at(i).get_area()) * (r.tags()[i] < 0 ? -1 : 1);
    return sum;
}

TEST_F(clearance, NarrowGapGivesOneRecordAndOneLineAcrossIt) {
    squares({0.0, 0.104});
    ASSERT_EQ(run(clearance_op_lines, 0.01), clearance_status::done);
    EXPECT_EQ(file(".rep"), "");
    const std::string pbn = file(".pbn");
    // One record is 56 bytes, and the fatal check also guards the memcpy below against a short
    // file.
    ASSERT_EQ(pbn.size(), 56u);
    clearance_gap_record r;
    std::memcpy(&r, pbn.data(), sizeof r);
    EXPECT_EQ(r.tag, 0);
    EXPECT_EQ(r.tag2, 0);
    // Regions are numbered from 1 here: 1 and 2 stand for regions[0] and regions[1].
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, 2);
    EXPECT_NEAR(r.distance, 0.004, 1e-9);
    EXPECT_NEAR(std::fabs(r.second_point.x - r.first_point.x), 0.004, 1e-9);

    // The line runs along the middle of the gap, across the pads' height.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x, 0.102, 1e-9);
    EXPECT_NEAR(lines[1].x, 0.102, 1e-9);
    EXPECT_NEAR(std::fabs(lines[1].y - lines[0].y), 0.1, 1e-4);
    // Lines only: the contours are untouched.
    EXPECT_NEAR(area(regions[0]), 0.01, 1e-12);
}

TEST_F(clearance, WideGapGivesNothing) {
    // The gap is 0.12 - 0.1 = 0.02, twice the checked distance.
    squares({0.0, 0.12});
    ASSERT_EQ(run(clearance_op_lines, 0.01), clearance_status::done);
    EXPECT_EQ(file(".pbn"), "");
    EXPECT_EQ(file(".rep"), "");
    EXPECT_TRUE(lines.empty());
}

TEST_F(clearance, CutTakesABandOfTheDistanceOutOfEveryGap) {
    // The middle square is near both others: it is cut twice, they once.
    squares({0.0, 0.104, 0.208});
    ASSERT_EQ(run(clearance_op_cut, 0.01), clearance_status::done);
    EXPECT_EQ(file(".pbn").size(), 2 * 56u);
    EXPECT_TRUE(lines.empty());
    // Bands of 0.01 centred in the 0.004 gaps take 0.003 off each side.
    EXPECT_NEAR(area(regions[0]), 0.097 * 0.1, 1e-6);
    // The middle square loses 0.003 on both sides: 0.1 - 2 * 0.003 = 0.094.
    EXPECT_NEAR(area(regions[1]), 0.094 * 0.1, 1e-6);
    EXPECT_NEAR(area(regions[2]), 0.097 * 0.1, 1e-6);
    geo_rect box;
    regions[1].get_bounds(box);
    // 0.104 + 0.003 = 0.107 on the left, 0.204 - 0.003 = 0.201 on the right.
    EXPECT_NEAR(box.x1, 0.107, 1e-6);
    EXPECT_NEAR(box.x2, 0.201, 1e-6);
}

TEST_F(clearance, UntouchedContoursKeepTheirPlaceBeforeThePieces) {
    squares({0.0, 0.104});
    // A second contour of the first region, far from everything.
    const geo_point far[] = {{-1, 0}, {-0.9, 0}, {-0.9, 0.1}, {-1, 0.1}};
    // The tag is set before the contour is added, so tag 7 identifies it afterwards: it goes in at
    // index 1 and must come out at index 0.
    regions[0].set_current_tag(7);
    regions[0].add_polygon(far, 4);
    ASSERT_EQ(run(clearance_op_cut, 0.01), clearance_status::done);
    ASSERT_EQ(regions[0].size(), 2);
    EXPECT_EQ(regions[0].tags()[0], 7);
    const geo_rect first = regions[0].at(0).get_bounds();
    EXPECT_NEAR(first.x1, -1.0, 1e-12);
    EXPECT_NEAR(std::fabs(regions[0].at(1).get_area()), 0.0097, 1e-6);
}

TEST_F(clearance, UnwritableReportStillGivesTheResult) {
    squares({0.0, 0.104, 0.208});
    const fs::path missing = folder.path() / "no" / "such" / "folder";
    ASSERT_EQ(run(clearance_op_cut, 0.01, missing), clearance_status::report_not_written);
    EXPECT_NEAR(area(regions[1]), 0.0094, 1e-6);
    // (The cut left gaps of exactly the distance: start again.)
    regions.clear();
    squares({0.0, 0.104, 0.208});
    ASSERT_EQ(run(clearance_op_lines, 0.01, missing), clearance_status::report_not_written);
    // Two gaps give two lines of two points each.
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(clearance, NothingHappensForNoRegionsOrABadDistance) {
    // A planted file shows whether a run touched the report at all.
    ASSERT_TRUE(dova::platform::save_file_atomically(folder.path() / "safechk.dis.pbn", "old"));
    EXPECT_EQ(run(clearance_op_cut, 0.01), clearance_status::done);
    EXPECT_EQ(file(".pbn"), "old");
    EXPECT_EQ(file(".rep"), "<none>");

    squares({0.0, 0.104});
    for (double bad : {0.0, -0.01, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(clearance_op_cut, bad), clearance_status::failed);
        // A refused distance must leave the square's full 0.1 * 0.1 as well as the old file.
        EXPECT_NEAR(area(regions[0]), 0.01, 1e-12);
        EXPECT_EQ(file(".pbn"), "old");
    }
}

}  // namespace
