// Hostile files that ask for unbounded work, memory or numbers: each read
// ends with a clear result, inside its budget, and hands the host nothing
// that is not a finite number in range. How fast they end is measured in
// bench/bench_gerberread.cpp, not here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host.h"
#include "gerber_file.h"
#include "gerber_reader.h"
#include "hostile_inputs.h"
#include "test_support.h"

namespace {

using namespace dova;
using gerber::max_length_in;
using test::fake_host;

// Memory a read of a small file may keep besides the file itself: 64 MiB
// and 32 bytes per input byte [bytes].
constexpr long long kept_bytes_cap = 65LL << 20;

TEST(GerberBudget, HostileConstructsEndInsideTheirBudget) {
    struct row {
        const char* name;
        std::string text;
        bool complete;
        const char* error_part;       // in the error text when not complete
        long long most_work;          // work_done stays at or below [units]
        long long most_kept;          // kept_bytes_peak stays at or below [bytes]
        std::size_t most_items;       // objects the host got
    } rows[] = {
        {"empty step and repeat of 1e5 x 1e5, ten times", test::hostile_empty_step_repeat(10), false, "work", 1000,
         1 << 20, 0},
        {"step and repeat of a block far over budget, refused before a copy",
         test::hostile_step_repeat_over_budget(), false, "work", 100'000, 1 << 20, 0},
        {"blocks doubling at each level", test::hostile_doubling_blocks(40), false, "", 50'000'000, kept_bytes_cap,
         50'000'000},
        {"many apertures of a macro of large polygons", test::hostile_macro_apertures(20000, 50), false, "work",
         50'000'000, 64 << 20, 0},
        {"a scale beyond any drawing", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%%LS1e300*%D10*X0Y0D03*M02*", false, "scale", 1000,
         1 << 20, 0},
        {"scales nested through blocks", test::hostile_nested_scales(8), false, "beyond", 1000, 1 << 20, 0},
        {"a step distance beyond any panel", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%%SRX3Y1I1e308J0*%D10*X0Y0D03*%SR*%M02*",
         false, "step", 1000, 1 << 20, 0},
        {"an image scale of 1e300", "%FSLAX24Y24*%%MOIN*%%SFA1e300B1*%%ADD10C,1*%D10*X1Y1D03*M02*", false, "scale",
         1000, 1 << 20, 0},
        {"a coordinate of 24 digits", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*X999999999999999999999999Y0D03*M02*", false,
         "coordinate", 1000, 1 << 20, 0},
        {"an aperture as large as a continent", "%FSLAX24Y24*%%MOIN*%%ADD10C,1e9*%D10*X0Y0D03*M02*", false, "aperture",
         1000, 1 << 20, 0},
        {"a polygon whose corners reach past the range",
         "%FSLAX24Y24*%%MOIN*%%AMREACH*5,1,8,900000,0,500000,0*%%ADD10REACH*%M02*", false, "aperture", 1000, 1 << 20,
         0},
        {"a negative image that fails halfway: no half-inverted image",
         "%FSLAX24Y24*%%MOIN*%%IPNEG*%%ADD10C,1*%D10*X0Y0D03*%LS1e300*%M02*", false, "scale", 1000, 1 << 20, 0},
        {"a moire of a thousand rings, a few times: within budget",
         "%FSLAX24Y24*%%MOIN*%%AMM*6,0,0,1,0.0001,0.0001,1000000,0.001,1.2,0*%%ADD10M*%%ADD11M*%%ADD12M*%M02*", true, "",
         10'000, 1 << 20, 0},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        fake_host host;
        const auto r = gerber::read_gerber(rw.text, "hostile.gbr", host.callbacks(), host.work(), nullptr);
        EXPECT_TRUE(r.recognised);
        EXPECT_EQ(r.complete, rw.complete) << r.error;
        if (!rw.complete) {
            EXPECT_NE(r.error.find(rw.error_part), std::string::npos) << r.error;
        }
        EXPECT_LE(r.work_done, r.work_limit);
        EXPECT_LE(r.work_done, rw.most_work);
        EXPECT_LE(r.kept_bytes_peak, rw.most_kept);
        EXPECT_LE(host.items.size(), rw.most_items);
        EXPECT_TRUE(host.numbers_within(max_length_in));
    }
}

TEST(GerberBudget, MacroAperturesKeepTheirPrimitivesNotTheirPoints) {
    // 40 apertures of five 1000-gons each: 40 x 5 x 1000 points if made
    // and kept (3.2 MB); as evaluated primitives a few tens of kilobytes.
    fake_host host;
    const std::string text = test::hostile_macro_apertures(40, 5);
    const auto r = gerber::read_gerber(text, "macros.gbr", host.callbacks(), host.work(), nullptr);
    ASSERT_TRUE(r.complete) << r.error;
    ASSERT_EQ(host.apertures.size(), 40u);
    EXPECT_EQ(host.apertures[39].primitives.size(), 5u);
    EXPECT_EQ(host.apertures[39].primitives[0].points.size(), 1000u);
    EXPECT_LT(r.kept_bytes_peak, 64 << 10);
    EXPECT_GE(r.work_done, 40LL * 5 * 1000);  // every point sent is work
}

TEST(GerberBudget, RealPanelsStayFarInsideTheBudget) {
    // A 10 x 10 panel of a block of 500 flashes: 50,000 objects from 10 kB.
    std::string text = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%SRX10Y10I2J2*%D10*";
    for (int i = 0; i < 500; ++i) text += "X" + std::to_string(i * 30) + "Y0D03*";
    text += "%SR*%M02*";
    fake_host host;
    const auto r = gerber::read_gerber(text, "panel.gbr", host.callbacks(), host.work(), nullptr);
    ASSERT_TRUE(r.complete) << r.error;
    EXPECT_EQ(host.items.size(), 50'000u);
    EXPECT_LT(r.work_done, r.work_limit / 5);
}

TEST(GerberBudget, LargeFilesAreRefusedBeforeTheyAreRead) {
    auto t = test::make_test_folder();
    struct row {
        const char* name;
        std::string start;
        std::uintmax_t size;
    } rows[] = {
        // Both sparse: the test costs no disk, and a reader that read them whole would take gigabytes.
        {"3 GB of zeros", "", std::uintmax_t{3} << 30},
        {"a Gerber start, then over 2 GiB", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,1*%\nD10*\n", (std::uintmax_t{2} << 30) + 1},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const std::filesystem::path file = t.path() / "large.gbr";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << rw.start;
        std::filesystem::resize_file(file, rw.size);
        fake_host host;
        EXPECT_EQ(gerber::read_gerber_file(file.u16string(), host.callbacks(), host.work(), nullptr), 0);
        EXPECT_TRUE(host.layers.empty());
    }
}

}  // namespace
