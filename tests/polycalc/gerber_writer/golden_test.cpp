// The writer's text, compared byte for byte with hand-checked files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gerber_writer/gerber_writer.h"
#include "list_builder.h"

namespace polycalc {
namespace {

using test::list_builder;
using test::point_vertex;

// Opening lines shared by the expected texts, up to the aperture definitions. Line ends are bare
// \n here, because \r is added only when a file is written.
const std::string header_24 = "%FSTAX24Y24*%\n%MOIN*%\n%SFA1.000B1.000*%\n\n%MIA0B0*%\n%IPPOS*%\n\n";
// The same opening for 2.6 numbers, used by the clamping case and by all reduced writer texts.
const std::string header_26 = "%FSTAX26Y26*%\n%MOIN*%\n%SFA1.000B1.000*%\n\n%MIA0B0*%\n%IPPOS*%\n\n";

// Passes the digits on unchecked, so a case can ask for a format outside the supported range, as
// inch(1, 9) does to show the clamping to 2 and 6.
gerber_options inch(int int_digits, int dec_digits) {
    gerber_options o;
    o.int_digits = int_digits;
    o.dec_digits = dec_digits;
    return o;
}

// Works on its own copy, so calls can be nested around inch() inside the table.
gerber_options with_oblong_lines(gerber_options o) {
    o.oblong_lines = true;
    return o;
}

gerber_options with_rect_regions(gerber_options o) {
    o.rect_regions = true;
    return o;
}

// One list and the complete text it must give. build fills an empty builder, and expected includes
// the header and the closing M02.
struct golden_case {
    const char* name;
    std::function<void(list_builder&)> build;
    gerber_options options;
    std::string expected;
};

// The table is built on the first call, from within a test, when the header strings it is joined
// from are already initialised.
const std::vector<golden_case>& golden_cases() {
    static const std::vector<golden_case> cases = {
        {"empty list", [](list_builder&) {}, inch(2, 4), header_24 + "%ADD10C,0.00000*%\n\n%LNtop*%\nM02*\n"},
        {"round flash", [](list_builder& b) { b.round(1, 1, 1, 0.05); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.05000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX010000Y010000D03*\nM02*\n"},
        {"line leaves out the unchanged Y", [](list_builder& b) { b.line(1, {0, 0}, {2, 0}, 0.01); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.01000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX000000Y000000D02*\n"
             "G01X020000D01*\nM02*\n"},
        {"digits clamped to 2 and 6", [](list_builder& b) { b.round(1, 1, 1, 0.05); }, inch(1, 9),
         header_26 +
             "%ADD10C,0.00000*%\n%ADD11C,0.05000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX01000000Y01000000D03*\nM02*\n"},
        {"negative coordinates keep the sign before the padding",
         [](list_builder& b) { b.round(1, 1.5, -0.25, 0.05).round(1, -0.0000004, -0.00004, 0.05); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.05000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX015000Y-002500D03*\n"
             "X000000Y-000000D03*\nM02*\n"},
        {"a flash circle and a draw circle of one size get two apertures",
         [](list_builder& b) { b.round(1, 0, 0, 0.01).line(2, {0, 0}, {1, 1}, 0.01).round(3, 1, 1, 0.01); },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.01000*%\n%ADD12C,0.01000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\n"
             "X000000Y000000D03*\nG54D12*\nX000000Y000000D02*\nG01X010000Y010000D01*\nG54D11*\n"
             "X010000Y010000D03*\nM02*\n"},
        {"leading clear shapes are not written but their apertures are defined",
         [](list_builder& b) { b.round(-1, 0, 0, 0.02).round(-2, 0, 0, 0.03).round(3, 1, 1, 0.05); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.02000*%\n%ADD12C,0.03000*%\n%ADD13C,0.05000*%\n\n%LNtop*%\n%LPD*%\n"
             "G54D13*\nX010000Y010000D03*\nM02*\n"},
        {"a polarity change selects the aperture again",
         [](list_builder& b) { b.round(1, 0, 0, 0.05).round(-2, 0.1, 0, 0.05).round(-3, 0.2, 0, 0.05).round(0, 0.3, 0, 0.05); },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.05000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX000000Y000000D03*\n%LPC*%\n"
             "G54D11*\nX001000Y000000D03*\nX002000Y000000D03*\n%LPD*%\nG54D11*\nX003000Y000000D03*\nM02*\n"},
        {"short axis-parallel lines become obround flashes",
         [](list_builder& b) {
             // An obround covers the line plus its round ends and is flashed at the midpoint. The
             // first line, 0.5 long and 0.1 wide, gives 0.6 by 0.1 at X 0.25; the second gives 0.1
             // by 0.3 at (1, 0.1). The diagonal is not parallel to an axis and the last line, 1.5,
             // is too long, so both are drawn with the plain 0.1 circle.
             b.line(1, {0, 0}, {0.5, 0}, 0.1).line(1, {1, 0}, {1, 0.2}, 0.1).line(1, {0, 0}, {0.3, 0.4}, 0.1)
                 .line(1, {0, 0}, {0, 1.5}, 0.1);
         },
         with_oblong_lines(inch(2, 4)),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11O,0.60000X0.10000*%\n%ADD12O,0.10000X0.30000*%\n%ADD13C,0.10000*%\n\n"
             "%LNtop*%\n%LPD*%\nG54D11*\nX002500Y000000D03*\nG54D12*\nX010000Y001000D03*\nG54D13*\n"
             "X000000Y000000D02*\nG01X003000Y004000D01*\nX000000Y000000D02*\nG01Y015000D01*\nM02*\n"},
        {"closed polygon writes each corner once and closes on point 0",
         [](list_builder& b) { b.polygon(1, {{0, 0}, {2, 0}, {2, 1}, {0, 0}}); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n\n%LNtop*%\n%LPD*%\nG54D10*\nG36*\nG01X000000Y000000D02*\nX020000D01*\n"
             "Y010000*\nX000000Y000000*\nG37*\nM02*\n"},
        {"near points and a polygon that reduces to two points",
         [](list_builder& b) {
             // Points 0.000001 apart count as one. The first polygon keeps three corners and
             // closes on its first point. The second keeps only (0, 0) and (1, 0), which enclose
             // no area, so no region is written for it.
             b.polygon(1, {{0, 0}, {0.000001, 0}, {2, 0}, {2, 1}}).polygon(1, {{0, 0}, {1, 0}, {1.000001, 0}});
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n\n%LNtop*%\n%LPD*%\nG54D10*\nG36*\nG01X000000Y000000D02*\nX020000D01*\n"
             "Y010000*\nX000000Y000000*\nG37*\nM02*\n"},
        {"small rectangles are rectangle flashes unless regions are asked for",
         [](list_builder& b) {
             // The flash sits at the centre of the rectangle: 0.5 by 0.25 from the origin gives
             // X002500Y001250, and the corners (1, 1) and (1.2, 1.1) give 0.2 by 0.1 at (1.1,
             // 1.05). A four-point polygon is recognised as a rectangle as well.
             b.polygon(1, {{0, 0}, {0.5, 0}, {0.5, 0.25}, {0, 0.25}}).rect(1, 1, 1, 1.2, 1.1);
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11R,0.50000X0.25000*%\n%ADD12R,0.20000X0.10000*%\n\n%LNtop*%\n%LPD*%\n"
             "G54D11*\nX002500Y001250D03*\nG54D12*\nX011000Y010500D03*\nM02*\n"},
        {"rectangles as regions",
         [](list_builder& b) {
             // The same shapes as above, now without R apertures: both regions select the
             // zero-size aperture 10. The polygon keeps its own corner order, while the rect runs
             // up its left side first. Each step changes one coordinate, so only that one is
             // written.
             b.polygon(1, {{0, 0}, {0.5, 0}, {0.5, 0.25}, {0, 0.25}}).rect(1, 1, 1, 1.2, 1.1);
         },
         with_rect_regions(inch(2, 4)),
         header_24 +
             "%ADD10C,0.00000*%\n\n%LNtop*%\n%LPD*%\nG54D10*\nG36*\nG01X000000Y000000D02*\nX005000D01*\n"
             "Y002500*\nX000000*\nY000000*\nG37*\nG54D10*\nG36*\nG01X010000Y010000D02*\nY011000D01*\n"
             "X012000*\nY010000*\nX010000*\nG37*\nM02*\n"},
        {"a full circle keeps equal ends, a tiny sweep is not drawn",
         [](list_builder& b) { b.arc(1, {0.01, 1, 1, 1, 0, 0.0005}).arc(1, {0.01, 1, 1, 1, 0, 360}); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.01000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX015000Y010000D02*\n"
             "G75*\nG03X015000Y010000I-005000J000000D01*\nG74*\nM02*\n"},
        {"clockwise arc and a short arc whose ends print alike",
         [](list_builder& b) { b.arc(1, {0.01, 0, 0, 2, 90, 0}).arc(1, {0.01, 0, 0, 0.00002, 0, 90}); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.01000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX000000Y010000D02*\n"
             "G75*\nG02X010000Y000000I000000J-010000D01*\nG74*\nM02*\n"},
        {"arc polygon region",
         [](list_builder& b) {
             b.arc_polygon(1, {point_vertex(0, 0), point_vertex(1, 0), {0, 1, 0.5, 1, -90, 90}, point_vertex(0, 1)});
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n\n%LNtop*%\n%LPD*%\nG54D10*\nG36*\nG01X000000Y000000D02*\nG01X010000D01*\n"
             "G75*\nG03X010000Y010000I000000J005000D01*\nG74*\nG01X000000D01*\nG01X000000Y000000D01*\nG37*\n"
             "M02*\n"},
        {"layer names: the first of two at one shape, none on skipped clear shapes",
         [](list_builder& b) {
             // A and B belong to the leading clear shape, which is not written, so neither name
             // appears. C is kept over D because it came first. E opens a new layer, after which
             // polarity and aperture are stated again even though both are unchanged. Aperture 11
             // stays defined for the skipped shape.
             b.name("A").name("B").round(-1, 0, 0, 0.02).name("C").name("D").round(2, 0, 0, 0.05).name("E").round(
                 3, 1, 0, 0.05);
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.02000*%\n%ADD12C,0.05000*%\n\n%LNC*%\n%LPD*%\nG54D12*\n"
             "X000000Y000000D03*\n%LNE*%\n%LPD*%\nG54D12*\nX010000Y000000D03*\nM02*\n"},
        {"single-point arc polyline draws a zero-length stroke",
         [](list_builder& b) { b.arc_polyline(1, {point_vertex(1, 1, 0.02)}); }, inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.02000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX010000Y010000D02*\nG01*\n"
             "Y010000D01*\nM02*\n"},
        {"arc polyline of points and an arc",
         [](list_builder& b) {
             // The repeated point (1, 0) adds no stroke. The arc starts at that same point and
             // ends at (1, 1), so the final stroke to (0, 1) needs only its X.
             b.arc_polyline(1, {point_vertex(0, 0, 0.02), point_vertex(1, 0, 0.02), point_vertex(1, 0, 0.02),
                                {0.02, 1, 0.5, 1, -90, 90}, point_vertex(0, 1, 0.02)});
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.02000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX000000Y000000D02*\nG01*\n"
             "X010000D01*\nG75*\nG03X010000Y010000I000000J005000D01*\nG74*\nG01*\nX000000D01*\nM02*\n"},
        {"shapes shrunk to nothing are dropped, not written as positive apertures",
         [](list_builder& b) {
             // A negative round, a zero round, a negative line width and a rectangle with no width
             // in X. None of them may leave an aperture behind, so the remaining flash gets number
             // 11, the first one free.
             b.round(1, 0, 0, -0.01).round(1, 0, 0, 0).line(1, {0, 0}, {1, 1}, -0.02).rect(1, 0, 0, 0, 1).round(
                 1, 1, 1, 0.05);
         },
         inch(2, 4),
         header_24 +
             "%ADD10C,0.00000*%\n%ADD11C,0.05000*%\n\n%LNtop*%\n%LPD*%\nG54D11*\nX010000Y010000D03*\nM02*\n"},
    };
    return cases;
}

TEST(gerber_golden, main_writer_texts) {
    for (const golden_case& c : golden_cases()) {
        SCOPED_TRACE(c.name);
        // A new builder for each case keeps tags and names from carrying over into the next one.
        list_builder b;
        c.build(b);
        const gerber_text t = render_gerber(b.list, "top", c.options);
        // Checked first, since a refused list has an empty text and the comparison would only hide
        // the reason.
        ASSERT_EQ(t.status, gerber_status::written);
        EXPECT_EQ(t.text, c.expected);
    }
}

TEST(gerber_golden, millimetre_output_scales_sizes_and_coordinates) {
    list_builder b;
    // Lengths are scaled by 25.4: the 0.01 circle becomes 0.254, and the obround is (0.5 + 0.01) *
    // 25.4 = 12.954 long. With three decimals X 1 prints as 025400 and the line's midpoint, 0.25
    // inch, as 006350.
    b.round(1, 1, 0.5, 0.01).line(1, {0, 0}, {0.5, 0}, 0.01);
    gerber_options o = inch(3, 3);
    o.metric = true;
    o.oblong_lines = true;
    const gerber_text t = render_gerber(b.list, "top", o);
    EXPECT_EQ(t.text,
              "%FSTAX33Y33*%\n%MOMM*%\n%SFA1.000B1.000*%\n\n%MIA0B0*%\n%IPPOS*%\n\n%ADD10C,0.00000*%\n"
              "%ADD11C,0.25400*%\n%ADD12O,12.95400X0.25400*%\n\n%LNtop*%\n%LPD*%\nG54D11*\n"
              "X025400Y012700D03*\nG54D12*\nX006350Y000000D03*\nM02*\n");
}

TEST(gerber_golden, coordinate_numbers) {
    // multiplier is ten to the number of decimals, and width is the total digit count without a
    // minus sign.
    struct row {
        const char* name;
        double value;
        int width;
        double scale;
        int64_t multiplier;
        const char* expected;
    };
    // The printed number is value * scale * multiplier, rounded, then padded with zeros. 1.5 *
    // 10000 gives 15000 and so "015000". -0.00004 gives -0.4, which rounds to zero but keeps its
    // sign, while a value under 1e-6 loses it. 100 gives seven digits in a width of six and is not
    // cut, which is why render_gerber has to widen the format beforehand.
    const row rows[] = {
        {"positive, zero-padded", 1.5, 6, 1, 10000, "015000"},
        {"negative, minus before the padding", -0.25, 6, 1, 10000, "-002500"},
        {"below 1e-6 is an unsigned zero", -0.0000004, 6, 1, 10000, "000000"},
        {"rounds to zero but keeps its minus", -0.00004, 6, 1, 10000, "-000000"},
        {"half rounds up", 2.5, 2, 1, 1, "03"},
        {"millimetres", 1, 6, 25.4, 10000, "254000"},
        {"more digits than the width print whole", 100, 6, 1, 10000, "1000000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(format_coord_digits(r.value, r.width, r.scale, r.multiplier), r.expected);
    }
    char text[gerber_coord_text_size] = {};
    const double point[2] = {1.5, -0.25};
    // The formatter writes both coordinates into one buffer and takes its width from the two digit
    // counts, here 2 + 4.
    plain_coord_formatter(text, 2, 4, point, 1.0, 10000);
    EXPECT_STREQ(text, "X015000Y-002500");
}

TEST(gerber_golden, reduced_writer_texts) {
    const char* names[] = {"top", "mid", "bot"};
    struct row {
        const char* name;
        std::function<void(list_builder&)> build;
        std::string expected_body;
    };
    // Shared by the two cases that draw with 0.01 and flash with 0.05. The empty list has its own
    // text, as it defines aperture 10 alone.
    const std::string apertures = "%ADD10C,0.00000*%\n%ADD11C,0.01000*%\n%ADD12C,0.05000*%\n\n";
    const row rows[] = {
        {"no shapes still names three layers", [](list_builder&) {},
         "%ADD10C,0.00000*%\n\n%LNtop*%\n%LNtop*%\n%LNmid*%\n%LNbot*%\n"},
        {"chained lines and a jump to layer 3",
         [](list_builder& b) {
             // A line that starts where the last one ended needs no move, so the first three form
             // one chain. The fourth starts at (2, 0.5) after an end at (2, 2): a move is needed,
             // but only its Y is written. Going from tag 1 to tag 3 still writes the name of the
             // empty middle layer, so the names keep their order.
             b.line(1, {0, 0}, {1, 0}, 0.01).line(1, {1, 0}, {1, 1}, 0.01).line(1, {1, 1}, {2, 2}, 0.01).line(
                  1, {2, 0.5}, {3, 0.5}, 0.01).round(3, 0, 0, 0.05);
         },
         apertures +
             "%LNtop*%\n%LPD*%\nG54D11*\nX00000000Y00000000D02*\nG01X01000000D01*\nY01000000D01*\n"
             "X02000000Y02000000D01*\nY00500000D02*\nX03000000D01*\n%LNmid*%\n%LNbot*%\n%LPD*%\nG54D12*\n"
             "X00000000Y00000000D03*\n"},
        {"a line after an arc sets linear interpolation again",
         [](list_builder& b) { b.arc(1, {0.01, 0, 0, 2, 0, 90}).line(1, {0, 1}, {0, 2}, 0.01).round(2, 0, 0, 0.05); },
         apertures +
             "%LNtop*%\n%LPD*%\nG54D11*\nX01000000Y00000000D02*\nG75*\nG03X00000000Y01000000I-01000000J00000000D01*\n"
             "G74*\nX00000000Y01000000D02*\nG01Y02000000D01*\n%LNmid*%\n%LPD*%\nG54D12*\nX00000000Y00000000D03*\n"
             "%LNbot*%\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        list_builder b;
        r.build(b);
        // The formatter is passed explicitly, so its padding to eight digits shows in every
        // coordinate of the expected bodies.
        const gerber_text t = render_gerber_reduced(b.list, names, plain_coord_formatter, false);
        ASSERT_EQ(t.status, gerber_status::written);
        EXPECT_EQ(t.text, header_26 + r.expected_body + "M02*\n");
    }
}

}  // namespace
}  // namespace polycalc
