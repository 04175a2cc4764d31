// Every Gerber fixture (boards, one-feature cases and the extra set) read
// into the fake host and painted must match gerbv's rendering of the same
// file over the same window.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "fake_host.h"
#include "fixture_files.h"
#include "fs/fs.h"
#include "gerber_format.h"
#include "gerber_reader.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

constexpr double max_differing_share = 0.01;

std::vector<std::string> gerber_fixtures() {
    return test::fixture_files({"gerber/boards", "gerber/cases", "gerber-extra"}, [](std::string_view bytes) {
        const int kind = gerber::probe_file(bytes).kind;
        return kind == file_kind_rs274x || kind == file_kind_rs274d;
    });
}

// Files where gerbv itself departs from the format (the reference drawings
// beside the fixtures agree with our reading).
const std::map<std::string, std::string> gerbv_departs = {
    {"gerber/cases/arc-strokes/single-quadrant-I-to-II.gbr", "gerbv picks another single-quadrant centre"},
    {"gerber/cases/arc-strokes/single-quadrant-II-to-III.gbr", "gerbv picks another single-quadrant centre"},
    {"gerber/cases/arc-strokes/single-quadrant-III-to-IV.gbr", "gerbv picks another single-quadrant centre"},
    {"gerber/cases/arc-strokes/single-quadrant-IV-to-I.gbr", "gerbv picks another single-quadrant centre"},
    {"gerber/cases/arc-strokes/zero-length.gbr", "gerbv drops a zero-length arc; the aperture leaves a dot"},
    {"gerber/cases/macros/clear-with-multiple-exposures.gbr", "gerbv erases the whole image for a clear macro flash"},
    {"gerber/cases/step-repeats/multi-polarity-over-self.gbr",
     "gerbv repeats object by object; copies are whole blocks in turn"},
};

class GerberRender : public ::testing::TestWithParam<std::string> {};

TEST_P(GerberRender, MatchesGerbv) {
    if (const auto it = gerbv_departs.find(GetParam()); it != gerbv_departs.end()) GTEST_SKIP() << it->second;
    const fs::path file = test::fixture(GetParam());
    const auto bytes = platform::read_file(file);
    ASSERT_TRUE(bytes);
    test::fake_host host;
    const gerber::gerber_read_result r = gerber::read_gerber(*bytes, file.string(), host.callbacks(), host.work(), nullptr);
    ASSERT_TRUE(r.complete) << r.error << " at line " << r.error_line;
    for (const auto& n : r.notes) std::printf("note line %d: %s\n", n.line, n.text.c_str());
    // An empty layer (files of the extra set carry only attributes) must stay empty in gerbv too.
    const test::gerbv_comparison c = test::compare_with_gerbv(host, file, test::param_name(GetParam()), max_differing_share);
    ASSERT_TRUE(c.error.empty()) << c.error;
    RecordProperty("inked_share", std::to_string(c.share));
    EXPECT_LE(c.share, max_differing_share)
        << c.difference.differing << " of " << c.difference.inked << " inked pixels differ at " << c.dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GerberRender, ::testing::ValuesIn(gerber_fixtures()),
                         [](const auto& info) { return test::param_name(info.param); });

}  // namespace
