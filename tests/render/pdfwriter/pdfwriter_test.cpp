// pdfwriter through the entries of the built module, as boardcore binds
// them. Pages are checked by qpdf and rendered by pdftoppm, whose pixels
// are read back where each figure was drawn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "common/pdfwriter_api.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "process/process.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace dova::platform;

namespace {

struct pdfwriter_entries {
    pdfwriter_api::create_fn create = nullptr;
    pdfwriter_api::setcolor_fn setcolor = nullptr;
    pdfwriter_api::line_fn line = nullptr;
    pdfwriter_api::round_fn round = nullptr;
    pdfwriter_api::poly_fn poly = nullptr;
    pdfwriter_api::save_fn save = nullptr;
    pdfwriter_api::expfun_fn expfun = nullptr;
};

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// libharu's error numbers that these tests expect.
constexpr int32_t page_invalid_size = 0x1054;
constexpr int32_t page_out_of_range = 0x1056;
constexpr int32_t invalid_document = 0x1025;

const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);

class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override {
        const entry_binding table[] = {
            bind_slot("create", api.create), bind_slot("setcolor", api.setcolor),
            bind_slot("line", api.line),     bind_slot("round", api.round),
            bind_slot("poly", api.poly),     bind_slot("save", api.save),
            bind_slot("expfun", api.expfun),
        };
        ASSERT_EQ(load_and_bind(lib, "pdfwriter.so", table), bind_ok) << lib.error();
        ASSERT_TRUE(folder.ok());
    }

    fs::path file(const std::string& name) const { return folder.path() / name; }

    // Saves the document and checks the file with qpdf.
    void save_valid(void* pdf, const fs::path& path) {
        ASSERT_EQ(api.save(pdf, path.c_str()), 1);
        process_options o;
        o.capture_output = true;
        const auto r = run_program("qpdf", {"--check", path.string()}, o);
        ASSERT_TRUE(r.started) << "qpdf is missing";
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }

    // The page rendered without anti-aliasing; at 72 dpi a pixel is a point.
    QImage render(const fs::path& pdf, int dpi = 72) {
        const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
        process_options o;
        o.capture_output = true;
        const auto r = run_program("pdftoppm", {"-png", "-r", std::to_string(dpi), "-aa", "no", "-aaVector",
                                                "no", "-singlefile", pdf.string(), prefix.string()},
                                   o);
        EXPECT_TRUE(r.started) << "pdftoppm is missing";
        EXPECT_EQ(r.exit_code, 0) << r.output;
        QImage image(QString::fromStdString(prefix.string() + ".png"));
        return image.convertToFormat(QImage::Format_RGB32);
    }

    pdfwriter_entries api;
    dynamic_library lib;
    temp_folder folder = dova::test::make_test_folder();
};

// The colour of the pixel that covers page points x to x + 1, y to y + 1 of
// a 72 dpi rendering; PDF's y runs up.
QRgb at_point(const QImage& page, int x, int y) { return page.pixel(x, page.height() - 1 - y); }

// Whether the colour is at the point or a pixel beside it.
bool near_point(const QImage& page, int x, int y, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = page.height() - 1 - (y + dy);
            if (page.valid(px, py) && page.pixel(px, py) == colour) return true;
        }
    return false;
}

constexpr bool hairline = true;

struct probe {
    const char* what;
    int x, y;
    QRgb colour;
    // A hairline on whole points falls on a pixel edge: either side will do.
    bool on_pixel_edge = false;
};

void expect_probes(const QImage& page, std::span<const probe> probes) {
    for (const probe& p : probes) {
        SCOPED_TRACE(p.what);
        const bool seen = p.on_pixel_edge ? near_point(page, p.x, p.y, p.colour)
                                          : at_point(page, p.x, p.y) == p.colour;
        EXPECT_TRUE(seen) << "at (" << p.x << ", " << p.y << ")";
    }
}

// A five-pointed star drawn in one stroke: its inner pentagon is wound
// twice, so only the non-zero rule fills it.
std::vector<float> star(float cx, float cy, float r) {
    std::vector<float> xy;
    for (int i = 0; i < 5; ++i) {
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        xy.push_back(static_cast<float>(cx + r * std::cos(a)));
        xy.push_back(static_cast<float>(cy + r * std::sin(a)));
    }
    return xy;
}

TEST_F(PdfWriter, DrawsBorderLinesDiscAndPolygonWhereAsked) {
    void* pdf = api.create(200, 150);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(api.setcolor(pdf, 1, 0, 0), 0);
    EXPECT_EQ(api.round(pdf, 50, 100, 20), 1);
    EXPECT_EQ(api.setcolor(pdf, 0, 0, 1), 0);
    EXPECT_EQ(api.line(pdf, 100, 20, 170, 20, 10), 1);
    EXPECT_EQ(api.line(pdf, 20, 10, 20, 60, 0), 1);
    EXPECT_EQ(api.setcolor(pdf, 0, 1, 0), 0);
    // A stray last value without a partner is left out.
    std::vector<float> xy = star(140, 90, 40);
    xy.push_back(-1000);
    EXPECT_EQ(api.poly(pdf, xy.data(), static_cast<int32_t>(xy.size())), 1);
    api.expfun();
    const fs::path path = file("figures.pdf");
    save_valid(pdf, path);

    const QImage page = render(path);
    ASSERT_EQ(page.size(), QSize(200, 150));
    // The border's bottom edge lies on the page edge, where the renderer
    // puts the hairline just outside the page.
    const probe probes[] = {
        {"border left", 0, 75, black, hairline},
        {"border right", 199, 75, black, hairline},
        {"border top", 100, 149, black, hairline},
        {"inside the border", 2, 75, white},
        {"zero-width line", 20, 35, blue, hairline},
        {"disc centre", 50, 100, red},
        {"disc near its rim", 50, 117, red},
        {"outside the disc", 50, 123, white},
        {"wide line", 135, 20, blue},
        {"wide line's edge", 135, 24, blue},
        {"beside the wide line", 135, 27, white},
        {"round cap past the end", 173, 20, blue},
        {"round cap's corner left out", 173, 24, white},
        {"star centre, wound twice", 140, 90, green},
        {"star tip", 140, 126, green},
        {"between two tips", 140, 60, white},
    };
    expect_probes(page, probes);
}

TEST_F(PdfWriter, A4PageHasItsSizeAndBorder) {
    void* pdf = api.create(595, 842);
    ASSERT_NE(pdf, nullptr);
    const fs::path path = file("a4.pdf");
    save_valid(pdf, path);
    process_options o;
    o.capture_output = true;
    const auto info = run_program("pdfinfo", {path.string()}, o);
    EXPECT_THAT(info.output, ::testing::HasSubstr("595 x 842 pts (A4)"));
    const QImage page = render(path);
    ASSERT_EQ(page.size(), QSize(595, 842));
    const probe probes[] = {
        {"border right", 594, 400, black, hairline},
        {"border top", 300, 841, black, hairline},
        {"inside the border", 592, 400, white},
        {"below the top", 300, 839, white},
    };
    expect_probes(page, probes);
}

TEST_F(PdfWriter, RefusedPageSizeGivesNullAndLibharusMessage) {
    struct row {
        const char* name;
        float width, height;
    };
    const row rows[] = {
        {"too narrow", 2, 100},     {"too low", 100, 2.9f},          {"too wide", 14401, 100},
        {"negative", -595, 842},    {"width not a number", nan_f, 100}, {"infinite height", 100, inf_f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(api.create(r.width, r.height), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR: error_no=1054, detail_no=0\n");
    }
    // The limits themselves are taken.
    void* pdf = api.create(3, 14400);
    ASSERT_NE(pdf, nullptr);
    save_valid(pdf, file("limits.pdf"));
}

// A value libharu cannot take fails the document: that call and every later
// one report failure, and save writes nothing rather than an incomplete page.
TEST_F(PdfWriter, ValueLibharuCannotTakeFailsTheDocument) {
    struct row {
        const char* name;
        int32_t (*spoil)(const pdfwriter_entries&, void*);
        int32_t failed_result;
    };
    const row rows[] = {
        {"colour above 1", [](const pdfwriter_entries& a, void* p) { return a.setcolor(p, 1.5f, 0, 0); },
         page_out_of_range},
        {"colour not a number", [](const pdfwriter_entries& a, void* p) { return a.setcolor(p, 0, nan_f, 0); },
         page_out_of_range},
        {"negative line width", [](const pdfwriter_entries& a, void* p) { return a.line(p, 0, 0, 10, 10, -1); }, 0},
        {"infinite line end", [](const pdfwriter_entries& a, void* p) { return a.line(p, 0, 0, inf_f, 10, 1); }, 0},
        {"disc centre not a number", [](const pdfwriter_entries& a, void* p) { return a.round(p, nan_f, 5, 2); }, 0},
        {"polygon point not a number",
         [](const pdfwriter_entries& a, void* p) {
             const float xy[] = {10, 10, 50, nan_f, 30, 40};
             return a.poly(p, xy, 6);
         },
         0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        void* pdf = api.create(100, 100);
        ASSERT_NE(pdf, nullptr);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(r.spoil(api, pdf), r.failed_result);
        EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::StartsWith("ERROR: error_no="));
        EXPECT_NE(api.setcolor(pdf, 0, 0, 0), 0);
        EXPECT_EQ(api.round(pdf, 50, 50, 10), 0);
        const fs::path path = file("spoilt.pdf");
        EXPECT_EQ(api.save(pdf, path.c_str()), 0);
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(PdfWriter, FailedDocumentKeepsItsFirstErrorAndSparesOthers) {
    void* spoilt = api.create(100, 100);
    void* sound = api.create(100, 100);
    ASSERT_NE(spoilt, nullptr);
    ASSERT_NE(sound, nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(api.setcolor(spoilt, 2, 0, 0), page_out_of_range);
    EXPECT_EQ(api.line(spoilt, 0, 0, 1, 1, -5), 0);
    EXPECT_EQ(api.setcolor(spoilt, 0, 0, 0), page_out_of_range);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(api.setcolor(sound, 0, 0, 0), 0);
    EXPECT_EQ(api.round(sound, 50, 50, 10), 1);
    EXPECT_EQ(api.save(spoilt, file("spoilt.pdf").c_str()), 0);
    save_valid(sound, file("sound.pdf"));
}

TEST_F(PdfWriter, BadHandlesAndArgumentsAreRefused) {
    int not_a_document = 0;
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&not_a_document)}) {
        EXPECT_EQ(api.setcolor(bad, 0, 0, 0), invalid_document);
        EXPECT_EQ(api.line(bad, 0, 0, 1, 1, 1), 0);
        EXPECT_EQ(api.round(bad, 0, 0, 1), 0);
        const float xy[] = {0, 0, 1, 0, 0, 1};
        EXPECT_EQ(api.poly(bad, xy, 6), 0);
        EXPECT_EQ(api.save(bad, file("bad.pdf").c_str()), 0);
    }

    // Arguments that name nothing to draw are refused and leave the
    // document sound.
    void* pdf = api.create(100, 100);
    ASSERT_NE(pdf, nullptr);
    const float one_point[] = {10, 10, 99};
    EXPECT_EQ(api.poly(pdf, nullptr, 6), 0);
    EXPECT_EQ(api.poly(pdf, one_point, 1), 0);
    EXPECT_EQ(api.poly(pdf, one_point, 0), 0);
    EXPECT_EQ(api.poly(pdf, one_point, -4), 0);
    // One point is a degenerate path, but a valid one.
    EXPECT_EQ(api.poly(pdf, one_point, 2), 1);
    EXPECT_EQ(api.poly(pdf, one_point, 3), 1);
    const fs::path path = file("after-bad-args.pdf");
    save_valid(pdf, path);

    // save has ended the handle: using it again is refused, not a double free.
    EXPECT_EQ(api.round(pdf, 1, 1, 1), 0);
    EXPECT_EQ(api.save(pdf, path.c_str()), 0);

    // A missing path still releases the document.
    void* unsaved = api.create(100, 100);
    ASSERT_NE(unsaved, nullptr);
    EXPECT_EQ(api.save(unsaved, nullptr), 0);
    EXPECT_EQ(api.setcolor(unsaved, 0, 0, 0), invalid_document);
    void* empty_path = api.create(100, 100);
    EXPECT_EQ(api.save(empty_path, ""), 0);
}

// Names that cannot become the file: save reports 0, leaves no temporary
// file behind and never touches what already stood there.
TEST_F(PdfWriter, UnwritableTargetGivesZeroAndLeavesNoFile) {
    const fs::path as_file = file("plain-file");
    ASSERT_TRUE(save_file_atomically(as_file, "kept"));
    fs::create_directory(file("a-folder"));
    struct row {
        const char* name;
        fs::path target;
    };
    const row rows[] = {
        {"folder missing", file("missing/x.pdf")},
        {"parent is a file", as_file / "x.pdf"},
        {"target is a folder", file("a-folder")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        void* pdf = api.create(100, 100);
        ASSERT_NE(pdf, nullptr);
        EXPECT_EQ(api.save(pdf, r.target.c_str()), 0);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename());
        EXPECT_THAT(names, ::testing::UnorderedElementsAre("plain-file", "a-folder"));
        EXPECT_TRUE(fs::is_empty(file("a-folder")));
    }
    EXPECT_EQ(read_file(as_file), "kept");
}

// Saving into a folder without write permission. The save runs in a child
// process, which under root first drops to an unprivileged user, since root
// may write anywhere.
TEST_F(PdfWriter, SaveToReadOnlyFolderGivesZeroAndLeavesNoFile) {
    const fs::path locked = file("locked");
    ASSERT_TRUE(fs::create_directory(locked));
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    void* pdf = api.create(100, 100);
    ASSERT_NE(pdf, nullptr);
    const fs::path target = locked / "x.pdf";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(100);
        ::_exit(api.save(pdf, target.c_str()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(locked));
    // The parent's copy of the document is untouched by the child's attempt.
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    save_valid(pdf, target);
}

TEST_F(PdfWriter, SaveReplacesAnEarlierFileAndTakesCodePage936Names) {
    // "板.pdf" in code page 936; the file system holds the name in UTF-8.
    const std::string gbk_name = (folder.path() / "\xB0\xE5.pdf").string();
    const fs::path utf8_path = folder.path() / "\xE6\x9D\xBF.pdf";
    ASSERT_TRUE(save_file_atomically(utf8_path, "an older file"));
    void* pdf = api.create(100, 100);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(api.save(pdf, gbk_name.c_str()), 1);
    const auto bytes = read_file(utf8_path);
    ASSERT_TRUE(bytes);
    EXPECT_THAT(*bytes, ::testing::StartsWith("%PDF-"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
