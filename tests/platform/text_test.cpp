/*
 * Checks the conversions between code page 936, UTF-16 and UTF-8, first with text that survives
 * both ways and then with text that cannot. The plain functions put a mark in place of what they
 * cannot convert, U+FFFD towards UTF-16 and a question mark towards code page 936, while the
 * _exact ones return no value at all. The same four-character layer name serves as the good case
 * throughout.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "text/text.h"

using namespace dova::platform;

namespace {
// "顶层焊盘" (top pad layer) in code page 936.
const std::string top_pads_gbk = "\xB6\xA5\xB2\xE3\xBA\xB8\xC5\xCC";
// The same four characters at three bytes each, twelve in all, against two each and eight in all
// in code page 936.
const std::string top_pads_utf8 = "\xE9\xA1\xB6\xE5\xB1\x82\xE7\x84\x8A\xE7\x9B\x98";
}  // namespace

TEST(Text, ChineseLayerNameRoundTrips) {
    const std::u16string wide = gbk_to_utf16(top_pads_gbk);
    EXPECT_EQ(wide, u"顶层焊盘");
    EXPECT_EQ(utf16_to_gbk(wide), top_pads_gbk);
    EXPECT_EQ(gbk_to_utf8(top_pads_gbk), top_pads_utf8);
    EXPECT_EQ(utf8_to_gbk(top_pads_utf8), top_pads_gbk);
}

TEST(Text, AsciiAndEmptyPassThrough) {
    EXPECT_EQ(gbk_to_utf16("GTL top.gbr"), u"GTL top.gbr");
    EXPECT_EQ(gbk_to_utf8(""), "");
    EXPECT_EQ(utf16_to_gbk(u""), "");
    // Every ASCII character, NUL and DEL too, is itself in all four directions.
    std::string ascii;
    std::u16string wide;
    // Characters are appended one at a time because NUL is among them: a text built from a C
    // string would end at it.
    for (int c = 0; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
        wide += static_cast<char16_t>(c);
    }
    EXPECT_EQ(gbk_to_utf16(ascii), wide);
    EXPECT_EQ(utf16_to_gbk(wide), ascii);
    EXPECT_EQ(gbk_to_utf8(ascii), ascii);
    EXPECT_EQ(utf8_to_gbk(ascii), ascii);
    // One character past ASCII at the very end still goes through the code page.
    EXPECT_EQ(gbk_to_utf16(ascii + top_pads_gbk), wide + u"顶层焊盘");
    EXPECT_EQ(utf16_to_gbk(wide + u"顶层焊盘"), ascii + top_pads_gbk);
    EXPECT_EQ(gbk_to_utf8(ascii + top_pads_gbk), ascii + top_pads_utf8);
    EXPECT_EQ(utf8_to_gbk(ascii + top_pads_utf8), ascii + top_pads_gbk);
}

TEST(Text, InvalidBytesAreReplacedNotFatal) {
    struct row { const char* name; std::string gbk; std::u16string wide; };
    // Lengths are given so that each text is taken by count. Only the bad lead byte is replaced:
    // after 0xB6 the 0x01 is no valid trail byte and stays as a character of its own. The literal
    // "\xFF" "a" is split because a is a hex digit and would be read into the escape.
    const row rows[] = {
        {"lead byte at end", std::string("ab\xB6", 3), u"ab\uFFFD"},
        {"lead byte then bad trail", std::string("\xB6\x01x", 3), u"\uFFFD\x01x"},
        {"0xFF alone", std::string("\xFF" "a", 2), u"\uFFFDa"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(gbk_to_utf16(r.gbk), r.wide);
    }
    // A character with no code page 936 form, and a lone surrogate.
    EXPECT_EQ(utf16_to_gbk(u"a\U0001F600b"), "a??b");
    // The emoji above is a surrogate pair and gives two marks, one for each UTF-16 unit; a lone
    // surrogate gives one.
    EXPECT_EQ(utf16_to_gbk(std::u16string(u"x") + char16_t(0xD800)), "x?");
    EXPECT_EQ(utf8_to_gbk("a\xC3"), "a?");
}

// Converters are kept between calls: a text cut in a character leaves no
// state for the next, and threads converting at once do not share one.
TEST(Text, KeptConvertersStartEachTextAfreshOnEveryThread) {
    // Each thread counts in its own element, so no lock is needed, and the totals are read after
    // the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 500; ++i) {
                // The cut text comes right before a good one: a lead byte left over in the
                // converter would pair with the first byte of the next text and spoil it.
                if (gbk_to_utf16(std::string("ab\xB6", 3)) != u"ab\uFFFD") ++wrong[t];
                if (gbk_to_utf16(top_pads_gbk) != u"顶层焊盘") ++wrong[t];
                if (utf16_to_gbk(u"a\U0001F600b") != "a??b") ++wrong[t];
                if (utf16_to_gbk(u"顶层焊盘") != top_pads_gbk) ++wrong[t];
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Text, Utf8WithoutCodePageFormGivesOneMarkPerCharacter) {
    struct row { const char* name; std::string utf8; std::string gbk; };
    // From UTF-8 the emoji gives one mark, not the two that its surrogate pair gives from UTF-16.
    // A sequence cut short is one mark for the bytes it has, and the ASCII byte that breaks a
    // sequence is kept. Bytes that can start nothing count singly, so C0 AF FF makes three.
    const row rows[] = {
        {"two-byte letter", "a\xC3\xA5z", "a?z"},                        // å has no code page 936 form
        {"four-byte emoji", "a\xF0\x9F\x98\x80z", "a?z"},
        {"emoji then Chinese", "\xF0\x9F\x98\x80" + top_pads_utf8, "?" + top_pads_gbk},
        {"three-byte sequence cut short", "a\xE9\xA1", "a?"},
        {"lead byte then ASCII", "\xE9x", "?x"},
        {"stray continuation bytes", "\x80\x80", "??"},
        {"bytes that never lead", "\xC0\xAF\xFF", "???"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf8_to_gbk(r.utf8), r.gbk);
    }
}

TEST(Text, ExactConversionRefusesWhatHasNoForm) {
    struct row { const char* name; std::u16string wide; std::optional<std::string> gbk; };
    // Empty text converts to an empty string, which is a success; callers must tell it from
    // nullopt, the refusal of the whole text even when only one character has no form.
    const row rows[] = {
        {"layer name", u"顶层焊盘", top_pads_gbk},
        {"euro sign is one byte", u"\u20AC", std::string("\x80")},
        {"empty", u"", std::string()},
        {"emoji", u"a\U0001F600b", std::nullopt},
        {"lone surrogate", std::u16string(u"x") + char16_t(0xD800), std::nullopt},
        {"outside code page 936", u"\u0E01", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf16_to_gbk_exact(r.wide), r.gbk);
    }
    struct utf8_row { const char* name; std::string utf8; std::optional<std::string> gbk; };
    const utf8_row utf8_rows[] = {
        {"layer name", "\xE9\xA1\xB6\xE5\xB1\x82\xE7\x84\x8A\xE7\x9B\x98", top_pads_gbk},
        {"euro sign", "\xE2\x82\xAC", std::string("\x80")},
        {"empty", "", std::string()},
        {"emoji", "a\xF0\x9F\x98\x80" "b", std::nullopt},
        {"cut off inside a character", "a\xC3", std::nullopt},
        {"not UTF-8", "\xFF\xFE", std::nullopt},
    };
    for (const auto& r : utf8_rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf8_to_gbk_exact(r.utf8), r.gbk);
    }
}
