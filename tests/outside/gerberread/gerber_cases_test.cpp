// Hand-made Gerber files, one construct each (see cases/README.md): what the
// host receives, the painted picture beside gerbv's, and each file cut at
// random bytes ending with a clear result.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "fake_host.h"
#include "fs/fs.h"
#include "gerber_file.h"
#include "gerber_reader.h"
#include "reader_checks.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;
using test::fake_host;
using test::host_item;
using test::host_primitive;

constexpr double same_in = 1e-9;  // far below any format's resolution
// The pictures may differ in at most one hundredth, which leaves room for edges that two painters
// round differently.
constexpr double max_differing_share = 0.01;
// Only the cut test walks this list, and its seeds follow the order: moving a name gives that file
// other cuts.
constexpr const char* case_names[] = {"image-negative.gbr", "open-outline.gbr", "trailing-separator.gbr"};

fs::path case_file(const char* name) { return fs::path(DOVA_GERBER_CASES_DIR) / name; }

// The host that received the calls, kept beside the reader's own result so that a test can check
// both.
struct case_read {
    fake_host host;
    gerber::gerber_read_result result;
};

// The record is made on the heap and handed over by pointer, so the host stays at one address from
// the making of the callbacks to the checks. An unreadable file records a failure and empty text
// is read in its place: a fatal assertion cannot be used in a function that returns a value.
std::unique_ptr<case_read> read_case(const char* name) {
    auto r = std::make_unique<case_read>();
    const auto bytes = platform::read_file(case_file(name));
    EXPECT_TRUE(bytes) << name;
    r->result = gerber::read_gerber(bytes.value_or(""), name, r->host.callbacks(), r->host.work(), nullptr);
    return r;
}

void save_screenshot(const QImage& image, const std::string& name) {
    const fs::path folder = fs::path(DOVA_SCREENSHOTS_DIR);
    fs::create_directories(folder);
    image.save(QString::fromStdString((folder / name).string()));
}

// The reader itself turns the image around: the host gets one dark region first, then the four
// objects with their polarity swapped. The order matters, because a clear object only cuts out
// what was painted before it.
TEST(GerberCases, NegativeImageIsTheExtentDarkWithTheObjectsCutOut) {
    const auto r = read_case("image-negative.gbr");
    ASSERT_TRUE(r->result.complete) << r->result.error;
    const auto& it = r->host.items;
    ASSERT_EQ(it.size(), 5u);
    // The extent: the round flash and line (radius 0.05) and the 0.2 x 0.1 rectangle at (1, 2).
    ASSERT_EQ(it[0].type, host_item::kind::region);
    EXPECT_TRUE(it[0].dark);
    ASSERT_EQ(it[0].points.size(), 4u);
    // The start values lie outside every expected coordinate, so the first point replaces them
    // all. Comparing the bounds and not the points leaves open which corner comes first and which
    // way round they go.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const geo_point& p : it[0].points) {
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    // The rectangle gives the left edge, 1 - 0.2 / 2 = 0.9, and the top, 2 + 0.1 / 2 = 2.05. The
    // round shapes give the bottom, 1 - 0.05 = 0.95, and the right edge, 2 + 0.05 = 2.05.
    EXPECT_NEAR(x1, 0.9, same_in);
    EXPECT_NEAR(y1, 0.95, same_in);
    EXPECT_NEAR(x2, 2.05, same_in);
    EXPECT_NEAR(y2, 2.05, same_in);
    // Then the objects in file order, dark ones clear and the clear one dark.
    const host_item::kind kinds[] = {host_item::kind::flash, host_item::kind::trace, host_item::kind::flash,
                                     host_item::kind::flash};
    const bool dark[] = {false, false, false, true};
    // Item 0 is the extent, so object k is item k + 1.
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(it[k + 1].type, kinds[k]);
        EXPECT_EQ(it[k + 1].dark, dark[k]);
    }

    // gerbv darkens its whole window for a negative image: compare inside the extent.
    const test::render_window w{400, 0.92, 0.97, 440, 420};
    // Both painters get the same window, or the pixels would not line up. It starts 0.02 inside
    // the lower left corner of the extent: 0.92 against 0.9 and 0.97 against 0.95.
    const QImage ours = test::paint_host(r->host, w);
    const auto folder = test::make_test_folder();
    const fs::path png = folder.path() / "gerbv.png";
    std::string error;
    ASSERT_TRUE(test::render_with_gerbv(case_file("image-negative.gbr"), w, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    // Saved before the comparison, so that both pictures are there to look at when it fails.
    save_screenshot(ours, "gerber-image-negative-ours.png");
    save_screenshot(theirs, "gerber-image-negative-gerbv.png");
    const auto d =
        test::compare_masks(test::mask_of(ours, qRgb(255, 255, 255)), test::mask_of(theirs, qRgb(255, 255, 255)));
    ASSERT_TRUE(d.same_size);
    // Two blank pictures would agree perfectly. This floor, out of 440 x 420 = 184800 pixels,
    // makes sure that there is something to compare.
    EXPECT_GT(d.inked, 100000);
    EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
}

TEST(GerberCases, OutlinesAndSeparatorsGiveTheirApertures) {
    struct corner {
        double x, y;
    };
    // A square of side 0.2 around the origin, counterclockwise from the lower left. The points are
    // compared by index, so the starting corner and the direction count too.
    const corner square[] = {{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}};
    {
        SCOPED_TRACE("open-outline.gbr");
        const auto r = read_case("open-outline.gbr");
        ASSERT_TRUE(r->result.complete) << r->result.error;
        ASSERT_EQ(r->host.apertures.size(), 2u);
        for (const auto& a : r->host.apertures) {
            SCOPED_TRACE(a.name);
            ASSERT_EQ(a.primitives.size(), 1u);
            ASSERT_EQ(a.primitives[0].type, host_primitive::shape::polygon);
            // A closing point that repeats the first one would make this five.
            ASSERT_EQ(a.primitives[0].points.size(), 4u);  // a square stays a square
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_NEAR(a.primitives[0].points[k].x, square[k].x, same_in);
                EXPECT_NEAR(a.primitives[0].points[k].y, square[k].y, same_in);
            }
        }
    }
    {
        SCOPED_TRACE("trailing-separator.gbr");
        const auto r = read_case("trailing-separator.gbr");
        ASSERT_TRUE(r->result.complete) << r->result.error;
        // The separator at the end is accepted silently: the read completes and not even a note is
        // left.
        EXPECT_TRUE(r->result.notes.empty());
        ASSERT_EQ(r->host.apertures.size(), 2u);
        const auto& c = r->host.apertures[0];
        EXPECT_EQ(c.requested, 14);
        ASSERT_EQ(c.primitives.size(), 1u);  // no hole
        EXPECT_EQ(c.primitives[0].type, host_primitive::shape::circle);
        EXPECT_NEAR(c.primitives[0].size, 0.1, same_in);
        const auto& rect = r->host.apertures[1];
        ASSERT_EQ(rect.primitives.size(), 1u);
        EXPECT_EQ(rect.primitives[0].type, host_primitive::shape::rect);
        // For a rectangle, size holds the width and height the other side; the circle above has
        // its diameter in size.
        EXPECT_NEAR(rect.primitives[0].size, 0.2, same_in);
        EXPECT_NEAR(rect.primitives[0].height, 0.1, same_in);
        EXPECT_EQ(r->host.count(host_item::kind::flash), 2);
    }
    // Other malformed definitions still fail: empty modifiers between separators or first.
    for (const char* bad : {"%ADD14C,0.1XX0.05*%", "%ADD14C,X0.1*%", "%ADD14C,*%"}) {
        SCOPED_TRACE(bad);
        test::fake_host host;
        // Everything around the definition is well formed, so a note can only come from it or from
        // the flash that then lacks its aperture.
        const std::string text = std::string("%FSLAX24Y24*%%MOIN*%") + bad + "D14*X0Y0D03*M02*";
        const auto res = gerber::read_gerber(text, "x.gbr", host.callbacks(), host.work(), nullptr);
        // Whether the read counts as complete is left open here; required are that no aperture
        // reaches the host and that a note is left.
        EXPECT_TRUE(host.apertures.empty());
        EXPECT_FALSE(res.notes.empty());
    }
}

TEST(GerberCases, PaintedLikeGerbv) {
    // The negative image is not in this list, as it needs the window inside its extent that its
    // own test sets.
    for (const char* name : {"open-outline.gbr", "trailing-separator.gbr"}) {
        SCOPED_TRACE(name);
        const auto r = read_case(name);
        ASSERT_TRUE(r->result.complete) << r->result.error;
        const test::gerbv_comparison c = test::compare_with_gerbv(r->host, case_file(name), name, max_differing_share);
        // Checked first, because the counts mean nothing if the comparison could not be made.
        ASSERT_TRUE(c.error.empty()) << c.error;
        EXPECT_GT(c.difference.inked, 1000);
        EXPECT_LE(c.share, max_differing_share) << c.difference.differing << " of " << c.difference.inked;
    }
}

// A file cut anywhere reads as far as it goes or fails with a reason; the
// module's result is 0 or 1 accordingly.
TEST(GerberCases, CutAtRandomBytesEndsWithAClearResult) {
    // Fixed seeds, 27 to 29 over the three files, so a failing cut comes back on the next run.
    unsigned seed = 27;
    for (const char* name : case_names)
        test::check_random_cuts(
            case_file(name), seed++, 8,
            [&](std::string_view bytes) {
                // A new host for each call, so nothing received from one cut is carried into the
                // next.
                fake_host host;
                const auto r = gerber::read_gerber(bytes, name, host.callbacks(), host.work(), nullptr);
                return test::read_outcome{r.recognised, r.complete, r.error};
            },
            [](const fs::path& part) {
                // The same cut, now read from disk through the entry that takes a path and returns
                // a plain number.
                fake_host host;
                return gerber::read_gerber_file(part.u16string(), host.callbacks(), host.work(), nullptr);
            });
}

}  // namespace
