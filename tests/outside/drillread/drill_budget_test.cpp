// Hostile drill files that ask for unbounded work or numbers: each read
// ends with a clear result, inside its budget, and hands the host nothing
// that is not a finite number in range. How fast they end is measured in
// bench/bench_gerberread.cpp, not here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drill_file.h"
#include "drill_reader.h"
#include "fake_host.h"
#include "hostile_inputs.h"
#include "test_support.h"

namespace {

using namespace dova;
using test::fake_host;

const std::string header = "M48\nINCH\nT1C0.01\n%\nT1\n";

TEST(DrillBudget, HostileLinesEndInsideTheirBudget) {
    struct row {
        const char* name;
        std::string text;
        bool complete;
        const char* error_part;  // in the error text when not complete
    } rows[] = {
        {"a thousand lines of 100000 repeats", test::hostile_drill_repeats(1000), false, "work"},
        {"a hole 1e20 inch away", header + "X999999999999999999999999Y0\n", false, "hole"},
        {"holes stepping out of range", header + "X0Y0\n" + [] {
             std::string s;
             for (int i = 0; i < 200; ++i) s += "R100000X99999999999999999999\n";
             return s;
         }(), false, "hole"},
        {"a tool of 1e300 inch", "M48\nINCH\nT1C1" + std::string(300, '0') + "\n%\nT1\nX0Y0\n", false, "tool"},
        {"an arc of radius 1e16 inch", header + "X0Y0\nG01X10000Y0\nG02X20000Y0A" + std::string(24, '9') + "\n",
         false, "arc"},
        {"a real file's repeats", header + "X0Y0\nR1000X0.01\nR1000Y0.01\n", true, ""},
        // A repeated hole costs its copy and the hole: two lines of 100000
        // are more than a small file's 250,000 units.
        {"two lines of 100000 repeats", header + "X0Y0\nR100000X0.001\nR100000Y0.001\n", false, "work"},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        fake_host host;
        const auto r = drill::read_drill(rw.text, "hostile.drl", host.callbacks(), host.work(), nullptr);
        EXPECT_TRUE(r.recognised);
        EXPECT_EQ(r.complete, rw.complete) << r.error;
        if (!rw.complete) {
            EXPECT_NE(r.error.find(rw.error_part), std::string::npos) << r.error;
        }
        EXPECT_LE(r.work_done, r.work_limit);
        EXPECT_LE(static_cast<long long>(host.items.size()), r.work_limit);
        EXPECT_TRUE(host.numbers_within(drill::max_length_in));
    }
}

TEST(DrillBudget, HolesHandedOverStopAtTheCeilingWhateverTheBudget) {
    constexpr long long ceiling = 1000;
    struct row {
        const char* name;
        std::string text;
        std::size_t holes;  // flashes and traces the host got
        bool complete;
    } rows[] = {
        {"exactly the ceiling", header + "X0Y0\nR999X0.01\n", 1000, true},
        {"a repeat past it is refused whole", header + "X0Y0\nR998X0.01\nR2X0.01\n", 999, false},
        {"plain holes past it", header + [] {
             std::string s;
             for (int i = 0; i < 1001; ++i) s += "X" + std::to_string(i) + "Y0\n";
             return s;
         }(), 1000, false},
        {"slots count as holes", header + "X0Y0\nR998X0.01\nX0Y0G85X1Y1\nX0Y0G85X1Y1\n", 1000, false},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        fake_host host;
        const auto r = drill::read_drill(rw.text, "many.drl", host.callbacks(), host.work(), nullptr, ceiling);
        EXPECT_EQ(r.complete, rw.complete) << r.error;
        if (!rw.complete) {
            EXPECT_NE(r.error.find("more than 1000 holes, slots and routes"), std::string::npos) << r.error;
        }
        EXPECT_EQ(host.items.size(), rw.holes);
    }
}

TEST(DrillBudget, FilesAreSniffedAndSizedBeforeTheyAreRead) {
    auto t = test::make_test_folder();
    struct row {
        const char* name;
        std::string start;
        std::uintmax_t size;  // 0: as written
        int32_t result;
    } rows[] = {
        // Sparse: the test costs no disk, and a reader that read them whole would take gigabytes.
        {"3 GB of zeros", "", std::uintmax_t{3} << 30, 0},
        {"a drill start, then over 2 GiB", header + "X0Y0\n", (std::uintmax_t{2} << 30) + 1, 0},
        {"a comment header longer than the first look",
         [] {
             std::string s;
             for (int i = 0; i < 400; ++i) s += ";T" + std::to_string(i) + " Holesize 1. = 8.000000 PLATED MILS\n";
             return s + header + "X0Y0\nX1000Y1000\nM30\n";
         }(),
         0, 1},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const std::filesystem::path file = t.path() / "large.drl";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << rw.start;
        if (rw.size) std::filesystem::resize_file(file, rw.size);
        fake_host host;
        EXPECT_EQ(drill::read_drill_file(file.u16string(), host.callbacks(), host.work(), nullptr), rw.result);
        EXPECT_EQ(host.layers.size(), rw.result == 1 ? 1u : 0u);
    }
}

}  // namespace
