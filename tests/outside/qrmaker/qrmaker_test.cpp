// qrmaker: the picture it builds from the host's rows, and QR codes read
// through the built qrmaker.so bound by name as the program binds it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/outside_entries.h"
#include "common/qrmaker_api.h"
#include "dynlib/dynlib.h"
#include "qr_picture.h"
#include "qr_pictures.h"

using namespace dova::test;

namespace {

constexpr char gbk_text[] = "\xD6\xD0\xCE\xC4\xB0\xE5";  // three characters in code page 936
constexpr char utf8_text[] = "\xE4\xB8\xAD\xE6\x96\x87\xE6\x9D\xBF";  // the same three in UTF-8

// The source is 20 x 10 and the border adds 1 pixel on each side, giving 22 x 12. Each source
// pixel therefore lands one to the right and one down: (0, 0) is looked up at (1, 1), (19, 9) at
// (20, 10) and (5, 3) at (6, 4).
TEST(QrPicture, RowsTurnTopDownInsideAWhiteBorder) {
    // 20 x 10 pixels, stride 20: the border is 1 pixel (10 % of 10).
    bottom_up_picture p = blank_picture(20, 10);
    p.set(0, 0, 0);    // top left
    p.set(19, 9, 0);   // bottom right
    p.set(5, 3, 7);    // any other byte is white
    // The rows are stored bottom first, so last_row() points at the top row, which has the highest
    // address. The remaining rows lie before it in memory.
    const qrmaker::grey_picture g = qrmaker::picture_from_rows(p.last_row(), p.stride, p.height);
    ASSERT_EQ(g.width, 22);
    ASSERT_EQ(g.height, 12);
    const auto at = [&](int x, int y) { return g.pixels[static_cast<size_t>(y) * g.width + x]; };
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(20, 10), 0);
    EXPECT_EQ(at(6, 4), 255);
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(21, 11), 255);
    // Exactly the two pixels set to 0 may be black, which also covers the border and the pixel set
    // to 7.
    int black = 0;
    for (uint8_t v : g.pixels) black += v == 0;
    EXPECT_EQ(black, 2);

    struct refused {
        const char* name;
        const uint8_t* last_row;
        int32_t stride, height;
    };
    const uint8_t byte = 1;
    // All rows but the null one point at a single byte, so a refusal has to come before any pixels
    // are read. The last one is one row over the limit: 8192 x 8192 is exactly 64 MiB.
    const refused rows[] = {
        {"null", nullptr, 4, 4},
        {"stride 0", &byte, 0, 4},
        {"height 0", &byte, 4, 0},
        {"negative height", &byte, 4, -3},
        {"more than 64 MiB", &byte, 8192, 8193},
    };
    for (const refused& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(qrmaker::picture_from_rows(r.last_row, r.stride, r.height).pixels.empty());
    }
}

class QrmakerModule : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test calls a null decode.
    void SetUp() override {
        ASSERT_TRUE(lib.open_in_program_folder("qrmaker.so")) << lib.error();
        // The lookup is by name only. Nothing checks that the exported function matches this type,
        // so the two must be kept in step.
        decode = reinterpret_cast<qrmaker_decode_fn>(lib.symbol("_getqrstr"));
        ASSERT_NE(decode, nullptr);
    }
    // The text and count of one call over the picture.
    std::pair<std::string, int32_t> read(const bottom_up_picture& p, bool* null_text = nullptr) {
        // Starting from -5 shows up a call that leaves the count unwritten, since no test expects
        // that value.
        int32_t count = -5;
        const char* text = decode(&count, p.last_row(), p.stride, p.height);
        // A null text is returned as an empty string, so a test that must tell the two apart
        // passes null_text.
        if (null_text) *null_text = text == nullptr;
        return {text ? text : "", count};
    }
    // Must stay open as long as decode is used, because the pointer leads into this library.
    dova::platform::dynamic_library lib;
    qrmaker_decode_fn decode = nullptr;
};

TEST_F(QrmakerModule, ReadsTheBytesOfOneCode) {
    struct row {
        const char* name;
        qrcodegen::QrCode code;
        int32_t quiet;
        std::string text;
    };
    const std::string long_text(300, 'x');
    // The quiet zone is counted in modules. The last row goes in as nine UTF-8 bytes and must come
    // back as six bytes of code page 936; without an ECI the bytes come back as they were stored.
    const row rows[] = {
        {"abc", bytes_code("abc"), 4, "abc"},
        {"abc without a quiet zone", bytes_code("abc"), 0, "abc"},
        {"code page 936 bytes, no ECI", bytes_code(gbk_text), 4, gbk_text},
        {"code page 936 bytes, no quiet zone", bytes_code(gbk_text), 0, gbk_text},
        {"300 bytes", bytes_code(long_text), 2, long_text},
        {"UTF-8 under its ECI becomes code page 936", eci_code(26, utf8_text), 4, gbk_text},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Three pixels a module. "abc" takes 21 modules, so with a quiet zone of 4 the side is (21
        // + 8) x 3 = 87 pixels and the stride 88, leaving one white padding byte on each row.
        const auto [text, count] = read(code_picture(r.code, 3, r.quiet));
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(count, 1);
    }
}

TEST_F(QrmakerModule, CountsAndRefusals) {
    {
        SCOPED_TRACE("two codes: both counted, one text");
        const qrcodegen::QrCode a = bytes_code("first"), b = bytes_code("second");
        const int32_t module = 3, quiet = 4 * module;
        // The width holds three quiet zones: left, between the codes and right. With both codes at
        // 21 modules that is 126 + 36 = 162 pixels, and the second code starts at x = 24 + 63 =
        // 87.
        bottom_up_picture p = blank_picture((a.getSize() + b.getSize()) * module + 3 * quiet,
                                            std::max(a.getSize(), b.getSize()) * module + 2 * quiet);
        draw_code(p, a, quiet, quiet, module);
        draw_code(p, b, 2 * quiet + a.getSize() * module, quiet, module);
        const auto [text, count] = read(p);
        EXPECT_EQ(count, 2);
        // Either text will do, as the order in which the codes are found is not part of what is
        // tested.
        EXPECT_TRUE(text == "first" || text == "second") << text;
    }
    {
        SCOPED_TRACE("no code");
        bool null_text = false;
        EXPECT_EQ(read(blank_picture(100, 80), &null_text).second, 0);
        EXPECT_TRUE(null_text);
    }
    {
        SCOPED_TRACE("a text code page 936 cannot hold");
        bool null_text = false;
        // The count stays 1 beside a null text, so a caller can tell a code whose text cannot be
        // converted from a picture without a code, where the count is 0.
        const auto [text, count] = read(code_picture(eci_code(26, "\xF0\x9F\x98\x80"), 3, 4), &null_text);
        EXPECT_TRUE(null_text);
        EXPECT_EQ(count, 1);
    }
    const uint8_t byte = 0;
    struct hostile {
        const char* name;
        const uint8_t* last_row;
        int32_t stride, height;
    };
    // The last row is again one row over 64 MiB, as 65536 x 1024 is the limit.
    const hostile rows[] = {
        {"null picture", nullptr, 100, 100},
        {"stride 0", &byte, 0, 1},
        {"negative stride", &byte, -4, 1},
        {"height 0", &byte, 4, 0},
        {"more than 64 MiB", &byte, 65536, 1025},
    };
    for (const hostile& r : rows) {
        SCOPED_TRACE(r.name);
        // A refused call must still overwrite the count with 0, and must also accept a null count
        // pointer.
        int32_t count = 9;
        EXPECT_EQ(decode(&count, r.last_row, r.stride, r.height), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(decode(nullptr, r.last_row, r.stride, r.height), nullptr);
    }
    // A null count pointer still reads.
    const bottom_up_picture p = code_picture(bytes_code("abc"), 3, 4);
    EXPECT_STREQ(decode(nullptr, p.last_row(), p.stride, p.height), "abc");
}

TEST_F(QrmakerModule, EachThreadKeepsItsTextUntilItsNextCall) {
    const bottom_up_picture abc = code_picture(bytes_code("abc"), 3, 4);
    const bottom_up_picture xyz = code_picture(bytes_code("xyz"), 3, 4);
    int32_t count = 0;
    const char* mine = decode(&count, abc.last_row(), abc.stride, abc.height);
    ASSERT_STREQ(mine, "abc");
    // Copied inside the thread, because the pointer belongs to that thread's own text and may not
    // outlive it.
    std::string theirs;
    std::thread([&] {
        int32_t n = 0;
        const char* t = decode(&n, xyz.last_row(), xyz.stride, xyz.height);
        theirs = t ? t : "";
    }).join();
    EXPECT_EQ(theirs, "xyz");
    // Checked after the other thread's call has finished, so a buffer shared between threads would
    // hold "xyz" here.
    EXPECT_STREQ(mine, "abc");
}

}  // namespace
