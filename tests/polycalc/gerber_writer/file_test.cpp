// The written file: line ends, failures that keep the previous file, the
// number format widened to fit the data, layer names.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "fs/fs.h"
#include "gerber_writer/gerber_writer.h"
#include "list_builder.h"
#include "test_support.h"

namespace polycalc {
namespace {

namespace fs = std::filesystem;
using test::list_builder;

// Expects bare \n, as render_gerber produces. Text that already had \r\n would come out as \r\r\n.
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The usual 2.4 inch format; fields not set here keep their defaults.
gerber_options inch_24() {
    gerber_options o;
    o.int_digits = 2;
    o.dec_digits = 4;
    return o;
}

// Counts direct entries only, without descending. The tests use it to notice a temporary file left
// beside the target, which would raise the count above one.
size_t files_in(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(gerber_file, written_with_crlf_line_ends) {
    auto folder = dova::test::make_test_folder();
    const fs::path path = folder.path() / "top.gbr";
    list_builder b;
    b.round(1, 1, 1, 0.05).line(-2, {0, 0}, {2, 0}, 0.01);
    ASSERT_EQ(write_gerber_file(b.list, path.string(), "top", inch_24()), gerber_status::written);
    const auto bytes = dova::platform::read_file(path);
    ASSERT_TRUE(bytes);
    // Comparing with render_gerber's own text limits this check to what the file step adds, namely
    // the line ends. The content itself is covered by the golden texts.
    EXPECT_EQ(*bytes, with_crlf(render_gerber(b.list, "top", inch_24()).text));
    // 15 characters are the 13 of the format statement plus \r\n.
    EXPECT_EQ(bytes->substr(0, 15), "%FSTAX24Y24*%\r\n");
    EXPECT_EQ(files_in(folder.path()), 1u);
}

TEST(gerber_file, missing_folder_reports_failure) {
    auto folder = dova::test::make_test_folder();
    const fs::path path = folder.path() / "no such folder" / "top.gbr";
    // The list stays empty because an empty list still renders to a valid text, which leaves the
    // missing folder as the only cause of failure.
    list_builder b;
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_gerber_file(b.list, path.string(), "top", inch_24()), gerber_status::cannot_open);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error fopen:" + path.string() + "\r\n");
    EXPECT_FALSE(fs::exists(path));
}

// A file that cannot be written completely leaves the previous version and
// no temporary file behind.
TEST(gerber_file, failures_keep_the_previous_file) {
    auto folder = dova::test::make_test_folder();
    const fs::path path = folder.path() / "top.gbr";
    // Puts a known file in place first, so that every failure below can be checked against its
    // content.
    ASSERT_TRUE(dova::platform::save_file_atomically(path, "previous"));

    list_builder far;
    far.round(1, 2e6, 0, 0.05);  // needs 7 integer digits in inches
    list_builder nan;
    // Only the end point is not a number, so the range check has to look at both ends of a line.
    nan.line(1, {0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, 0.01);
    list_builder big;
    // Each flash takes 20 bytes with its line end (X and six digits, Y and six digits, D03* and
    // \r\n), so 2000 of them make about 40000 bytes, far above the 4096 byte limit set below. The
    // largest X is 1.999, so the format itself is no reason to refuse.
    for (int k = 0; k < 2000; ++k) big.round(1, k * 0.001, 0, 0.05);

    testing::internal::CaptureStdout();
    EXPECT_EQ(write_gerber_file(far.list, path.string(), "top", inch_24()), gerber_status::out_of_range);
    EXPECT_EQ(write_gerber_file(nan.list, path.string(), "top", inch_24()), gerber_status::out_of_range);

    // A file size limit makes the writes fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error that
    // the writer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit as it was, so the soft limit can be raised again
    // without privileges.
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const gerber_status status = write_gerber_file(big.list, path.string(), "top", inch_24());
    // The limit holds for the whole process, including the file that captures stdout, so it is
    // lifted before anything else is written or checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, gerber_status::write_failed);
    EXPECT_NE(printed.find("error write:" + path.string()), std::string::npos) << printed;
    // These two checks cover all three failures at once: the old content survived each of them,
    // and nothing was left next to it.
    EXPECT_EQ(dova::platform::read_file(path).value_or(""), "previous");
    EXPECT_EQ(files_in(folder.path()), 1u);
}

// Numbers with more digits than the format holds would be misplaced by a
// reader: the format statement is widened to the largest coordinate.
TEST(gerber_file, format_widens_to_fit_the_largest_coordinate) {
    // Coordinates are in inches whatever the output unit; expected_int_digits is what the format
    // statement must show after widening.
    struct row {
        const char* name;
        bool metric;
        int int_digits;
        int dec_digits;
        geo_point at;
        int expected_int_digits;  // 0: refused
    };
    // Widening depends on the rounded number, not the raw one. 99.99 becomes 999900, six digits,
    // and fits 2.4. 99.99996 becomes 999999.6, rounds to 1000000 and needs a third integer digit.
    // 100 / 25.4 inches is 100 mm, which also needs three.
    const row rows[] = {
        {"fits as given", false, 2, 4, {99.99, -99.99}, 2},
        {"100 mm in 2.4 needs 3", true, 2, 4, {100 / 25.4, 0}, 3},
        {"rounding up adds a digit", false, 2, 4, {0, -99.99996}, 3},
        {"wider formats are kept", false, 5, 4, {1, 1}, 5},
        {"six digits at most", false, 2, 6, {999999, 0}, 6},
        {"beyond six is refused", false, 2, 4, {1e6, 0}, 0},
        {"not a number is refused", false, 2, 4, {std::nan(""), 0}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        list_builder b;
        b.round(1, r.at.x, r.at.y, 0.01);
        gerber_options o;
        o.metric = r.metric;
        o.int_digits = r.int_digits;
        o.dec_digits = r.dec_digits;
        const gerber_text t = render_gerber(b.list, "top", o);
        // A refused list yields no partial text, so there is nothing further to compare.
        if (r.expected_int_digits == 0) {
            EXPECT_EQ(t.status, gerber_status::out_of_range);
            EXPECT_TRUE(t.text.empty());
            continue;
        }
        ASSERT_EQ(t.status, gerber_status::written);
        EXPECT_EQ(t.int_digits, r.expected_int_digits);
        // For example 3 and 4 give "34", so the statement reads %FSTAX34Y34*%.
        const std::string digits = std::to_string(r.expected_int_digits) + std::to_string(r.dec_digits);
        EXPECT_EQ(t.text.substr(0, 13), "%FSTAX" + digits + "Y" + digits + "*%");
        // Every coordinate of the flash has exactly integer + decimal digits.
        const size_t x = t.text.find("\nX");
        const size_t y = t.text.find('Y', x);
        const size_t d = t.text.find("D03", y);
        ASSERT_NE(d, std::string::npos);
        const auto width = static_cast<size_t>(r.expected_int_digits + r.dec_digits);
        const std::string xs = t.text.substr(x + 2, y - x - 2), ys = t.text.substr(y + 1, d - y - 1);
        // A minus sign comes on top of the digit count. "-1000000" has eight characters but seven
        // digits, which is 3 + 4.
        EXPECT_EQ(xs.size() - (xs[0] == '-'), width) << xs;
        EXPECT_EQ(ys.size() - (ys[0] == '-'), width) << ys;
    }
}

TEST(gerber_file, arc_offsets_count_for_the_format) {
    // A full circle near the origin whose centre offset is the widest number.
    list_builder b;
    // The values are width, centre X and Y, diameter, start and end angle. The circle starts at
    // -60 + 60 = 0, so both end points print as zeros and only the offset back to the centre, -60,
    // is wide. It becomes -600000 and fits 2.4.
    b.arc(1, {0.01, -60, 0, 120, 0, 360});
    gerber_options o = inch_24();
    const gerber_text t = render_gerber(b.list, "top", o);
    ASSERT_EQ(t.status, gerber_status::written);
    EXPECT_EQ(t.int_digits, 2);
    EXPECT_NE(t.text.find("I-600000J000000"), std::string::npos);
    list_builder wide;
    // Here the start is at 0.0001 and the offset is -100.0001, or 1000001 in units of the last
    // decimal. Those seven digits force a third integer digit although the end points would fit in
    // two.
    wide.arc(1, {0.01, -100, 0, 200.0002, 0, 360});
    EXPECT_EQ(render_gerber(wide.list, "top", o).int_digits, 3);
}

TEST(gerber_file, layer_names) {
    struct row {
        const char* path;
        const char* expected;
    };
    // Both slash kinds separate folders, so a Windows path is cut properly on any platform. A path
    // without a separator is its own name.
    const row rows[] = {{"/tmp/out/top.gbr", "top.gbr"}, {"C:\\cam\\bottom.gbr", "bottom.gbr"}, {"plain", "plain"}};
    for (const row& r : rows) EXPECT_EQ(layer_name_of_path(r.path), r.expected) << r.path;

    // Characters that would end the statement must not reach the file.
    list_builder b;
    // In this format * ends a data block and % ends the statement; each is replaced by one
    // underscore, as is the line break.
    b.name("in*ner%2\nx").round(1, 0, 0, 0.01);
    const std::string text = render_gerber(b.list, "", inch_24()).text;
    EXPECT_NE(text.find("%LNin_ner_2_x*%\n"), std::string::npos) << text;
    // Names are cut at 255 characters. The temporary list below lives until the end of its full
    // expression, long enough for the rendering.
    const std::string long_name(300, 'n');
    const std::string text2 = render_gerber(list_builder{}.list, long_name, inch_24()).text;
    EXPECT_NE(text2.find("%LN" + std::string(255, 'n') + "*%\n"), std::string::npos);
}

}  // namespace
}  // namespace polycalc
