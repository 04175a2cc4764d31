/*
 * Checks the conversion between GBK bytes and UTF-16 text, and the string records built on it: a
 * little-endian 32-bit count followed by that many GBK bytes. The record functions reach their
 * stream through two global callbacks, which the fixture points at an in-memory stream before a
 * test and clears after it. Reads walk through that stream in order, so the expectations in a test
 * depend on the reads made before them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/gbk_text.h"
#include "services/section_strings.h"

#include "memory_stream.h"

namespace {

TEST(GbkText, ConvertsBothWays) {
    struct row { const char* name; std::string gbk; std::u16string wide; };
    const row rows[] = {
        {"layer", "\xB2\xE3", u"层"},
        {"euro sign", "\x80", u"\u20AC"},
        {"top pad layer", "\xB6\xA5\xB2\xE3\xBA\xB8\xC5\xCC", u"顶层焊盘"},
        {"ascii", "GTL.gbr", u"GTL.gbr"},
        {"empty", "", u""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GbkToWide(r.gbk), r.wide);
        EXPECT_EQ(WideToGbk(r.wide), r.gbk);
    }
    // Kept out of the table because it works one way only: the invalid byte becomes U+FFFD, which
    // no longer tells what the byte was.
    EXPECT_EQ(GbkToWide(std::string("a\xFF", 2)), u"a\uFFFD");
}

class SectionStrings : public testing::Test {
protected:
    void SetUp() override {
        SectionWriteCallback = write_memory;
        SectionReadCallback = read_memory;
    }
    // The callbacks are global, so they must be cleared here: SectionStringsUnset has no fixture
    // and expects to find none, whatever the test order.
    void TearDown() override {
        SectionWriteCallback = nullptr;
        SectionReadCallback = nullptr;
    }
    static std::string count_bytes(int32_t n) { return le_bytes(n); }
};

TEST_F(SectionStrings, RoundTripAndLayout) {
    memory_stream s;
    EXPECT_TRUE(WriteGbkString(u"顶层焊盘", &s));
    EXPECT_TRUE(WriteGbkString(u"", &s));
    EXPECT_EQ(s.bytes, count_bytes(8) + "\xB6\xA5\xB2\xE3\xBA\xB8\xC5\xCC" + count_bytes(0));

    std::u16string text = u"old";
    EXPECT_TRUE(ReadGbkString(text, &s));
    EXPECT_EQ(text, u"顶层焊盘");
    // A zero count is an empty record that keeps the text.
    EXPECT_TRUE(ReadGbkString(text, &s));
    EXPECT_EQ(text, u"顶层焊盘");
    // Nothing left: not even a count.
    EXPECT_FALSE(ReadGbkString(text, &s));
}

TEST_F(SectionStrings, DamagedRecordsFailAndKeepTheText) {
    // The reads column counts callback calls: one for the count, a second only if the text is then
    // asked for. A count of -5 succeeds like an empty record, while 10 with five bytes left fails
    // on the second read.
    struct row { const char* name; std::string bytes; bool ok; int reads; };
    const row rows[] = {
        {"negative count", count_bytes(-5), true, 1},
        {"count beyond the bytes left", count_bytes(10) + "abcde", false, 2},
        {"count far beyond any text", count_bytes(0x7FFFFFFF) + "abc", false, 1},
        {"count cut short", std::string("\x05\x00", 2), false, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        memory_stream s{r.bytes};
        std::u16string text = u"kept";
        EXPECT_EQ(ReadGbkString(text, &s), r.ok);
        EXPECT_EQ(text, u"kept");
        // A huge count fails before asking for (or allocating) its bytes.
        EXPECT_EQ(s.reads, r.reads);
    }
}

TEST_F(SectionStrings, TextEndsAtItsFirstZeroByte) {
    // The length 5 is given explicitly, since a string built from the bare literal would stop at
    // the inner zero byte.
    memory_stream s{count_bytes(5) + std::string("ab\0cd", 5)};
    std::u16string text;
    EXPECT_TRUE(ReadGbkString(text, &s));
    EXPECT_EQ(text, u"ab");
}

// Records longer than one read piece, and bytes kept as they are.
TEST_F(SectionStrings, RecordBytesAcrossPieces) {
    const std::string long_text(200000, 'a');
    memory_stream s{count_bytes(200000) + long_text + count_bytes(2) + "\xFF\x01" + count_bytes(0)};
    std::string bytes;
    EXPECT_TRUE(ReadGbkBytes(bytes, &s));
    EXPECT_EQ(bytes, long_text);
    // These two bytes are no valid GBK pair; they come back unchanged because this reader skips
    // the conversion.
    EXPECT_TRUE(ReadGbkBytes(bytes, &s));
    EXPECT_EQ(bytes, "\xFF\x01");
    EXPECT_TRUE(ReadGbkBytes(bytes, &s));
    EXPECT_EQ(bytes, "\xFF\x01");
    EXPECT_FALSE(ReadGbkBytes(bytes, &s));
}

TEST(SectionStringsUnset, NoCallbackIsAFailure) {
    std::u16string text = u"kept";
    EXPECT_FALSE(WriteGbkString(u"x", nullptr));
    EXPECT_FALSE(ReadGbkString(text, nullptr));
    EXPECT_EQ(text, u"kept");
}

}  // namespace
