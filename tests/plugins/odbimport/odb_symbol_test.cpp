/*
 * Feeds standard symbol names to the parser and checks the figure code and the shapes it builds,
 * without emitting any aperture. Each name goes through the parsed helper, which hands back the
 * symbol and, by reference, its code, where -1 means no figure. Outlines are then compared vertex
 * by vertex with expect_vertices. The last tests cover how the size fields in a name are split and
 * read, which explains the odd results for incomplete names in the outline table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odb_symbol.h"

namespace dova::odb {
namespace {

// An expected vertex: a point, or an arc about (x, y).
struct vtx {
    bool arc = false;
    // Angles are in degrees, counter-clockwise from the positive x axis. A point leaves start,
    // sweep and radius at 0, and the comparison demands those zeros of the parser too.
    double x = 0, y = 0, start = 0, sweep = 0, radius = 0;
};
vtx pt(double x, double y) { return {false, x, y, 0, 0, 0}; }
vtx arc(double cx, double cy, double start, double sweep, double radius) { return {true, cx, cy, start, sweep, radius}; }

void expect_vertices(const odb_symbol_shape& s, const std::vector<vtx>& want) {
    // A wrong count ends only this helper, not the calling test, and keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(s.vertices.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        const contour_vertex& v = s.vertices[k];
        EXPECT_EQ(v.is_arc, want[k].arc);
        EXPECT_NEAR(v.x, want[k].x, 1e-12);
        EXPECT_NEAR(v.y, want[k].y, 1e-12);
        EXPECT_NEAR(v.start_angle, want[k].start, 1e-4);
        EXPECT_NEAR(v.sweep, want[k].sweep, 1e-4);
        // Radii pass through single precision, so 1.3 arrives about 5e-8 off: within this
        // tolerance, but far outside the 1e-12 used for coordinates.
        EXPECT_NEAR(v.radius, want[k].radius, 1e-6);
    }
}

odb_symbol parsed(const std::string& name, double scale, int& code) {
    odb_symbol s;
    code = s.parse_standard(name, scale);
    return s;
}

TEST(OdbSymbol, NamesThatDefineNoFigure) {
    // Matching is case-sensitive, and a round or square name needs its number straight after the
    // letter: "r 10" fails although "rect 20 x 10" is accepted. The name is stored even when no
    // figure results.
    for (const char* name : {"R10", "r", "rabc", "r 10", "circle10", "s", "sq10", "el20x10", "moire10x2x3x4x5x6",
                             "hole10", "ths20x10x45x4x2", "thr20x10x45x4x2", "s_ths20x10x45x4x2",
                             "s_tho20x10x45x4x2", "sr_ths20x10x45x4x2", "rc_ths30x20x45x4x2x1",
                             "rc_tho30x20x45x4x2x1", "", "x"}) {
        SCOPED_TRACE(name);
        int code = 0;
        const odb_symbol s = parsed(name, 1, code);
        EXPECT_EQ(code, -1);
        EXPECT_TRUE(s.shapes.empty());
        EXPECT_EQ(s.name, name);
    }
}

TEST(OdbSymbol, RoundAndSquareCarryTheirSizeInTheBox) {
    int code = 0;
    odb_symbol r = parsed("r10", 0.001, code);
    EXPECT_EQ(code, 100);
    ASSERT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(r.shapes[0].kind, symbol_shape_circle);
    // The size is scaled first and then halved about the origin: 10 * 0.001 / 2 = 0.005.
    EXPECT_DOUBLE_EQ(r.shapes[0].box.min_x, -0.005);
    EXPECT_DOUBLE_EQ(r.shapes[0].box.min_y, -0.005);
    EXPECT_DOUBLE_EQ(r.shapes[0].box.max_x, 0.005);
    EXPECT_DOUBLE_EQ(r.shapes[0].box.max_y, 0.005);
    expect_vertices(r.shapes[0], {arc(0, 0, 0, 360, 0.01)});  // the radius field holds the diameter
    EXPECT_TRUE(r.simple_size);
    EXPECT_DOUBLE_EQ(r.width, 0.01);
    EXPECT_DOUBLE_EQ(r.scale, 0.001);

    // A negative size is not refused; it keeps code 100 and carries its sign into the diameter.
    odb_symbol neg = parsed("r-5", 0.001, code);
    EXPECT_EQ(code, 100);
    expect_vertices(neg.shapes[0], {arc(0, 0, 0, 360, -0.005)});

    odb_symbol tail = parsed("r10abc", 1, code);  // text after the number is ignored
    EXPECT_EQ(code, 100);
    EXPECT_DOUBLE_EQ(tail.width, 10);

    odb_symbol s = parsed("s20", 1, code);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(s.shapes[0].kind, symbol_shape_square);
    // The outline runs clockwise from the lower left corner and repeats it as a fifth point to
    // close.
    expect_vertices(s.shapes[0], {pt(-10, -10), pt(-10, 10), pt(10, 10), pt(10, -10), pt(-10, -10)});
    EXPECT_DOUBLE_EQ(s.shapes[0].box.max_x - s.shapes[0].box.min_x, 20);
}

// The height of a rect is whatever text is left after the width. "rect20" has no x, so its width
// reads as 0 and 20 becomes the height, giving a vertical line from -10 to 10. A corner list
// counts counter-clockwise from the upper right, so "x13" rounds the upper right and lower left; a
// list without 1 to 4, such as "x5", changes no corner.
TEST(OdbSymbol, OutlinesOfEveryKind) {
    const struct {
        const char* name;
        int code;
        int32_t kind;
        // Not every outline repeats its first vertex: plain rectangles do, those with rounded
        // corners or a corner list do not. A corner radius of 0 is still an arc, but with start 0
        // and sweep 360. donut_s is one contour, the outer loop counter-clockwise and the inner
        // one clockwise, joined at (10, 10) and (5, 5).
        std::vector<vtx> vertices;
    } rows[] = {
        {"rect20x10", 300, symbol_shape_contour, {pt(-10, -5), pt(-10, 5), pt(10, 5), pt(10, -5), pt(-10, -5)}},
        {"rect20", 300, symbol_shape_contour, {pt(0, -10), pt(0, 10), pt(0, 10), pt(0, -10), pt(0, -10)}},
        {"rect 20 x 10", 300, symbol_shape_contour, {pt(-10, -5), pt(-10, 5), pt(10, 5), pt(10, -5), pt(-10, -5)}},
        {"rect20x10xr2x13", 301, symbol_shape_contour, {arc(8, 3, 0, 90, 2), pt(-10, 5), arc(-8, -3, 180, 90, 2), pt(10, -5)}},
        {"rect20x10xr2", 301, symbol_shape_contour,
         {arc(8, 3, 0, 90, 2), arc(-8, 3, 90, 90, 2), arc(-8, -3, 180, 90, 2), arc(8, -3, 270, 90, 2)}},
        {"rect20x10xr0", 301, symbol_shape_contour,
         {arc(10, 5, 0, 360, 0), arc(-10, 5, 0, 360, 0), arc(-10, -5, 0, 360, 0), arc(10, -5, 0, 360, 0)}},
        {"rect20x10xc2x24", 302, symbol_shape_contour, {pt(10, 5), pt(-8, 5), pt(-10, 3), pt(-10, -5), pt(8, -5), pt(10, -3)}},
        {"rect20x10xc2", 302, symbol_shape_contour,
         {pt(10, 3), pt(8, 5), pt(-8, 5), pt(-10, 3), pt(-10, -3), pt(-8, -5), pt(8, -5), pt(10, -3), pt(10, 3)}},
        {"rect20x10xc2x5", 302, symbol_shape_contour, {pt(10, 5), pt(-10, 5), pt(-10, -5), pt(10, -5)}},
        {"oval20x10", 400, symbol_shape_stroke, {pt(-5, 0), pt(5, 0)}},
        {"oval10x30", 400, symbol_shape_stroke, {pt(0, -10), pt(0, 10)}},
        {"oval10x10", 400, symbol_shape_stroke, {pt(0, 0), pt(0, 0)}},
        {"di20x10", 500, symbol_shape_contour, {pt(10, 0), pt(0, 5), pt(-10, 0), pt(0, -5), pt(10, 0)}},
        {"oct30x20x4", 600, symbol_shape_contour,
         {pt(11, 10), pt(15, 6), pt(15, -6), pt(11, -10), pt(-11, -10), pt(-15, -6), pt(-15, 6), pt(-11, 10), pt(11, 10)}},
        {"donut_s20x10", 700, symbol_shape_contour,
         {pt(10, 10), pt(-10, 10), pt(-10, -10), pt(10, -10), pt(10, 10), pt(5, 5), pt(5, -5), pt(-5, -5), pt(-5, 5),
          pt(5, 5), pt(10, 10)}},
        {"hex_l20x10x3", 800, symbol_shape_contour, {pt(10, 0), pt(7, 5), pt(-7, 5), pt(-10, 0), pt(-7, -5), pt(7, -5), pt(10, 0)}},
        {"hex_x20x10x3l", 800, symbol_shape_contour, {pt(10, 0), pt(7, 5), pt(-7, 5), pt(-10, 0), pt(-7, -5), pt(7, -5), pt(10, 0)}},
        {"hex_s10x20x3", 800, symbol_shape_contour, {pt(5, 7), pt(0, 10), pt(-5, 7), pt(-5, -7), pt(0, -10), pt(5, -7), pt(5, 7)}},
        {"hexagon20", 800, symbol_shape_contour, std::vector<vtx>(7, pt(0, 0))},
        {"bfs10x5", 900, symbol_shape_contour,
         {pt(0, 0), pt(0, 5), pt(-5, 5), pt(-5, 0), pt(0, 0), pt(0, -5), pt(5, -5), pt(5, 0), pt(0, 0)}},
        {"bfr10", 900, symbol_shape_contour, {pt(0, 0), arc(0, 0, 90, 90, 5), pt(0, 0), arc(0, 0, 270, 90, 5), pt(0, 0)}},
        {"bf10", 900, symbol_shape_contour, {}},
        {"tri20x10", 1000, symbol_shape_contour, {pt(10, -5), pt(0, 5), pt(-10, -5), pt(10, -5)}},
        {"oval_h20x10", 1100, symbol_shape_contour, {arc(5, 0, 270, 180, 5), pt(-10, 5), pt(-10, -5), pt(5, -5)}},
        {"oval_h10x30", 1100, symbol_shape_contour, {arc(-10, 0, 270, 180, 15), pt(-5, 15), pt(-5, -15), pt(-10, -15)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int code = 0;
        const odb_symbol s = parsed(row.name, 1, code);
        EXPECT_EQ(code, row.code);
        ASSERT_EQ(s.shapes.size(), 1u);
        EXPECT_EQ(s.shapes[0].kind, row.kind);
        EXPECT_EQ(s.shapes[0].polarity, 1);
        expect_vertices(s.shapes[0], row.vertices);
    }
}

TEST(OdbSymbol, PensOfOvals) {
    int code = 0;
    // The pen is the shorter side and the stroke covers the rest: 20 - 10 = 10, from -5 to 5. With
    // equal sides the stroke has no length and the pen alone makes a disc.
    EXPECT_DOUBLE_EQ(parsed("oval20x10", 1, code).shapes[0].stroke_diameter, 10);
    EXPECT_DOUBLE_EQ(parsed("oval10x30", 1, code).shapes[0].stroke_diameter, 10);
    EXPECT_DOUBLE_EQ(parsed("oval10x10", 0.001, code).shapes[0].stroke_diameter, 0.01);
}

TEST(OdbSymbol, CornerArcsKeepSinglePrecisionRadiusAndExactCentres) {
    int code = 0;
    const odb_symbol s = parsed("rect20x10xr1.3", 1, code);
    ASSERT_EQ(s.shapes.size(), 1u);
    const contour_vertex& first = s.shapes[0].vertices[0];
    // Compared exactly, because the radius must be the float value widened to double, while the
    // centre below is worked out from the unrounded 1.3.
    EXPECT_EQ(first.radius, static_cast<double>(1.3f));
    EXPECT_NEAR(first.radius, 1.29999995, 1e-8);
    EXPECT_DOUBLE_EQ(first.x, 10 - 1.3);
    EXPECT_DOUBLE_EQ(first.y, 5 - 1.3);
}

TEST(OdbSymbol, DonutForms) {
    int code = 0;
    const odb_symbol round = parsed("donut_r20x10", 1, code);
    EXPECT_EQ(code, 700);
    ASSERT_EQ(round.shapes.size(), 2u);
    // The order matters: the clear disc of 10 has to follow the dark disc of 20 to cut the hole.
    const struct {
        uint8_t polarity;
        double diameter;
    } discs[] = {{1, 20}, {0, 10}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(round.shapes[k].kind, symbol_shape_circle);
        EXPECT_EQ(round.shapes[k].polarity, discs[k].polarity);
        EXPECT_DOUBLE_EQ(round.shapes[k].box.max_x - round.shapes[k].box.min_x, discs[k].diameter);
    }
    // The other forms have no figure: an aperture with the name only.
    const odb_symbol other = parsed("donut_o20x10x2", 1, code);
    EXPECT_EQ(code, 700);
    EXPECT_TRUE(other.shapes.empty());
}

TEST(OdbSymbol, MalformedFieldsReadAsZero) {
    int code = 0;
    const odb_symbol s = parsed("rectAxB", 1, code);
    // An unreadable field does not reject a rect name, unlike "rabc", which gives -1. The figure
    // shrinks to the origin but keeps its code and its shape.
    EXPECT_EQ(code, 300);
    for (const contour_vertex& v : s.shapes[0].vertices) {
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
    }
    const odb_symbol huge = parsed("rect1e400x10", 1, code);  // out of range: unreadable, 0
    EXPECT_EQ(huge.shapes[0].vertices[0].x, 0);
    // A bare rect or hex still yields one shape, whereas donut yields none because only its _r and
    // _s forms have a figure.
    EXPECT_EQ(parsed("rect", 1, code).shapes.size(), 1u);
    EXPECT_EQ(parsed("donut", 1, code).shapes.size(), 0u);
    EXPECT_EQ(parsed("hex", 1, code).shapes.size(), 1u);
}

TEST(OdbSymbol, FieldsShiftWhenOneIsMissing) {
    // The first two calls consume " 20 " and "10" with the x after each. What remains is " 3q",
    // which the third call leaves in place, so last can still read it as 3 and ignore the q.
    symbol_fields f(" 20 x10x 3q");
    EXPECT_EQ(f.next(), 20);
    EXPECT_EQ(f.next(), 10);
    EXPECT_EQ(f.next(), 0);  // no 'x' left: empty, the rest stays
    EXPECT_EQ(f.last(), 3);
    // Leading white space, a plus sign and a missing digit before the point are all accepted.
    EXPECT_EQ(symbol_field_value("\t+.5\r"), 0.5);
    EXPECT_EQ(symbol_field_value("a5"), 0);
}

}  // namespace
}  // namespace dova::odb
