/*
 * Feeds short ODB++ feature texts to the user symbol reader and checks the shapes that come out,
 * with lengths in inches and polarity 1 for dark, 0 for clear. read_symbol turns a text into an
 * odb_user_symbol, whose primitives follow the order of the records. Two tests go further: they
 * put symbols in a feature_host's library, then read a layer whose $ table names them, and check
 * the apertures and items the host recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "feature_host.h"
#include "odb_user_symbol.h"

namespace dova::odb {
namespace {

using test::host_primitive;
using shape = host_primitive::shape;

// The reader gets only a view of the bytes, so they must live until the read ends; a temporary
// string built in the call, as in the orientation test, does.
odb_user_symbol read_symbol(const std::string& name, std::string_view bytes) {
    odb_user_symbol s;
    odb_line_reader lines = odb_line_reader::from_bytes(bytes);
    odb_read_user_symbol(s, name, lines);
    return s;
}

TEST(OdbUserSymbol, PadsPlaceTheirSymbolsFigure) {
    // With no UNITS line, sizes are mils and coordinates inches, so r50 gives a box 0.05 wide. The
    // final 1 turns the pad by 90 degrees, which must leave the centre at (1, 0).
    const odb_user_symbol s = read_symbol("pad1", "$0 r50\nP 1 0 0 P 0 1\n");
    EXPECT_EQ(s.name, "pad1");
    ASSERT_EQ(s.primitives.size(), 1u);
    const odb_symbol_shape& circle = s.primitives[0];
    EXPECT_EQ(circle.kind, symbol_shape_circle);
    EXPECT_NEAR(circle.box.max_x - circle.box.min_x, 0.05, 1e-12);
    ASSERT_EQ(circle.vertices.size(), 1u);
    EXPECT_NEAR(circle.vertices[0].x, 1, 1e-12);
    EXPECT_NEAR(circle.vertices[0].y, 0, 1e-12);

    // A layer naming the symbol gets an aperture of that figure: a circle
    // of radius 0.025 about (1, 0).
    feature_host h;
    h.library.add("pad1") = s;
    h.read("top", "$0 pad1\nP 0 0 0 P 0 0\n");
    ASSERT_EQ(h.host.apertures.size(), 1u);
    EXPECT_EQ(h.host.apertures[0].name, "pad1");
    ASSERT_EQ(h.host.apertures[0].primitives.size(), 1u);
    // The layer's pad sits at (0, 0), so the 1 in x comes from the offset stored within the
    // symbol.
    const host_primitive& p = h.host.apertures[0].primitives[0];
    EXPECT_EQ(p.type, shape::circle);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.size, 0.05, 1e-12);
    EXPECT_EQ(h.host.items[0].dcode, 10);
}

TEST(OdbUserSymbol, PadOrientationTurnsClockwise) {
    // The rectangle's first corner (-0.01, -0.005), turned clockwise by the
    // pad's angle.
    struct row {
        const char* orientation;
        double x, y;
    };
    // Both sine and cosine of 45 degrees. Turning clockwise by t takes (x, y) to (x cos t + y sin
    // t, y cos t - x sin t), so 90 degrees gives (y, -x).
    const double c = std::sqrt(0.5);
    const row rows[] = {
        {"1", -0.005, 0.01},                                     // 90 clockwise
        {"5", -0.005, 0.01},                                     // the same, never mirrored
        {"8 45", -0.01 * c - 0.005 * c, 0.01 * c - 0.005 * c},  // 45 clockwise
        {"0", -0.01, -0.005},
        {"9 -90", 0.005, -0.01},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.orientation);
        const odb_user_symbol s = read_symbol("s", std::string("$0 rect20x10\nP 0 0 0 P 0 ") + r.orientation + "\n");
        ASSERT_EQ(s.primitives.size(), 1u);
        EXPECT_NEAR(s.primitives[0].vertices[0].x, r.x, 1e-12);
        EXPECT_NEAR(s.primitives[0].vertices[0].y, r.y, 1e-12);
    }

    std::vector<odb_symbol_shape> track(1);
    track[0].kind = symbol_shape_stroke;
    track[0].stroke_diameter = 0.01;
    track[0].add_point(1, 0);
    track[0].add_point(2, 0);
    std::vector<odb_symbol_shape> placed;
    // The angle here counts counterclockwise, unlike a pad's: 270 takes (1, 0) to (0, -1), and
    // adding the place (10, 20) gives (10, 19). The point (2, 0) ends at (10, 18).
    odb_place_primitives({10, 20}, 270, placed, track);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].kind, symbol_shape_stroke);
    EXPECT_EQ(placed[0].stroke_diameter, 0.01);
    EXPECT_EQ(placed[0].vertices[0].x, 10);  // quarter turns are exact
    EXPECT_EQ(placed[0].vertices[0].y, 19);
    EXPECT_EQ(placed[0].vertices[1].y, 18);
}

TEST(OdbUserSymbol, LinesArcsAndContours) {
    // UNITS=MM makes coordinates millimetres and symbol sizes microns: 25.4 becomes 1 in, and
    // r254, or 0.254 mm, becomes 0.01 in. Two lines, an arc and two contours make five shapes; the
    // empty surface, text and barcode add none.
    const odb_user_symbol s = read_symbol("s",
                                          "UNITS=MM\n$0 r254\n$1 rect10x10\n"
                                          "L 0 0 25.4 0 0 P 0\n"
                                          "L 0 0 25.4 0 1 P 0\n"
                                          "A 25.4 0 -25.4 0 0 0 0 P 0 Y\n"
                                          "OB 0 0 H\nOS 25.4 0\nOS 25.4 25.4\nOE\n"
                                          "OB 0 0\nOS 1 0\nOS 1 1\nOE\n"
                                          "S P 0\nSE\nT 0 0 standard P 0 1 1 1 'X' 1\nB 0 0\n");
    ASSERT_EQ(s.primitives.size(), 5u);
    const odb_symbol_shape& line = s.primitives[0];
    EXPECT_EQ(line.kind, symbol_shape_stroke);
    EXPECT_NEAR(line.stroke_diameter, 0.01, 1e-12);
    EXPECT_NEAR(line.vertices[1].x, 1, 1e-12);
    EXPECT_EQ(s.primitives[1].stroke_diameter, 0);  // a rectangle has no simple size

    const odb_symbol_shape& arc = s.primitives[2];
    EXPECT_EQ(arc.kind, symbol_shape_arc);
    ASSERT_EQ(arc.vertices.size(), 1u);
    // The arc runs from (1, 0) to (-1, 0) about the origin, and its Y means clockwise, hence the
    // negative sweep.
    EXPECT_NEAR(arc.vertices[0].radius, 1, 1e-6);
    EXPECT_NEAR(arc.vertices[0].sweep, -180, 1e-4);

    EXPECT_EQ(s.primitives[3].kind, symbol_shape_contour);
    EXPECT_EQ(s.primitives[3].polarity, 0);
    EXPECT_NEAR(s.primitives[3].vertices[2].y, 1, 1e-12);
    EXPECT_EQ(s.primitives[4].polarity, 1);
}

// A pad turns every shape of its symbol, keeping each shape's polarity,
// and a square off the quarter turns becomes a turned contour.
TEST(OdbUserSymbol, PlacedShapesKeepTheirForm) {
    const odb_user_symbol donut = read_symbol("d", "$0 donut_r20x10\nP 1 1 0 P 0 0\n");
    ASSERT_EQ(donut.primitives.size(), 2u);
    // The outer round has to come before the hole, or it would paint the cleared centre over.
    EXPECT_EQ(donut.primitives[0].polarity, 1);
    EXPECT_EQ(donut.primitives[1].polarity, 0);

    const odb_user_symbol square = read_symbol("q", "$0 s20\nP 0 0 0 P 0 8 45\nP 0 0 0 P 0 1\n");
    ASSERT_EQ(square.primitives.size(), 2u);
    EXPECT_EQ(square.primitives[0].kind, symbol_shape_contour);
    // Half the side is 0.01, so the corner (-0.01, -0.01) lies 0.01 * sqrt(2) from the centre, and
    // 45 degrees clockwise brings it onto the negative x axis.
    EXPECT_NEAR(square.primitives[0].vertices[0].x, -0.01 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(square.primitives[0].vertices[0].y, 0, 1e-12);
    EXPECT_EQ(square.primitives[1].kind, symbol_shape_square);
}

TEST(OdbUserSymbol, LayersFindUserSymbolsByName) {
    feature_host h;
    h.library.add("paste_476x100") = read_symbol("paste_476x100", "$0 r50\nP 0 0 0 P 0 0\n");
    h.library.add("thr20x10x0x4x2") = read_symbol("thr20x10x0x4x2", "$0 s10\nP 0 0 0 P 0 0\n");
    // A symbol without shapes still takes an aperture and its number, which is why r10 after it
    // gets 12 and not 11.
    h.library.add("empty");
    h.read("top",
           "$0 paste_476x100\n$1 thr20x10x0x4x2\n$2 empty\n$3 r10 I\n$4 thr20x10x0x4x2\n"
           "P 0 0 0 P 0 0\nL 0 0 1 1 0 P 0\nP 0 0 1 P 0 0\nP 0 0 4 P 0 0\n");
    // paste_476x100 goes by no name: no aperture, whatever the job defines.
    EXPECT_EQ(h.host.items[0].dcode, -1);
    EXPECT_EQ(h.host.items[1].dcode, -1);
    // A user symbol wins over the thermal its name describes.
    ASSERT_EQ(h.host.apertures.size(), 3u);
    EXPECT_EQ(h.host.apertures[0].name, "thr20x10x0x4x2");
    ASSERT_EQ(h.host.apertures[0].primitives.size(), 1u);
    EXPECT_EQ(h.host.apertures[0].primitives[0].type, shape::rect);
    EXPECT_EQ(h.host.items[2].dcode, 10);
    EXPECT_TRUE(h.host.apertures[1].primitives.empty());
    EXPECT_EQ(h.host.apertures[2].number, 12);
    // Named again in the same table, a user symbol keeps its aperture.
    EXPECT_EQ(h.host.items[3].dcode, 10);
}

TEST(OdbUserSymbol, RecordsOutsideTheTableAddNothing) {
    // Only $0 exists, so 3, -1 and 2147483647 name no symbol. The last is the largest 32-bit int:
    // a bounds check that added one to it would overflow. The valid pad at the end shows that
    // reading goes on past such records.
    const odb_user_symbol s =
        read_symbol("s", "$0 r10\nP 0 0 3 P 0 0\nL 0 0 1 1 -1 P 0\nA 1 0 -1 0 0 0 2147483647 P 0 N\nP 0 0 0 P 0 0\n");
    ASSERT_EQ(s.primitives.size(), 1u);
    EXPECT_EQ(s.primitives[0].kind, symbol_shape_circle);
}

}  // namespace
}  // namespace dova::odb

namespace dova::odb {
namespace {

// Features inside a user symbol keep their own polarity: a clear pad clears
// what its symbol draws dark (a donut's hole is left alone), clear lines and
// arcs clear, and a clear surface's islands clear while its holes draw.
TEST(OdbUserSymbol, ClearFeaturesStayClear) {
    // The expected polarities are in output order, and their number counts too: a clear donut pad
    // must leave one shape, not two.
    struct row { const char* name; const char* features; std::vector<int> polarities; };
    const row rows[] = {
        {"dark pad of a donut", "$0 donut_r20x10\nP 1 1 0 P 0 0\n", {1, 0}},
        {"clear pad of a donut", "$0 donut_r20x10\nP 1 1 0 N 0 0\n", {0}},
        {"clear round pad", "$0 r20\nP 1 1 0 N 0 0\n", {0}},
        {"lines", "$0 r10\nL 0 0 1 0 0 P 0\nL 0 0 1 0 0 N 0\n", {1, 0}},
        {"arcs", "$0 r10\nA 1 0 -1 0 0 0 0 N 0 Y\nA 1 0 -1 0 0 0 0 P 0 Y\n", {0, 1}},
        {"dark surface", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nOB 0.2 0.2 H\nOS 0.5 0.2\nOS 0.5 0.5\nOE\nSE\n", {1, 0}},
        {"clear surface", "S N 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nOB 0.2 0.2 H\nOS 0.5 0.2\nOS 0.5 0.5\nOE\nSE\n", {0, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const odb_user_symbol s = read_symbol("s", r.features);
        std::vector<int> polarities;
        for (const odb_symbol_shape& shape : s.primitives) polarities.push_back(shape.polarity);
        EXPECT_EQ(polarities, r.polarities);
    }
}

}  // namespace
}  // namespace dova::odb
