// Hand-made drill files, one construct each (see cases/README.md): every
// hole must come out at its place and size; each file cut at random bytes
// must still end with a clear result.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "drill_file.h"
#include "drill_reader.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

constexpr double mm = 1 / 25.4;
constexpr double mil = 1 / 1000.0;
constexpr double same_in = 1e-9;  // far below any file's resolution

struct hole {
    double x, y, diameter;  // [inch]
};

fs::path case_file(const char* name) { return fs::path(DOVA_DRILL_CASES_DIR) / name; }

std::vector<hole> holes_of(const test::fake_host& host) {
    std::vector<hole> out;
    for (const auto& it : host.items) {
        if (it.type != test::host_item::kind::flash) continue;
        const test::host_aperture* a = host.aperture(it.dcode);
        const bool round = a && a->primitives.size() == 1 &&
                           a->primitives[0].type == test::host_primitive::shape::circle;
        out.push_back({it.x, it.y, round ? a->primitives[0].size : -1});
    }
    return out;
}

TEST(DrillCases, EveryHoleAtItsPlaceAndSize) {
    const struct row {
        const char* file;
        std::vector<hole> holes;  // in file order
    } rows[] = {
        {"units-after-header.drl",
         {{10 * mm, 5 * mm, 0.8 * mm}, {20 * mm, 5 * mm, 0.8 * mm}, {10 * mm, 15 * mm, 1.2 * mm}}},
        {"m00-tool-change.drl", {{1, 1, 0.02}, {2, 1, 0.02}, {1, 2, 0.04}, {2, 2, 0.04}, {3, 1, 0.02}}},
        {"holesize-groups.drl",
         {{1, 1, 32 * mil}, {2, 1, 32 * mil}, {3, 1, 32 * mil}, {1, 2, 40 * mil}, {2, 2, 40 * mil},
          {1, 3, 1 * mm}}},
        {"unclosed-header.drl", {{1, 1, 0.05}, {2, 1, 0.05}, {1, 2, 0.02}}},
        {"blank-separated.drl", {{1, 1, 0.025}, {2, 1.5, 0.025}, {3, 1, 0.025}}},
        {"lone-cr.drl", {{1, 1, 0.03}, {2, 1, 0.03}, {1.5, 2, 0.06}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        const auto bytes = platform::read_file(case_file(r.file));
        ASSERT_TRUE(bytes);
        test::fake_host host;
        const auto result = drill::read_drill(*bytes, r.file, host.callbacks(), host.work(), nullptr);
        EXPECT_TRUE(result.complete) << result.error;
        const std::vector<hole> got = holes_of(host);
        EXPECT_EQ(got.size(), r.holes.size());
        if (got.size() != r.holes.size()) continue;
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(got[k].x, r.holes[k].x, same_in);
            EXPECT_NEAR(got[k].y, r.holes[k].y, same_in);
            EXPECT_NEAR(got[k].diameter, r.holes[k].diameter, same_in);
        }
    }
}

// A file cut anywhere reads as far as it goes, or fails with a reason; the
// module's result is 0 or 1 either way.
TEST(DrillCases, CutAtRandomBytesEndsWithAClearResult) {
    std::mt19937 random(27);
    const auto folder = test::make_test_folder();
    for (const char* name : {"units-after-header.drl", "m00-tool-change.drl", "holesize-groups.drl",
                             "unclosed-header.drl", "blank-separated.drl", "lone-cr.drl"}) {
        const auto bytes = platform::read_file(case_file(name));
        ASSERT_TRUE(bytes);
        for (int k = 0; k < 8; ++k) {
            const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, bytes->size() - 1)(random);
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            const std::string part = bytes->substr(0, cut);
            test::fake_host host;
            const auto r = drill::read_drill(part, name, host.callbacks(), host.work(), nullptr);
            EXPECT_TRUE(r.complete || !r.error.empty());
            const fs::path file = folder.path() / name;
            ASSERT_TRUE(platform::save_file_atomically(file, part));
            const int32_t code = drill::read_drill_file(file.u16string(), host.callbacks(), host.work(), nullptr);
            EXPECT_EQ(code, r.recognised && r.complete ? 1 : 0);
        }
    }
}

}  // namespace
