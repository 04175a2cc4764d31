// Every drill fixture read into the fake host: painted, it must match
// gerbv's rendering, and its holes gerbv's holes one by one; its holes per
// tool must match a plain count of the text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "drill_holes.h"
#include "drill_reader.h"
#include "fake_host.h"
#include "fixture_files.h"
#include "fs/fs.h"
#include "reader_checks.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// A share of the inked pixels, so 0.01 lets one in a hundred differ. The same value goes into the
// comparison and into the final check, and the two must agree.
constexpr double max_differing_share = 0.01;

// Files without a header: their format, as their writers' settings give it.
const std::map<std::string, DrillReadOptions> headerless = {
    {"drill/pads-marsrover2011/Drill.drl", {1, 1, drill_zeros_trailing, 2, 4, 0, 50, 0, 1}},
    {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCDRILL.drl", {1, 1, drill_zeros_none, 3, 5, 0, 50, 0, 1}},
    {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCROUTE.rou", {1, 1, drill_zeros_none, 3, 5, 0, 50, 0, 1}},
};

// Where gerbv cannot be the judge.
const std::map<std::string, std::string> gerbv_departs = {
    {"drill/pads-marsrover2011/Drill.drl", "gerbv guesses another format for a file without a header"},
    {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCDRILL.drl", "gerbv guesses another format for a file without a header"},
    {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCROUTE.rou", "gerbv guesses another format for a file without a header"},
    {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-SlotHoles.TXT", "gerbv draws no routed slots (G00/G01)"},
    {"drill/xpedition-lasmo/ContourPlated.ncd", "gerbv draws no routed slots (G00/G01)"},
    {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-RoundHoles.TXT",
     "gerbv ignores the ;FILE_FORMAT=4:4 comment: its metric LZ numbers land at a tenth to a hundredth of their place"},
    {"gerber/boards/usbvil/pic18f14k50.txt",
     "gerbv reads LZ numbers shorter than six digits as if leading zeros were left out: X03185 at 0.3185 in, "
     "beside X031378 at 3.1378 in"},
    {"gerber/cases/drill/linear-route.drl", "gerbv draws no routed slots (G00/G01)"},
    {"gerber/cases/drill/arc-route.drl", "gerbv fails on routed arcs"},
};

// A file becomes a fixture by its content, not its extension: whatever probe_drill accepts in
// these folders is tested, so a drill file added there joins both tests below without being
// listed.
std::vector<std::string> drill_fixtures() {
    return test::fixture_files({"gerber/boards", "gerber/cases/drill", "drill"},
                               [](std::string_view bytes) { return drill::probe_drill(bytes).is_drill; });
}

// The number after a line's leading letter (T12, R3), or -1 when no digit
// follows the letter.
int number_after(const std::string& line, char letter) {
    // The length check must come first, as it makes line[1] readable. The cast keeps bytes above
    // 127 from reaching isdigit as negative values, which is undefined.
    if (line.size() < 2 || line[0] != letter || !std::isdigit(static_cast<unsigned char>(line[1]))) return -1;
    size_t end = 1;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    // Only the digit run is converted: "T12C0.5" stops with end at 3 and gives 12.
    return std::stoi(line.substr(1, end - 1));
}

// Holes per tool by a plain reading of the text: a coordinate line in drill
// mode is one hole, R<n> adds n; slots (G85) and routes are no holes.
std::map<int, int> count_holes(const std::string& text) {
    std::map<int, int> holes;
    std::istringstream in(text);
    std::string line;
    // Holes that come before any tool choice are counted under -1, apart from a real T0.
    int tool = -1;
    bool header = false, route = false;
    while (std::getline(in, line)) {
        // Without a semicolon find gives npos and the whole line stays; a line that is all comment
        // becomes empty and counts for nothing.
        line = line.substr(0, line.find(';'));
        // Carriage returns must go before the exact comparisons below, or "M48" from a file with
        // CRLF line ends would not match.
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r'; }), line.end());
        if (line == "M48") header = true;
        if (line == "%" || line == "M95") header = false;
        // Inside the header a T line defines a tool's size, so it must not change the current
        // tool; after the header it selects one.
        if (const int t = number_after(line, 'T'); t >= 0) {
            if (!header) tool = t;
            continue;
        }
        // Route mode carries over to later lines: bare coordinates after a G00 are path points,
        // not holes, until G05 or G81 returns to drilling.
        if (line.find("G00") != std::string::npos || line.find("G01") != std::string::npos ||
            line.find("G02") != std::string::npos || line.find("G03") != std::string::npos)
            route = true;
        if (line.find("G05") != std::string::npos || line.find("G81") != std::string::npos) route = false;
        // G85 and G93 take only their own line out of the count and leave the mode as it is.
        if (route || line.find("G85") != std::string::npos || line.find("G93") != std::string::npos) continue;
        // The hole being repeated was already counted on its own line, so X0Y0 followed by R3X0.1
        // makes 1 + 3 = 4.
        if (const int repeats = number_after(line, 'R'); repeats >= 0) {
            holes[tool] += repeats;
            continue;
        }
        // A line with Y alone still drills a hole, since the other coordinate carries over.
        if (!line.empty() && (line[0] == 'X' || line[0] == 'Y')) ++holes[tool];
    }
    return holes;
}

// Googletest builds a new object for each test, so both tests read the file afresh into an empty
// host.
class DrillFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        file = test::fixture(GetParam());
        bytes = *platform::read_file(file);
        const auto opt = headerless.find(GetParam());
        // Null options leave the format to what the reader finds in the file. A failed read is
        // kept in result, and each test asserts on it first.
        result = drill::read_drill(bytes, file.string(), host.callbacks(), host.work(),
                                   opt == headerless.end() ? nullptr : &opt->second);
    }
    fs::path file;
    std::string bytes;
    test::fake_host host;
    drill::drill_read_result result;
};

TEST_P(DrillFixture, HolesPerToolMatchACountOfTheText) {
    ASSERT_TRUE(result.complete) << result.error;
    std::map<int, int> ours;
    for (const auto& it : host.items) {
        // Slots and routes are left out here just as count_holes leaves them out, so both sides
        // count the same thing.
        if (it.type != test::host_item::kind::flash) continue;
        const test::host_aperture* a = host.aperture(it.dcode);
        // Tool numbers are handed over raised by 10, so a requested 13 is T3. The requested number
        // is preferred, with the flash's own code standing in when the host has no such aperture.
        ++ours[(a ? a->requested : it.dcode) - 10];
    }
    std::map<int, int> theirs = count_holes(bytes);
    // An R0 line creates an entry of zero, which the flashes can never produce; it would make the
    // maps unequal.
    std::erase_if(theirs, [](const auto& kv) { return kv.second == 0; });
    EXPECT_EQ(ours, theirs);
}

TEST_P(DrillFixture, MatchesGerbv) {
    ASSERT_TRUE(result.complete) << result.error;
    // The skip comes after the completeness check, so even files gerbv cannot judge must read to
    // their end.
    if (const auto it = gerbv_departs.find(GetParam()); it != gerbv_departs.end()) GTEST_SKIP() << it->second;
    const test::gerbv_comparison c = test::compare_with_gerbv(host, file, test::param_name(GetParam()), max_differing_share);
    ASSERT_TRUE(c.error.empty()) << c.error;
    RecordProperty("inked_share", std::to_string(c.share));
    // This does not stop the test, so the hole matching below still reports when the picture
    // differs.
    EXPECT_LE(c.share, max_differing_share)
        << c.difference.differing << " of " << c.difference.inked << " inked pixels differ at " << c.dpi << " dpi";
    // Small holes hide in a picture: each must also be one of gerbv's, within a pixel.
    std::vector<test::drill_hole> theirs;
    std::string error;
    ASSERT_TRUE(test::gerbv_drill_holes(file, theirs, &error)) << error;
    // One pixel in inches is the tolerance: at 500 dpi, for example, 1 / 500 = 0.002 in.
    const test::hole_matching m = test::match_holes(test::flashed_holes(host), theirs, 1 / c.dpi);
    EXPECT_TRUE(m.all_matched()) << m.ours << " holes of ours, " << m.theirs << " of gerbv; " << m.unmatched
                                 << " unmatched, the first at " << m.first_unmatched;
}

// Googletest takes only letters, digits and underscores in test names, so the fixture paths go
// through param_name.
INSTANTIATE_TEST_SUITE_P(Fixtures, DrillFixture, ::testing::ValuesIn(drill_fixtures()),
                         [](const auto& info) { return test::param_name(info.param); });

}  // namespace
