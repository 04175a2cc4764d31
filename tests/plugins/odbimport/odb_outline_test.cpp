/*
 * Checks how profile and EDA records turn into vertices, with lengths in inches whatever the
 * file's unit. A line vertex is a point; an arc vertex holds its centre, start angle, signed sweep
 * and radius, and not its end point. An arc starts where the last kept vertex left off, so a
 * dropped record also shapes what follows. In EDA data a PKG or PIN line decides where the shapes
 * after it go.
 */
#include <gtest/gtest.h>

#include <vector>

#include "odb_eda_data.h"
#include "odb_profile.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

std::vector<contour_vertex> profile(std::string_view text) {
    std::vector<contour_vertex> out;
    auto lines = odb_line_reader::from_bytes(text);
    read_profile(lines, out);
    return out;
}

std::vector<odb_package> eda(std::string_view text) {
    std::vector<odb_package> table(3);  // a read starts from an empty table
    auto lines = odb_line_reader::from_bytes(text);
    odb_read_eda_data(lines, table);
    return table;
}

void expect_point(const contour_vertex& v, double x, double y) {
    EXPECT_FALSE(v.is_arc);
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_EQ(v.radius, 0);
}

// Here x and y are the centre. Angles are in degrees, and the sweep is positive counter-clockwise
// and negative clockwise.
void expect_arc(const contour_vertex& v, double x, double y, double start, double sweep, double radius) {
    EXPECT_TRUE(v.is_arc);
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_NEAR(v.start_angle, start, 1e-4);
    EXPECT_NEAR(v.sweep, sweep, 1e-4);
    EXPECT_NEAR(v.radius, radius, 1e-6);
}

TEST(OdbProfile, MillimetreRectangleInInches) {
    const auto v = profile("UNITS=MM\r\n#\r\nS P 0\r\nOB 0 0 I\r\nOS 100 0\r\nOS 100 50\r\nOS 0 50\r\nOS 0 0\r\nOE\r\nSE\r\n");
    // One OB and four OS records make five vertices; the closing point repeats the first and is
    // kept. The S, OE, SE and # lines add none.
    ASSERT_EQ(v.size(), 5u);
    expect_point(v[0], 0, 0);
    expect_point(v[1], 100 / 25.4, 0);
    expect_point(v[2], 100 / 25.4, 50 / 25.4);
    expect_point(v[4], 0, 0);
}

TEST(OdbProfile, RecordsBeyondReachArePassedOver) {
    // 3e6 inches in millimetres, a centre farther still: neither reaches the host,
    // and the arc after them starts from the last point kept.
    const auto v = profile("UNITS=MM\nOB 25.4 0 I\nOS 0 81408538\nOC 25.4 0 99999999999 0 N\nOC 25.4 0 0 0 N\nOE\n");
    ASSERT_EQ(v.size(), 2u);
    expect_point(v[0], 1, 0);
    // From (1, 0) back to (1, 0) about the origin is a full turn. Had the dropped OS point counted
    // as the start, the arc would begin at 90 degrees with a radius of millions of inches.
    expect_arc(v[1], 0, 0, 0, 360, 1);
}

TEST(OdbProfile, Arcs) {
    // An OC record gives the end, the centre and Y for clockwise. From (1, 0) to (0, 1) about the
    // origin is 90 degrees one way and -270 the other. An end equal to the start means a full
    // turn, not none. From (0, -2) to (2, 0) the angles run from 270 to 0, so 360 is added to the
    // end to get a sweep of 90.
    const struct {
        const char* name;
        const char* text;
        double start, sweep, radius;
    } rows[] = {
        {"quarter counter-clockwise", "OB 1 0 I\nOC 0 1 0 0 N\n", 0, 90, 1},
        {"three quarters clockwise", "OB 1 0 I\nOC 0 1 0 0 Y\n", 0, -270, 1},
        {"closed counter-clockwise", "OB 1 0 I\nOC 1 0 0 0 N\n", 0, 360, 1},
        {"closed clockwise", "OB 1 0 I\nOC 1 0 0 0 Y\n", 0, -360, 1},
        {"start past the end", "OB 0 -2 I\nOC 2 0 0 0 N\n", 270, 90, 2},
        {"radius 0", "OB 0 0 I\nOC 0 0 0 0 Y\n", 0, -360, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto v = profile(row.text);
        ASSERT_EQ(v.size(), 2u);
        expect_arc(v[1], 0, 0, row.start, row.sweep, row.radius);
    }
}

TEST(OdbProfile, UnitsLinesSetTheFactorOnce) {
    // A units line replaces the factor for the records after it: the second MM changes nothing,
    // INCH takes 1 2 as they are, and the form with a space sets millimetres again.
    const auto v = profile("UNITS=MM\nUNITS=MM\nOB 25.4 50.8\nUNITS=INCH\nOS 1 2\nUNITS MM\nOS 25.4 0\n");
    ASSERT_EQ(v.size(), 3u);
    expect_point(v[0], 1, 2);
    expect_point(v[1], 1, 2);
    expect_point(v[2], 1, 0);
}

TEST(OdbProfile, ShortRecordsAreIgnored) {
    // OB needs two numbers and OC four. The OS is kept although no OB came before it.
    const auto v = profile("OB 1\nOC 1 2 3\nOS 2 3\n");
    ASSERT_EQ(v.size(), 1u);
    expect_point(v[0], 2, 3);
}

TEST(OdbEdaData, PackageWithBodyAndPin) {
    // The RC before the PIN line is the package's body, the one after it the pin's outline.
    const auto t = eda("HDR x\nUNITS=INCH\nPKG 0805 0.08 -0.03 -0.03 0.03 0.03\nRC -0.05 -0.03 0.1 0.06\n"
                       "PIN 1 S -0.04 0 0 U U\nRC -0.05 -0.02 0.02 0.04\n");
    ASSERT_EQ(t.size(), 1u);
    const odb_package& p = t[0];
    EXPECT_EQ(p.name, "0805");
    EXPECT_EQ(p.index, 0);
    ASSERT_EQ(p.outline.size(), 1u);
    EXPECT_EQ(p.outline[0].kind, odb_shape_kind::rectangle);
    ASSERT_EQ(p.outline[0].vertices.size(), 2u);
    expect_point(p.outline[0].vertices[0], -0.05, -0.03);
    // The second vertex of a rectangle is its width and height, not the opposite corner.
    expect_point(p.outline[0].vertices[1], 0.1, 0.06);
    ASSERT_EQ(p.pins.size(), 1u);
    const odb_pin& pin = p.pins[0];
    EXPECT_EQ(pin.name, "1");
    EXPECT_EQ(pin.type, 0);
    EXPECT_DOUBLE_EQ(pin.x, -0.04);
    EXPECT_DOUBLE_EQ(pin.y, 0);
    ASSERT_EQ(pin.outline.size(), 1u);
    expect_point(pin.outline[0].vertices[0], -0.05, -0.02);
    expect_point(pin.outline[0].vertices[1], 0.02, 0.04);
}

TEST(OdbEdaData, PinTypes) {
    // S gives 0, T gives 1 and B gives 2. A pin line that ends after the name is still a pin, with
    // type 0.
    const auto t = eda("PKG P\nPIN 2 T 0 0 0 E Y\nPIN 3 B 1 1 0\nPIN 4 S 0 0\nPIN 5\n");
    ASSERT_EQ(t[0].pins.size(), 4u);
    EXPECT_EQ(t[0].pins[0].type, 1);
    EXPECT_EQ(t[0].pins[1].type, 2);
    EXPECT_EQ(t[0].pins[2].type, 0);
    EXPECT_EQ(t[0].pins[3].type, 0);
}

// Each record and each contour is a shape of its own, so a pin outline of a
// rectangle and a circle stays a rectangle and a circle.
TEST(OdbEdaData, EachRecordAndContourIsOneShape) {
    const auto t = eda("PKG P\nPIN 1 S 0 0\nRC 0 0 1 2\nCR 0 0 0.01\nSQ 1 1 0.5\n"
                       "CT\nOB 1 0 I\nOC 0 1 0 0 N\nOS 0 0\nOE\nOB 5 5 H\nOS 6 5\nOE\nCE\nOS 9 9\n");
    const auto& outline = t[0].pins[0].outline;
    // The five are RC, CR, SQ and the two contours between CT and CE.
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline[0].kind, odb_shape_kind::rectangle);
    EXPECT_EQ(outline[1].kind, odb_shape_kind::circle);
    ASSERT_EQ(outline[1].vertices.size(), 1u);
    // A circle is one arc vertex that turns fully about its centre.
    expect_arc(outline[1].vertices[0], 0, 0, 0, 360, 0.01);
    EXPECT_EQ(outline[2].kind, odb_shape_kind::rectangle);
    // SQ gives the centre and half the side: centre (1, 1) and 0.5 make the corner (0.5, 0.5) and
    // a size of 1 by 1.
    expect_point(outline[2].vertices[0], 0.5, 0.5);
    expect_point(outline[2].vertices[1], 1, 1);
    EXPECT_EQ(outline[3].kind, odb_shape_kind::contour);
    ASSERT_EQ(outline[3].vertices.size(), 3u);
    expect_point(outline[3].vertices[0], 1, 0);
    expect_arc(outline[3].vertices[1], 0, 0, 0, 90, 1);
    expect_point(outline[3].vertices[2], 0, 0);
    // The OS after OE has no contour to join.
    EXPECT_EQ(outline[4].vertices.size(), 2u);
}

TEST(OdbEdaData, ClockwiseContourArc) {
    const auto t = eda("PKG P\nOB 1 0 I\nOC 0 1 0 0 Y\nOE\n");
    expect_arc(t[0].outline[0].vertices[1], 0, 0, 0, -270, 1);
}

TEST(OdbEdaData, RecordsGoToTheirOwnPackage) {
    // The PIN and RC before the first PKG have no owner and are dropped. PKG B also ends pin 1 of
    // A, so the RC after it is the body of B.
    const auto t = eda("PIN 9 T 0 0\nRC 0 0 1 1\nPKG A\nPIN 1 S 0 0\nCR 0 0 1\nPKG B\nRC 0 0 3 3\nFID C 1 2\n");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].pins.size(), 1u);
    EXPECT_EQ(t[0].outline.size(), 0u);
    EXPECT_EQ(t[0].pins[0].outline.size(), 1u);
    EXPECT_EQ(t[1].index, 1);
    EXPECT_EQ(t[1].name, "B");
    EXPECT_EQ(t[1].outline.size(), 1u);
    EXPECT_EQ(t[1].pins.size(), 0u);
}

TEST(OdbEdaData, MillimetreFilesGiveInches) {
    // The half side of 25.4 mm is 1 inch, so the square about the origin has its corner at (-1,
    // -1) and a size of 2 by 2.
    const auto t = eda("UNITS=MM\nPKG P\nCR 25.4 0 2.54\nPIN 1 T 12.7 -25.4 0\nSQ 0 0 25.4\n");
    expect_arc(t[0].outline[0].vertices[0], 1, 0, 0, 360, 0.1);
    EXPECT_DOUBLE_EQ(t[0].pins[0].x, 0.5);
    EXPECT_DOUBLE_EQ(t[0].pins[0].y, -1);
    expect_point(t[0].pins[0].outline[0].vertices[0], -1, -1);
    expect_point(t[0].pins[0].outline[0].vertices[1], 2, 2);
}

TEST(OdbEdaData, MissingFileLeavesAnEmptyTable) {
    // Starts with two entries to show that the table is emptied even when there is no file to
    // read.
    std::vector<odb_package> table(2);
    odb_read_eda_data(std::filesystem::path("/nonexistent/data"), table);
    EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace dova::odb
