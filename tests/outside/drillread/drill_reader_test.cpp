// Drill dialects on small inputs.

#include <gtest/gtest.h>

#include <string>

#include "drill_reader.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using namespace dova;
using test::host_item;

TEST(DrillReader, NumbersFollowZerosAndDigits) {
    drill::drill_format lz;  // leading zeros kept: trailing ones left out
    lz.zeros = drill_zeros_trailing;
    drill::drill_format tz;  // trailing kept: leading left out
    struct row {
        const char* text;
        const drill::drill_format& f;
        double value;
    } rows[] = {{"01095", lz, 1.095}, {"0127", lz, 1.27}, {"-2", lz, -20}, {"2500", tz, 0.25},
                {"12500", tz, 1.25}, {"+026814", tz, 2.6814}, {"-1.5", tz, -1.5}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        double v = 0;
        ASSERT_TRUE(drill::parse_drill_number(r.text, r.f, v));
        EXPECT_NEAR(v, r.value, 1e-12);
    }
    double v;
    EXPECT_FALSE(drill::parse_drill_number("1.2.3", tz, v));
    EXPECT_FALSE(drill::parse_drill_number("99999999999999999999999999", tz, v));
}

// A file without a header takes the format dialog's starting values
// (absolute, metric, leading zeros left out, 3.3) unless the file itself
// tells more: a hole-size table's unit, the numbers' zeros and width.
TEST(DrillReader, HeaderlessFilesStartFromTheDialogDefaults) {
    const std::string inch_table = ";T01 Holesize 1. = 8.000000 Tolerance = +3.000000/-3.000000 PLATED MILS Quantity = 3\n";
    const std::string mm_table = ";T01 Holesize 1. = 0.300000 Tolerance = +0.05/-0.05 PLATED MM Quantity = 3\n";
    const std::string fixed = "%\nT01\nX00130500Y00184500\nX00133000Y00195500\nX00259000Y00226000\nM30\n";
    const std::string kept = "%\nT01\nX01095Y0127\nX0115Y01305\nX012Y0127\nM30\n";
    const std::string cut = "%\nT01\nX1095Y127\nX115Y1305\nX12Y127\nM30\n";
    struct row {
        std::string name, text;
        bool inch;
        int zeros, idig, ddig;
    } rows[] = {
        {"no clue, leading zeros kept", kept, false, drill_zeros_trailing, 3, 3},
        {"no clue, leading zeros left out", cut, false, drill_zeros_leading, 3, 3},
        {"no clue, one width", fixed, false, drill_zeros_none, 3, 3},
        {"mils table, one width of 8", inch_table + fixed, true, drill_zeros_none, 3, 5},
        {"mils table, leading zeros kept", inch_table + kept, true, drill_zeros_trailing, 2, 4},
        {"millimetre table", mm_table + cut, false, drill_zeros_leading, 3, 3},
        {"a units line decides", "M48\nINCH,LZ\nT01C0.01\n%\nT01\nX01095Y0127\nM30\n", true, drill_zeros_trailing,
         2, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const drill::drill_probe p = drill::probe_drill(r.text);
        ASSERT_TRUE(p.is_drill);
        EXPECT_FALSE(p.format.incremental);
        EXPECT_EQ(p.format.inch, r.inch);
        EXPECT_EQ(p.format.zeros, r.zeros);
        EXPECT_EQ(p.format.integer_digits, r.idig);
        EXPECT_EQ(p.format.decimal_digits, r.ddig);
    }
}

// The host's stop answer ends the read where it is, as a failure that says so.
TEST(DrillReader, AStopAnswerEndsTheRead) {
    std::string text = "M48\nINCH,TZ\nT1C0.01\n%\nT1\n";
    for (int i = 0; i < 2000; ++i) text += "X" + std::to_string(i * 100) + "Y0\n";
    text += "M30\n";
    test::fake_host host;
    host.stop_at_percent = 30;
    const auto r = drill::read_drill(text, "board.drl", host.callbacks(), host.work(), nullptr);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.error, "the read was stopped");
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), 30);
    EXPECT_GT(host.items.size(), 0u);
    EXPECT_LT(host.items.size(), 1000u);  // stopped at 30 % of the bytes
}

TEST(DrillReader, SlotsRoutesRepeatsAndUnits) {
    test::fake_host host;
    const char* text =
        "M48\nMETRIC,TZ,000.000\nT1C1.0\nT2F00S00C2.54\n%\nG90\nT1\nX25400Y0\nR2X01000Y0\n"
        "T2\nX0Y0G85X25400Y0\nG00X0Y0\nM15\nG01X25400\nG02X50800Y25400A25400\nM16\nG05\nM72\nX1Y1\nM30\nX9Y9\n";
    const auto r = drill::read_drill(text, "board.drl", host.callbacks(), host.work(), nullptr);
    ASSERT_TRUE(r.complete) << r.error;
    const auto& it = host.items;
    ASSERT_EQ(it.size(), 7u);  // nothing after M30
    EXPECT_EQ(it[0].type, host_item::kind::flash);
    EXPECT_NEAR(it[0].x, 1.0, 1e-12);
    EXPECT_NEAR(it[2].x, 1.0 + 2 / 25.4, 1e-12);  // two repeats, 1 mm apart
    EXPECT_EQ(it[3].type, host_item::kind::trace);  // G85 slot
    EXPECT_NEAR(it[3].points[1].x, 1.0, 1e-12);
    EXPECT_EQ(it[4].type, host_item::kind::trace);  // routed line
    // (1, 0) to (2, 1) clockwise with radius 1: the short way round (2, 0).
    ASSERT_EQ(it[5].type, host_item::kind::arc);
    EXPECT_NEAR(it[5].x, 2.0, 1e-9);
    EXPECT_NEAR(it[5].y, 0.0, 1e-9);
    EXPECT_NEAR(it[5].diameter, 2.0, 1e-9);
    EXPECT_NEAR(it[5].start, 90, 1e-7);
    EXPECT_NEAR(it[5].end, 180, 1e-7);
    EXPECT_NEAR(it[6].x, 0.001, 1e-12);  // inch after M72, the declared 3.3 digits stay
    ASSERT_EQ(host.apertures.size(), 2u);
    EXPECT_NEAR(host.apertures[1].primitives[0].size, 0.1, 1e-12);
    EXPECT_EQ(it[3].dcode, host.apertures[1].number);
}

TEST(DrillReader, HostileInputEndsCleanly) {
    struct row {
        const char* name;
        std::string text;
        bool recognised, complete;
    } rows[] = {
        {"Gerber, not drill", "%FSLAX24Y24*%\n%MOIN*%\nD10*\n", false, false},
        {"binary", std::string("\0\1\2\3\xff", 5), false, false},
        {"repeat beyond any file", "M48\nINCH\nT1C0.1\n%\nT1\nX0Y0\nR99999999X1\n", true, true},
        {"many large repeats", [] {
             std::string s = "M48\nINCH\nT1C0.1\n%\nT1\nX0Y0\n";
             for (int i = 0; i < 200; ++i) s += "R99999X1\n";
             return s;
         }(), true, false},
        {"garbage words", "M48\nINCH\n%\nT1\nX1Y1Q7\nX--1\nT99999999999\nG02X1Y1\n", true, true},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        test::fake_host host;
        const auto r = drill::read_drill(rw.text, "x.drl", host.callbacks(), host.work(), nullptr);
        EXPECT_EQ(r.recognised, rw.recognised);
        EXPECT_EQ(r.complete, rw.complete);
    }
}

// Every slot, route and arc reaches the host with an aperture it defined;
// a tool of no size anywhere in the file gets none, so its routes are left
// out and named, never handed over as an unknown D-code.
TEST(DrillReader, RoutesOfToolsWithoutSizes) {
    struct row {
        const char* name;
        std::string text;
        size_t drawn;                 // traces and arcs the host gets
        double width;                 // of the aperture they use
        std::vector<int> unsized;     // tools named as without size
    } rows[] = {
        {"defined tool", "M48\nINCH\nT1C0.1\n%\nT1\nG00X0Y0\nM15\nG01X1Y0\nG02X2Y1A1\nM16\nM30\n", 2, 0.1, {}},
        {"size from a hole-size comment",
         ";T01 Holesize 1. = 8.000000 Tolerance = +0/-0 PLATED MILS Quantity = 1\nM48\nINCH\n%\nT01\nG00X0Y0\nM15\n"
         "G01X1Y0\nM16\nM30\n",
         1, 0.008, {}},
        {"no size anywhere", "M48\nINCH\n%\nT01\nG00X0Y0\nM15\nG01X1Y0\nG03X2Y1A1\nM16\nT02\nG00X0Y0\nG01X0Y1\nM30\n",
         0, 0, {1, 2}},
        {"slot of a tool without size", "M48\nINCH\n%\nT3\nX0Y0G85X1Y0\nM30\n", 0, 0, {3}},
        {"route before any tool", "M48\nINCH\n%\nG00X0Y0\nG01X1Y0\nM30\n", 0, 0, {-1}},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        test::fake_host host;
        const auto r = drill::read_drill(rw.text, "r.drl", host.callbacks(), host.work(), nullptr);
        ASSERT_TRUE(r.complete) << r.error;
        size_t drawn = 0;
        for (const host_item& it : host.items) {
            if (it.type == host_item::kind::flash) continue;
            ++drawn;
            const test::host_aperture* a = host.aperture(it.dcode);
            ASSERT_NE(a, nullptr) << "D" << it.dcode << " was never defined";
            EXPECT_NEAR(a->primitives.at(0).size, rw.width, 1e-12);
        }
        EXPECT_EQ(drawn, rw.drawn);
        EXPECT_EQ(r.unsized_route_tools, rw.unsized);
        EXPECT_EQ(r.routes_skipped > 0, !rw.unsized.empty());
        EXPECT_EQ(r.notes.size(), rw.unsized.size());
    }
}

// A real route file whose tools carry no sizes: read to its end, nothing of
// unknown size drawn, every tool named.
TEST(DrillReader, RouteFileWithoutToolSizes) {
    const auto bytes = platform::read_file(test::fixture("drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCROUTE.rou"));
    ASSERT_TRUE(bytes);
    const DrillReadOptions format{1, 1, drill_zeros_none, 3, 5, 0, 50, 0, 1};
    test::fake_host host;
    const auto r = drill::read_drill(*bytes, "route.rou", host.callbacks(), host.work(), &format);
    ASSERT_TRUE(r.complete) << r.error;
    for (const host_item& it : host.items) EXPECT_NE(host.aperture(it.dcode), nullptr) << "D" << it.dcode;
    EXPECT_GT(r.routes_skipped, 0);
    EXPECT_EQ(r.unsized_route_tools, (std::vector<int>{1, 2, 3}));
}

}  // namespace
