// What the reader hands the host for small inputs, one behaviour each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fake_host.h"
#include "gerber_reader.h"

namespace {

using namespace dova;
using test::fake_host;
using test::host_item;
using test::host_primitive;

constexpr double tol = 1e-9;

// Keeps the host together with the result of its read, so a test can look at both what was
// reported and what the host received.
struct read_run {
    fake_host host;
    gerber::gerber_read_result result;
};

// Runs one read against a fresh host. A null options pointer leaves the format to the file. The
// run lives on the heap, so the host keeps one address during the read and after the return.
std::unique_ptr<read_run> read(std::string_view text, const GerberReadOptions* options = nullptr,
                               int32_t renumber_from = 0) {
    auto r = std::make_unique<read_run>();
    // Has to be set before the read, because apertures get their numbers while the file is being
    // read.
    r->host.renumber_from = renumber_from;
    r->result = gerber::read_gerber(text, "C:\\jobs\\top.gbr", r->host.callbacks(), r->host.work(), options);
    return r;
}

// Picks items of one kind in the order they arrived. The pointers lead into h.items, so they hold
// only while that host exists and its list is unchanged.
std::vector<const host_item*> items_of(const fake_host& h, host_item::kind k) {
    std::vector<const host_item*> out;
    for (const host_item& i : h.items)
        if (i.type == k) out.push_back(&i);
    return out;
}

TEST(GerberReader, FlashesAndTracesUseTheNumbersTheHostGives) {
    // The host numbers from 500, so D10 becomes 500 and D11 becomes 501. Items must carry those
    // answers rather than the file's own D-codes.
    const auto r = read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.05*%%ADD11R,0.1X0.2*%\n"
                        "D10*X10000Y0D03*D11*X0Y10000D03*D10*X0Y0D02*X20000Y0D01*M02*",
                        nullptr, 500);
    ASSERT_TRUE(r->result.complete) << r->result.error;
    ASSERT_EQ(r->host.apertures.size(), 2u);
    EXPECT_EQ(r->host.apertures[0].requested, 10);
    EXPECT_EQ(r->host.apertures[1].requested, 11);
    ASSERT_EQ(r->host.items.size(), 3u);
    EXPECT_EQ(r->host.items[0].dcode, 500);
    EXPECT_EQ(r->host.items[1].dcode, 501);
    EXPECT_EQ(r->host.items[2].dcode, 500);
    EXPECT_EQ(r->host.items[2].type, host_item::kind::trace);
    // Without layer options the whole file goes into one layer, named after the last part of the
    // path.
    ASSERT_EQ(r->host.layers.size(), 1u);
    EXPECT_EQ(r->host.layers[0].name, "top.gbr");
    EXPECT_EQ(r->host.calls_out_of_order, 0);
}

TEST(GerberReader, StandardAperturesBecomeHostPrimitives) {
    const auto r = read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.5X0.25*%%ADD11O,1.0X0.5*%%ADD12P,1X4X45X0.1X0.2*%"
                        "%ADD13R,0.3X0.1*%M02*");
    ASSERT_EQ(r->host.apertures.size(), 4u);
    const auto& c = r->host.apertures[0].primitives;
    ASSERT_EQ(c.size(), 2u);
    // The order matters: the hole is a clear primitive and can only cut into a disc that was
    // painted before it.
    EXPECT_TRUE(c[0].dark);
    EXPECT_FALSE(c[1].dark);  // the hole clears
    EXPECT_DOUBLE_EQ(c[1].size, 0.25);
    const auto& o = r->host.apertures[1].primitives;
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].type, host_primitive::shape::track);  // round-ended
    EXPECT_DOUBLE_EQ(o[0].size, 0.5);
    // An oblong of 1.0 by 0.5 is a stroke with a 0.5 pen, so its centre line is 1.0 - 0.5 = 0.5
    // long.
    EXPECT_DOUBLE_EQ(o[0].x2 - o[0].x, 0.5);
    const auto& p = r->host.apertures[2].primitives;
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(p[0].points.size(), 4u);
    // The outer diameter 1 gives a radius of 0.5, and 0.5 times the cosine of 45 degrees is the
    // square root of 0.125, about 0.354.
    EXPECT_NEAR(p[0].points[0].x, std::sqrt(0.125), tol);  // first vertex at 45 degrees
    EXPECT_EQ(p[1].type, host_primitive::shape::rect);     // rectangular hole
    EXPECT_FALSE(p[1].dark);
    EXPECT_EQ(r->host.apertures[3].primitives[0].type, host_primitive::shape::rect);
}

TEST(GerberReader, MillimetresAndFormatsBecomeInches) {
    struct row {
        const char* name;
        const char* text;
        double x, y, size;
    } rows[] = {
        {"mm, leading omitted", "%FSLAX33Y33*%%MOMM*%%ADD10C,0.254*%D10*X25400Y-12700D03*M02*", 1.0, -0.5, 0.01},
        {"inch, trailing omitted", "%FSTAX23Y23*%%MOIN*%%ADD10C,0.01*%D10*X015Y-2D03*M02*", 1.5, -20.0, 0.01},
        {"incremental", "%FSLIX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X10000Y10000D02*X5000Y-20000D03*M02*", 1.5, -1.0, 0.01},
        {"G71 and G91 of old files", "%FSLAX33Y33*%G71*G91*%ADD10C,2.54*%D10*X25400Y0D02*X25400Y0D03*M02*", 2.0, 0.0,
         0.1},
        {"decimal point written", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1.25Y-0.5D03*M02*", 1.25, -0.5, 0.01},
    };
    // The host gets inches whatever the file uses. In 3.3 millimetres, X25400 is 25.4 mm, or 1
    // inch. In trailing-omitted 2.3, "015" is 01.5. In the incremental row the flash adds to the
    // move before it: 1.0 + 0.5 = 1.5 and 1.0 - 2.0 = -1.0.
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const auto r = read(rw.text);
        ASSERT_TRUE(r->result.complete) << r->result.error;
        const auto flashes = items_of(r->host, host_item::kind::flash);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_NEAR(flashes[0]->x, rw.x, tol);
        EXPECT_NEAR(flashes[0]->y, rw.y, tol);
        // Aperture sizes are converted along with coordinates: 0.254 mm becomes 0.01 inch.
        EXPECT_NEAR(r->host.apertures.at(0).primitives.at(0).size, rw.size, tol);
    }
}

TEST(GerberReader, OptionsOverrideTheFileFormat) {
    // An RS-274D file: no format statement, no apertures; D-codes pass unchanged.
    const std::string text = "G90*\nD15*\nX1000Y2000D03*\nX1500Y2500D03*\nM02*\n";
    GerberReadOptions opt;
    opt.absolute = 1;
    opt.inch = 0;
    // With this value digits count from the right: 1000 in 3.2 is 10.00 mm. Counted from the left
    // it would be 100.
    opt.zero_suppression = 1;
    opt.integer_digits = 3;
    opt.decimal_digits = 2;
    const auto r = read(text, &opt);
    ASSERT_TRUE(r->result.complete) << r->result.error;
    const auto flashes = items_of(r->host, host_item::kind::flash);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0]->dcode, 15);
    EXPECT_NEAR(flashes[0]->x, 10.0 / 25.4, tol);
    EXPECT_NEAR(flashes[1]->y, 25.0 / 25.4, tol);

    // Options also win over a format statement in the file.
    const auto r2 = read("%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*X100Y0D03*M02*", &opt);
    // X100 is 1.00 mm under the options. The file's own 2.4 inch format would have made it 0.01
    // inch.
    EXPECT_NEAR(items_of(r2->host, host_item::kind::flash).at(0)->x, 1.0 / 25.4, tol);
}

TEST(GerberReader, ArcsGoToTheHostCounterClockwise) {
    struct row {
        const char* name;
        const char* body;
        double cx, cy, d, start, end;
    } rows[] = {
        {"full circle in multi quadrant", "G75*X10000Y0D02*G03X10000Y0I-10000J0D01*", 0, 0, 2, 0, 360},
        {"clockwise quarter", "G75*X0Y10000D02*G02X10000Y0I0J-10000D01*", 0, 0, 2, 0, 90},
        {"counter-clockwise three quarters", "G75*X10000Y0D02*G03X0Y-10000I-10000J0D01*", 0, 0, 2, 0, 270},
        {"single quadrant picks the centre", "G74*X10000Y0D02*G03X0Y10000I10000J0D01*", 0, 0, 2, 0, 90},
        {"single quadrant clockwise", "G74*X-10000Y0D02*G02X0Y10000I10000J0D01*", 0, 0, 2, 90, 180},
    };
    // A clockwise arc is reported with its ends swapped: the quarter from (0, 1) to (1, 0) runs
    // from 90 down to 0 and arrives as 0 to 90. In multi-quadrant mode an end equal to the start
    // means a full turn.
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const auto r = read(std::string("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*") + rw.body + "M02*");
        ASSERT_TRUE(r->result.complete) << r->result.error;
        const auto arcs = items_of(r->host, host_item::kind::arc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_NEAR(arcs[0]->x, rw.cx, tol);
        EXPECT_NEAR(arcs[0]->y, rw.cy, tol);
        EXPECT_NEAR(arcs[0]->diameter, rw.d, tol);
        EXPECT_NEAR(arcs[0]->start, rw.start, 1e-7);
        EXPECT_NEAR(arcs[0]->end, rw.end, 1e-7);
    }
}

TEST(GerberReader, RegionsWithAndWithoutArcs) {
    // The second D02 inside the region closes the triangle and opens another contour. Each contour
    // is delivered by itself, so the straight one stays a plain region although its neighbour has
    // an arc.
    const auto r = read("%FSLAX24Y24*%%MOIN*%G75*G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y0D01*"
                        "X20000Y0D02*X30000Y0D01*G03X20000Y0I-5000J0D01*G37*M02*");
    ASSERT_TRUE(r->result.complete) << r->result.error;
    const auto plain = items_of(r->host, host_item::kind::region);
    const auto arced = items_of(r->host, host_item::kind::arc_region);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->points.size(), 3u);  // the closing point is not repeated
    ASSERT_EQ(arced.size(), 1u);
    ASSERT_EQ(arced[0]->segments.size(), 3u);
    // The arc runs from (3, 0) to (2, 0) with I = -0.5, which puts its centre at (2.5, 0) with
    // diameter 1 and turns it from 0 to 180 degrees.
    const arc_vertex& a = arced[0]->segments[2];
    EXPECT_NEAR(a.x, 2.5, tol);
    EXPECT_NEAR(a.diameter, 1.0, tol);
    EXPECT_NEAR(a.start_angle, 0, 1e-7);
    EXPECT_NEAR(a.end_angle, 180, 1e-7);
}

TEST(GerberReader, StepAndRepeatCopiesWholeBlocksColumnsFirst) {
    const auto r = read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%%ADD11C,0.05*%%SRX2Y3I1.0J0.5*%"
                        "D10*X0Y0D03*%LPC*%D11*X0Y0D03*%SR*%%LPD*%D10*X90000Y0D03*M02*");
    ASSERT_TRUE(r->result.complete) << r->result.error;
    const auto flashes = items_of(r->host, host_item::kind::flash);
    // Two columns by three rows make 6 copies of a block with 2 flashes, so 12, and the flash
    // after the block makes 13.
    ASSERT_EQ(flashes.size(), 13u);
    const double expect[6][2] = {{0, 0}, {0, 0.5}, {0, 1}, {1, 0}, {1, 0.5}, {1, 1}};
    // Copy k owns items 2k and 2k + 1, its dark flash and then its clear one. Repeating object by
    // object would put all six dark flashes first, and a later copy could no longer paint over an
    // earlier copy's clear flash.
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(flashes[2 * k]->x, expect[k][0], tol);
        EXPECT_NEAR(flashes[2 * k]->y, expect[k][1], tol);
        EXPECT_TRUE(flashes[2 * k]->dark);
        EXPECT_FALSE(flashes[2 * k + 1]->dark);
    }
    EXPECT_NEAR(flashes[12]->x, 9.0, tol);  // after the block, once
}

TEST(GerberReader, BlockFlashesFollowPolarityRotationAndMirror) {
    // Block D20 holds a dark flash at (1, 0) and a clear one at its origin. It is flashed twice:
    // clear and turned 90 degrees at (5, 5), then dark, mirrored in X and doubled in size at (0,
    // 0).
    const auto r = read("%FSLAX24Y24*%%MOIN*%%ADD10R,0.2X0.1*%%ABD20*%D10*X10000Y0D03*%LPC*%X0Y0D03*%LPD*%%AB*%"
                        "D20*%LPC*%%LR90*%X50000Y50000D03*%LPD*%%LR0*%%LMX*%%LS2*%X0Y0D03*M02*");
    ASSERT_TRUE(r->result.complete) << r->result.error;
    const auto f = items_of(r->host, host_item::kind::flash);
    ASSERT_EQ(f.size(), 4u);
    // Clear flash of the block: its dark object turns clear and the clear one dark.
    EXPECT_FALSE(f[0]->dark);
    EXPECT_TRUE(f[1]->dark);
    EXPECT_NEAR(f[0]->x, 5.0, tol);  // (1, 0) turned a quarter about the flash point
    EXPECT_NEAR(f[0]->y, 6.0, tol);
    EXPECT_NEAR(f[0]->angle, 90, 1e-9);
    // Mirrored and scaled: a derived aperture of its own, asked for with -1.
    EXPECT_NEAR(f[2]->x, -2.0, tol);
    // Only D10 and the derived shape reach the host as apertures. The block itself is not one, and
    // the quarter turn needs none because it travels as the flash's angle.
    ASSERT_EQ(r->host.apertures.size(), 2u);
    EXPECT_EQ(r->host.apertures[1].requested, -1);
    // The width 0.2 doubled by the scale of 2.
    EXPECT_DOUBLE_EQ(r->host.apertures[1].primitives[0].size, 0.4);
    EXPECT_EQ(f[2]->dcode, r->host.apertures[1].number);
}

TEST(GerberReader, MacroPrimitivesDecompose) {
    const auto r = read("%FSLAX24Y24*%%MOIN*%"
                        "%AMTH*7,0,0,1.0,0.6,0.2,0*%"
                        "%AMRL*21,1,$1,$2,0,0,30*%"
                        "%AMMO*6,0,0,1,0.1,0.1,1000000,0.02,1.2,0*%"
                        "%AMVAR*$3=$1x2*1,1,$3,0,0*1,0,$2,0,0*%"
                        "%ADD10TH*%%ADD11RL,0.4X0.2*%%ADD12MO*%%ADD13VAR,0.5X0.1*%M02*");
    ASSERT_TRUE(r->result.complete) << r->result.error;
    ASSERT_EQ(r->host.apertures.size(), 4u);
    const auto& th = r->host.apertures[0].primitives;
    ASSERT_EQ(th.size(), 4u);  // one polygon per quadrant
    for (const auto& p : th) EXPECT_EQ(p.type, host_primitive::shape::polygon);
    const auto& rl = r->host.apertures[1].primitives;
    ASSERT_EQ(rl.size(), 1u);
    EXPECT_EQ(rl[0].type, host_primitive::shape::polygon);  // turned 30 degrees
    const auto& mo = r->host.apertures[2].primitives;
    // A million rings are asked for, but each is 0.4 smaller across than the last (twice the 0.1
    // thickness plus twice the 0.1 gap): 1.0, 0.6, 0.2, then none. The limit of 12 is an upper
    // bound, not the exact count.
    EXPECT_LE(mo.size(), 2u * 5 + 2);  // rings stop when the diameter runs out
    const auto& var = r->host.apertures[3].primitives;
    ASSERT_EQ(var.size(), 2u);
    // The macro computes $3 = $1 x 2 from the argument 0.5, so the first circle is 1.0 across. The
    // second has exposure 0 and therefore clears.
    EXPECT_DOUBLE_EQ(var[0].size, 1.0);
    EXPECT_FALSE(var[1].dark);
}

TEST(GerberReader, LayerOptionsStartNewLayers) {
    GerberReadOptions opt;
    opt.ln_new_layer = 1;
    opt.layer_kind = 17;
    const auto r = read("%FSLAX24Y24*%%MOIN*%%ADD10C,1*%%LNFIRST*%D10*X0Y0D03*%LNSECOND*%X0Y0D03*M02*", &opt);
    // Each of the two names opens a layer after the one the read starts with. Layers count from 0,
    // so the last flash lies in layer 2.
    ASSERT_EQ(r->host.layers.size(), 3u);
    EXPECT_EQ(r->host.layers[2].name, "SECOND");
    EXPECT_TRUE(r->host.layers[2].via_next_layer);
    EXPECT_EQ(r->host.layers[2].kind, 17);
    EXPECT_EQ(r->host.items.back().layer, 2);

    GerberReadOptions lp;
    lp.lp_new_layer = 1;
    // Polarity is dark from the start without a command, so just the LPC and the later LPD open
    // layers: 1 + 2 = 3.
    const auto r2 = read("%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*X0Y0D03*%LPC*%X0Y0D03*%LPD*%X0Y0D03*M02*", &lp);
    EXPECT_EQ(r2->host.layers.size(), 3u);
    EXPECT_EQ(r2->host.items[1].layer, 1);
}

TEST(GerberReader, ProgressRunsFromZeroToHundred) {
    std::string text = "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*";
    // Many short commands make the text long enough for progress to be reported along the way, not
    // just at its ends.
    for (int i = 0; i < 2000; ++i) text += "X" + std::to_string(i) + "Y0D03*\n";
    text += "M02*";
    const auto r = read(text);
    ASSERT_FALSE(r->host.progress.empty());
    EXPECT_EQ(r->host.progress.front(), 0);
    EXPECT_EQ(r->host.progress.back(), 100);
    // Sorted allows the same percentage twice in a row but no step backwards.
    EXPECT_TRUE(std::is_sorted(r->host.progress.begin(), r->host.progress.end()));
}

// The host's stop answer ends the read where it is, as a failure that says
// so; nothing after that point reaches the host.
TEST(GerberReader, AStopAnswerEndsTheRead) {
    std::string text = "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*";
    for (int i = 0; i < 2000; ++i) text += "X" + std::to_string(i) + "Y0D03*\n";
    text += "M02*";
    test::fake_host host;
    host.stop_at_percent = 30;
    // Calls the reader directly because the stop point must be set on the host before the read
    // starts, and the helper above makes its own host.
    const auto r = gerber::read_gerber(text, "C:\\jobs\\top.gbr", host.callbacks(), host.work(), nullptr);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.error, "the read was stopped");
    ASSERT_FALSE(host.progress.empty());
    // The refused report is the last one, so a stopped read does not go on to announce 100.
    EXPECT_EQ(host.progress.back(), 30);
    EXPECT_GT(host.items.size(), 0u);
    // With this text 30 % of the bytes ends near flash 630 of 2000, since early lines are a little
    // shorter. The bound of 1000 leaves slack for how often progress is asked.
    EXPECT_LT(host.items.size(), 1000u);  // stopped at 30 % of the bytes
}

TEST(GerberReader, DamagedOrHostileInputEndsCleanly) {
    struct row {
        const char* name;
        // A std::string with an explicit length is needed for the first row, whose null bytes
        // would otherwise cut the text short.
        std::string text;
        // The two flags are separate answers: a file can be known as Gerber and still fail to
        // finish. Complete means the read reached its end, not that every statement was usable, so
        // an undefined macro or a bad number still counts as complete.
        bool recognised;
        bool complete;
    } rows[] = {
        {"not a Gerber file", std::string("\x89PNG\r\n\x1a\n\0\0binary", 16), false, false},
        {"empty", "", false, false},
        {"ends inside an extended command", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*", true, false},
        {"huge step and repeat", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%%SRX99999Y99999I1J1*%D10*X0Y0D03*%SR*%M02*", true,
         false},
        {"repeat count beyond any panel", "%FSLAX24Y24*%%SRX999999999Y2I1J1*%M02*", true, false},
        {"blocks doubling each level",
         [] {
             std::string s = "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%%ABD100*%D10*X0Y0D03*%AB*%";
             // Each block flashes the one before it twice. The 59 levels from D101 to D159 would
             // turn one flash into 2 to the power of 59, so a few kilobytes of text must end in a
             // failure instead of being expanded.
             for (int k = 101; k < 160; ++k)
                 s += "%ABD" + std::to_string(k) + "*%D" + std::to_string(k - 1) + "*X0Y0D03*X1Y0D03*%AB*%";
             return s + "D159*X0Y0D03*M02*";
         }(),
         true, false},
        {"undefined macro and bad numbers", "%FSLAX24Y24*%%ADD10NOPE,1*%%ADD11C,abc*%D10*X1e9Y--2D03*M02*", true,
         true},
        {"polygon with absurd vertex count", "%FSLAX24Y24*%%ADD10P,1X2000000000*%%AMX*5,1,99999999,0,0,1,0*%%ADD11X*%M02*",
         true, true},
        {"outline that claims more points than it has", "%FSLAX24Y24*%%AMX*4,1,1000000,0,0,1,1,0*%%ADD11X*%M02*", true,
         true},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const auto r = read(rw.text);
        EXPECT_EQ(r->result.recognised, rw.recognised);
        EXPECT_EQ(r->result.complete, rw.complete) << r->result.error;
        // An unrecognised file must leave the host untouched, without even an empty layer.
        if (!rw.recognised) {
            EXPECT_TRUE(r->host.layers.empty());
        }
    }
}

}  // namespace
