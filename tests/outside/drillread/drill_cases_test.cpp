// Hand-made drill files, one construct each (see cases/README.md): every
// hole must come out at its place and size; each file cut at random bytes
// must still end with a clear result.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drill_file.h"
#include "drill_reader.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "reader_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

constexpr double mm = 1 / 25.4;
constexpr double mil = 1 / 1000.0;
constexpr double same_in = 1e-9;  // far below any file's resolution

constexpr const char* case_names[] = {"units-after-header.drl", "m00-tool-change.drl", "holesize-groups.drl",
                                       "unclosed-header.drl",    "blank-separated.drl", "lone-cr.drl"};

fs::path case_file(const char* name) { return fs::path(DOVA_DRILL_CASES_DIR) / name; }

TEST(DrillCases, EveryHoleAtItsPlaceAndSize) {
    const struct row {
        const char* file;
        std::vector<test::drill_hole> holes;  // in file order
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
        const std::vector<test::drill_hole> got = test::flashed_holes(host);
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
    unsigned seed = 27;
    for (const char* name : case_names)
        test::check_random_cuts(
            case_file(name), seed++, 8,
            [&](std::string_view bytes) {
                test::fake_host host;
                const auto r = drill::read_drill(bytes, name, host.callbacks(), host.work(), nullptr);
                return test::read_outcome{r.recognised, r.complete, r.error};
            },
            [](const fs::path& part) {
                test::fake_host host;
                return drill::read_drill_file(part.u16string(), host.callbacks(), host.work(), nullptr);
            });
}

}  // namespace
