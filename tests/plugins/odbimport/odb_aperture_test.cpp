/*
 * Checks how symbol names and shape records become apertures in a recording host, and how arcs
 * become points. Most aperture cases go from a name through parsing to emission, then compare the
 * recorded primitives in order, with their dark or light polarity. Aperture numbers come from a
 * counter in the module state that starts at 10, so a figure that needs a pen gets 11, the pen
 * having taken 10. The symbol count is a separate value owned by the caller, which some figures
 * raise and others leave alone. The flattening cases call the path function directly, without a
 * host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "odb_aperture.h"
#include "odb_flatten.h"
#include "odb_thermal.h"
#include "symbol_host.h"

namespace dova::odb {
namespace {

using test::host_aperture;
using test::host_primitive;
using shape = host_primitive::shape;

// Defines the aperture of a symbol name as the features reader does: the
// parsed figure when there is one, else the thermal emitter.
int32_t define(symbol_host& h, const std::string& name, double scale, int32_t& symbol_count) {
    odb_symbol s;
    const int code = s.parse_standard(name, scale);
    // The parse code is handed on with the symbol, so the choice between parsed figure and thermal
    // is made inside emit_standard_symbol, not here.
    return emit_standard_symbol(h.state, s, code, symbol_count);
}

// An expected primitive; for a track (x, y)-(x2, y2) and size its width.
struct prim {
    shape type;
    bool dark;
    // For a rectangle, size is the width and height_or_x2 the height; for a circle, size is the
    // diameter and the last two fields stay unused.
    double x, y, size, height_or_x2 = 0, y2 = 0;
};

void expect_primitives(const host_aperture& a, const std::vector<prim>& want) {
    // The sizes must match before the loop, which indexes the recorded list by the expected count.
    ASSERT_EQ(a.primitives.size(), want.size()) << a.name;
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("primitive " + std::to_string(k));
        const host_primitive& p = a.primitives[k];
        const prim& w = want[k];
        EXPECT_EQ(p.type, w.type);
        EXPECT_EQ(p.dark, w.dark);
        EXPECT_NEAR(p.size, w.size, 1e-6);
        switch (w.type) {
        case shape::track:
            EXPECT_NEAR(p.x, w.x, 1e-6);
            EXPECT_NEAR(p.y, w.y, 1e-6);
            EXPECT_NEAR(p.x2, w.height_or_x2, 1e-6);
            EXPECT_NEAR(p.y2, w.y2, 1e-6);
            break;
        case shape::rect:
            // A rectangle adds its height check and then shares the centre check with the circle.
            EXPECT_NEAR(p.height, w.height_or_x2, 1e-6);
            [[fallthrough]];
        default:
            EXPECT_NEAR(p.x, w.x, 1e-6);
            EXPECT_NEAR(p.y, w.y, 1e-6);
        }
    }
}

prim circle(bool dark, double d) { return {shape::circle, dark, 0, 0, d}; }
prim rect(bool dark, double x, double y, double w, double h) { return {shape::rect, dark, x, y, w, h}; }
// Spokes are light tracks, so they cut into the dark figure drawn before them; the width comes
// first, ahead of the two end points.
prim spoke(double width, double x1, double y1, double x2, double y2) { return {shape::track, false, x1, y1, width, x2, y2}; }

TEST(OdbSymbolAperture, StandardSymbols) {
    {
        symbol_host h;
        int32_t count = 0;
        EXPECT_EQ(define(h, "r10", 0.001, count), 10);
        ASSERT_EQ(h.host.apertures.size(), 1u);
        EXPECT_EQ(h.host.apertures[0].requested, 10);
        EXPECT_EQ(h.host.apertures[0].name, "r10");
        expect_primitives(h.host.apertures[0], {circle(true, 0.01)});
        EXPECT_EQ(count, 0);
    }
    {
        symbol_host h;
        int32_t count = 3;
        // The pen takes number 10 and the oval 11. The pen's diameter is the short side, 10, and
        // its track runs from -5 to 5, since (20 - 10) / 2 = 5. The count goes from 3 to 4
        // although two apertures were defined.
        EXPECT_EQ(define(h, "oval20x10", 1, count), 11);
        EXPECT_EQ(count, 4);
        ASSERT_EQ(h.host.apertures.size(), 2u);
        EXPECT_EQ(h.host.apertures[0].requested, 10);
        EXPECT_EQ(h.host.apertures[0].name, "Round");
        expect_primitives(h.host.apertures[0], {circle(true, 10)});
        EXPECT_EQ(h.host.apertures[1].requested, 11);
        EXPECT_EQ(h.host.apertures[1].name, "oval20x10");
        expect_primitives(h.host.apertures[1], {{shape::track, true, -5, 0, 10, 5, 0}});
    }
    {
        symbol_host h;
        int32_t count = 0;
        EXPECT_EQ(define(h, "s20", 1, count), 10);
        expect_primitives(h.host.apertures[0], {rect(true, 0, 0, 20, 20)});
    }
    {
        symbol_host h;
        int32_t count = 0;
        define(h, "rect20x10xr2", 1, count);
        ASSERT_EQ(h.host.apertures[0].primitives.size(), 1u);
        EXPECT_EQ(h.host.apertures[0].primitives[0].type, shape::polygon);
        // 80 equals four corners of 20 points each, the number a quarter turn flattens to in the
        // path test below.
        EXPECT_EQ(h.host.apertures[0].primitives[0].points.size(), 80u);
    }
    {
        symbol_host h;
        int32_t count = 0;
        EXPECT_EQ(define(h, "donut_r20x10", 1, count), 10);
        // Order matters: the light inner circle has to follow the dark outer one to cut the hole.
        expect_primitives(h.host.apertures[0], {circle(true, 20), circle(false, 10)});
        // No figure: the aperture keeps its name and number, nothing in it.
        EXPECT_EQ(define(h, "donut_o20x10x2", 1, count), 11);
        EXPECT_EQ(h.host.apertures[1].name, "donut_o20x10x2");
        EXPECT_TRUE(h.host.apertures[1].primitives.empty());
        EXPECT_EQ(h.host.calls_out_of_order, 0);
    }
}

TEST(OdbSymbolAperture, ArcRecordsAreStrokedWithTheirPen) {
    symbol_host h;
    odb_symbol_shape arc;
    arc.kind = symbol_shape_arc;
    arc.stroke_diameter = 2;
    // An arc about (1, 1) with radius 5, from 0 to 90 degrees, so it runs from (6, 1) to (1, 6).
    // Angles here are in degrees and the radius comes last, unlike odb_path_vertex, which takes
    // radians and has the radius before the angles.
    arc.vertices.push_back({true, 1, 1, 0, 90, 5});
    int32_t count = 0;
    EXPECT_EQ(emit_symbol_aperture(h.state, count, "user", {arc}), 11);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(h.host.apertures.size(), 2u);
    expect_primitives(h.host.apertures[0], {circle(true, 2)});
    const auto& tracks = h.host.apertures[1].primitives;
    ASSERT_EQ(tracks.size(), 19u);  // 20 points of a quarter turn
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        EXPECT_EQ(tracks[k].type, shape::track);
        EXPECT_EQ(tracks[k].size, 2);
        EXPECT_NEAR(std::hypot(tracks[k].x - 1, tracks[k].y - 1), 5, 1e-9);
        if (k > 0) {
            // Exact equality is meant: each track starts at the very point where the one before
            // ended, so the stroke has no gaps.
            EXPECT_EQ(tracks[k].x, tracks[k - 1].x2);
        }
    }
    EXPECT_NEAR(tracks.front().x, 6, 1e-9);
    EXPECT_NEAR(tracks.back().y2, 6, 1e-9);
}

TEST(OdbSymbolAperture, NumbersComeFromOneCounterWhateverTheHostOffers) {
    odb_module_state state;  // no host entries at all
    int32_t count = 0;
    odb_symbol s;
    s.parse_standard("oval20x10", 1);
    // The oval still uses up 10 for its pen and 11 for itself without a host to record them, so
    // numbering does not depend on which callbacks exist.
    EXPECT_EQ(emit_symbol_aperture(state, count, s.name, s.shapes), 11);
    EXPECT_EQ(emit_symbol_aperture(state, count, "none", {}), 12);
    EXPECT_EQ(state.odb_next_dcode, 13);
    state.odb_next_dcode = INT32_MAX;  // the counter stops rather than wrapping
    EXPECT_EQ(emit_symbol_aperture(state, count, "last", {}), INT32_MAX);
    EXPECT_EQ(emit_symbol_aperture(state, count, "last", {}), INT32_MAX);
}

TEST(OdbThermal, ApertureFigures) {
    // A spoke of these round thermals reaches 20 from the centre, the full outer diameter and not
    // the radius, so it passes well beyond the edge at 10. At 45 degrees that is 20 * 0.7071068 =
    // 14.142136 along each axis.
    const double d45 = 14.142136;
    const struct {
        const char* name;
        int32_t result;
        // The expected symbol count after starting from 0; the rows with "ths" or "thr" in the
        // name raise it by one, those with "tho" leave it alone.
        int32_t counted;
        std::vector<std::string> names;
        // In "rc_ths30x20x45x4x2x1" the inner rectangle is 28 by 18, the outer less 1 on each
        // side. Spokes start at x = 5 and -5, since (30 - 20) / 2 = 5, and run the half diagonal,
        // sqrt(15 * 15 + 10 * 10) = 18.027756, at 45 degrees. That adds 12.747549 on each axis and
        // ends at x = 17.747549. For 20 by 30 the starting points lie on the y axis instead.
        std::vector<prim> last;  // primitives of the last aperture
    } rows[] = {
        {"ths20x10x45x4x2", 11, 1, {"Round", "Round"},
         {circle(true, 20), circle(false, 10), spoke(2, 0, 0, d45, d45), spoke(2, 0, 0, -d45, d45), spoke(2, 0, 0, -d45, -d45),
          spoke(2, 0, 0, d45, -d45)}},
        {"ths20x10x0x3x2", 11, 1, {"Round", "Round"},
         {circle(true, 20), circle(false, 10), spoke(2, 0, 0, 20, 0), spoke(2, 0, 0, -10, 17.320508),
          spoke(2, 0, 0, -10, -17.320508)}},
        {"thr20x10x45x4x2", 11, 1, {"Round", "micro"},
         {circle(true, 20), circle(false, 10), spoke(2, 0, 0, d45, d45), spoke(2, 0, 0, -d45, d45), spoke(2, 0, 0, -d45, -d45),
          spoke(2, 0, 0, d45, -d45)}},
        {"s_ths20x10x0x2x2", 10, 1, {"macro"},
         {rect(true, 0, 0, 20, 20), rect(false, 0, 0, 10, 10), spoke(2, 0, 0, 20, 0), spoke(2, 0, 0, -20, 0)}},
        {"sr_ths20x10x90x1x2", 10, 1, {"macro"}, {rect(true, 0, 0, 20, 20), circle(false, 10), spoke(2, 0, 0, 0, 20)}},
        {"ths20x10x45x0x2", 11, 1, {"Round", "Round"}, {circle(true, 20), circle(false, 10)}},
        {"s_tho20x10x45x4x2", 10, 0, {"macro"},
         {rect(true, 0, 0, 20, 20), rect(false, 0, 0, 10, 10), rect(false, 5.292893, 5.292893, 3.414214, 3.414214),
          rect(false, -5.292893, 5.292893, 3.414214, 3.414214), rect(false, -5.292893, -5.292893, 3.414214, 3.414214),
          rect(false, 5.292893, -5.292893, 3.414214, 3.414214)}},
        {"s_tho20x10x0x4x2", 10, 0, {"macro"},
         {rect(true, 0, 0, 20, 20), rect(false, 0, 0, 10, 10), rect(false, 0, 0, 20, 2), rect(false, 0, 0, 2, 20)}},
        {"s_tho20x10x-45x4x2", 10, 0, {"macro"},
         {rect(true, 0, 0, 20, 20), rect(false, 0, 0, 10, 10), rect(false, 5.292893, 5.292893, 3.414214, 3.414214),
          rect(false, -5.292893, 5.292893, 3.414214, 3.414214), rect(false, -5.292893, -5.292893, 3.414214, 3.414214),
          rect(false, 5.292893, -5.292893, 3.414214, 3.414214)}},
        {"rc_ths30x20x45x4x2x1", 10, 1, {"macro"},
         {rect(true, 0, 0, 30, 20), rect(false, 0, 0, 28, 18), spoke(2, 5, 0, 17.747549, 12.747549),
          spoke(2, 5, 0, 17.747549, -12.747549), spoke(2, -5, 0, -17.747549, 12.747549),
          spoke(2, -5, 0, -17.747549, -12.747549)}},
        {"rc_ths20x30x45x4x2x1", 10, 1, {"macro"},
         {rect(true, 0, 0, 20, 30), rect(false, 0, 0, 18, 28), spoke(2, 0, 5, 12.747549, 17.747549),
          spoke(2, 0, 5, -12.747549, 17.747549), spoke(2, 0, -5, -12.747549, -17.747549),
          spoke(2, 0, -5, 12.747549, -17.747549)}},
        {"rc_ths30x20x90x4x2x1", 10, 1, {"macro"},
         {rect(true, 0, 0, 30, 20), rect(false, 0, 0, 28, 18), rect(false, 0, 0, 30, 2), rect(false, 0, 0, 2, 20)}},
        {"rc_tho30x20x45x4x2x1", 10, 0, {"Rectangle"},
         {rect(true, 0, 0, 30, 20), rect(false, 15, 10, 4.828427, 4.828427), rect(false, -15, 10, 4.828427, 4.828427),
          rect(false, -15, -10, 4.828427, 4.828427), rect(false, 15, -10, 4.828427, 4.828427)}},
        {"rc_tho30x20x0x4x2x1", 10, 0, {"Rectangle"},
         {rect(true, 0, 0, 30, 20), rect(false, 0, 0, 30, 2), rect(false, 0, 0, 2, 20)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        symbol_host h;
        int32_t count = 0;
        EXPECT_EQ(define(h, row.name, 1, count), row.result);
        EXPECT_EQ(count, row.counted);
        ASSERT_EQ(h.host.apertures.size(), row.names.size());
        for (std::size_t k = 0; k < row.names.size(); ++k) {
            EXPECT_EQ(h.host.apertures[k].name, row.names[k]);
            EXPECT_EQ(h.host.apertures[k].requested, static_cast<int32_t>(10 + k));
            EXPECT_EQ(h.host.apertures[k].number, static_cast<int32_t>(10 + k));
        }
        expect_primitives(h.host.apertures.back(), row.last);
        // The figure is defined last, so the number returned is the highest one used and the
        // counter stands just above it.
        EXPECT_EQ(h.state.odb_next_dcode, row.result + 1);
    }
}

TEST(OdbThermal, PenOfTheRingThermals) {
    symbol_host h;
    int32_t count = 0;
    define(h, "thr20x10x45x4x2", 1, count);
    // The ring is (20 - 10) / 2 = 5 wide, and that is the pen for "thr", though its spokes are
    // still cut 2 wide; "ths" below takes the gap as its pen, 2 * 0.001 = 0.002.
    expect_primitives(h.host.apertures[0], {circle(true, 5)});  // the ring's width
    symbol_host g;
    define(g, "ths20x10x45x4x2", 0.001, count);
    expect_primitives(g.host.apertures[0], {circle(true, 0.002)});  // the gap
}

TEST(OdbThermal, NamesThatDefineNothing) {
    // Several names differ from accepted ones in a single field: an angle of 30 instead of 45, 3
    // or 5 gaps instead of 4, or "45.0" where "45" is accepted. Others have spoke counts that are
    // too large, negative or beyond 32 bits.
    for (const char* name : {"s_tho20x10x30x4x2", "s_tho20x10x45x3x2", "rc_ths30x20x30x4x2x1", "rc_tho30x20x45x5x2x1",
                             "rc_tho30x20x45.0x4x2x1", "ths20x10x45x361x2", "thr20x10x45x100000000x2",
                             "s_ths20x10x45x2147483647x2", "sr_ths20x10x0x99999999999x2", "rc_ths30x20x-2147483648x4x2x1", "el20x10", "moire20x10",
                             "hole20", "th", "r10", ""}) {
        SCOPED_TRACE(name);
        symbol_host h;
        int32_t count = 5;
        odb_symbol s;
        s.parse_standard(name, 1);
        // The thermal emitter is called directly, not through define, because a plain name such as
        // "r10" would get its ordinary aperture there and never show that this emitter turns it
        // down.
        EXPECT_EQ(emit_thermal_symbol(h.state, s, count), -1);
        EXPECT_EQ(count, 5);
        EXPECT_TRUE(h.host.apertures.empty());
        // A rejected name uses no number, so the next aperture still gets 10.
        EXPECT_EQ(h.state.odb_next_dcode, 10);
    }
}

TEST(OdbThermal, FieldsThatDoNotReadAreZero) {
    // The scan stops at the first field that does not read.
    symbol_host h;
    int32_t count = 0;
    // Angle, spoke count and gap all end up zero, which leaves the two circles and no spokes. Each
    // name in this test takes two numbers, pen and figure, so the results go 11, 13, 15 and the
    // figures sit at indexes 1, 3 and 5.
    EXPECT_EQ(define(h, "ths20x10xAx4x2", 1, count), 11);
    expect_primitives(h.host.apertures[1], {circle(true, 20), circle(false, 10)});
    EXPECT_EQ(define(h, "ths 20x10x0x1x2", 1, count), 13);  // blanks before a number are skipped
    expect_primitives(h.host.apertures[3], {circle(true, 20), circle(false, 10), spoke(2, 0, 0, 20, 0)});
    EXPECT_EQ(define(h, "ths20 x10x0x1x2", 1, count), 15);  // but an 'x' must follow the number directly
    // The outer 20 was read before the scan stopped, so the inner diameter is zero, yet its light
    // circle is still emitted.
    expect_primitives(h.host.apertures[5], {circle(true, 20), circle(false, 0)});
}

TEST(OdbFlatten, PointCounts) {
    const double deg = 3.141592653589793 / 180;
    // Arcs are cut into steps of 5 degrees: the whole steps in the sweep, plus the start, plus the
    // exact end. A full turn gives 72 + 2 = 74 points, 90 degrees 18 + 2 = 20, and 7 degrees 1 + 2
    // = 3. The huge sweep stops at 146, which is 144 steps or two turns, so a bad value cannot ask
    // for unbounded memory; NaN yields a single point.
    const struct {
        const char* name;
        odb_path_vertex v;
        std::size_t points;
    } rows[] = {
        {"full turn", {0, 0, 1, 0, 360 * deg}, 74},
        {"seven degrees", {0, 0, 1, 0, 7 * deg}, 3},
        {"quarter clockwise", {0, 0, 1, 0, -90 * deg}, 20},
        {"quarter", {0, 0, 1, 0, 90 * deg}, 20},
        {"plain point", {3, 4, 1, 0, 0}, 1},
        {"hostile sweep", {0, 0, 1, 0, 1e300}, 146},
        {"not a number", {0, 0, 1, 0, std::nan("")}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(flatten_odb_path({&row.v, 1}).size(), row.points);
    }
}

TEST(OdbFlatten, ArcPointsRunFromStartToEnd) {
    const double deg = 3.141592653589793 / 180;
    // A plain point followed by an arc about (1, 2) that starts at 90 degrees and sweeps back by
    // 90. Its 20 points run from (1, 4) to (3, 2), which makes 21 in all. The last field is a
    // sweep and not an end angle: 90 - 90 = 0 puts the end on the right of the centre.
    const odb_path_vertex path[] = {{9, 9, 0, 0, 0}, {1, 2, -2, 90 * deg, -90 * deg}};
    const std::vector<geo_point> p = flatten_odb_path(path);
    ASSERT_EQ(p.size(), 21u);
    EXPECT_EQ(p[0].x, 9);
    EXPECT_NEAR(p[1].x, 1, 1e-12);  // a negative radius draws as its size
    EXPECT_NEAR(p[1].y, 4, 1e-12);
    // One step of 5 degrees clockwise from 90 is 85, and cos 85 equals sin 5.
    EXPECT_NEAR(p[2].x, 1 + 2 * std::sin(5 * deg), 1e-12);  // clockwise
    EXPECT_NEAR(p[20].x, 3, 1e-12);
    EXPECT_NEAR(p[20].y, 2, 1e-12);
    EXPECT_NEAR(p[19].x, p[20].x, 1e-9);  // the accumulated last step meets the end
    EXPECT_TRUE(flatten_odb_path({}).empty());
}

}  // namespace
}  // namespace dova::odb
