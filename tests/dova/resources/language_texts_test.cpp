/*
 * Pins down how the tab-separated table of texts is parsed, which rows it rejects and at which
 * line, and how its UTF-8 becomes UTF-16.
 */
#include <gtest/gtest.h>

#include "language_texts.h"

namespace {

TEST(LanguageTexts, RowsAndComments) {
    // Each row has five fields, and the comment and blank line yield no rows.
    const auto texts = parse_language_texts(
        "# comment\n\nmain_menu\t20002\tOpen\t打开\t開啟\r\nmain_menu\tFile\tFile\t文件\t檔案\n");
    ASSERT_TRUE(texts.error.empty()) << texts.error;
    ASSERT_EQ(texts.rows.size(), 2u);
    EXPECT_EQ(texts.rows[0].key, u"20002");
    EXPECT_EQ(texts.rows[0].simplified, u"打开");
    EXPECT_EQ(texts.rows[0].traditional, u"開啟");  // CR of a CR LF line dropped
}

TEST(LanguageTexts, BrokenRowsStopTheBuild) {
    struct row { const char* name; std::string text; int line; };
    const row rows[] = {
        {"four fields", "#\na\tb\tc\td\n", 2},
        {"six fields", "a\tb\tc\td\te\tf\n", 1},
        {"empty field", "a\tb\tc\t\te\n", 1},
        {"twice named", "a\tb\tc\td\te\na\tb\tx\ty\tz\n", 2},
        {"bad UTF-8", "a\tb\tc\t\xe6\x89\te\n", 1},
        {"overlong form", "a\tb\tc\t\xc0\xaf\te\n", 1},
        {"surrogate", "a\tb\tc\t\xed\xa0\x80\te\n", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto texts = parse_language_texts(r.text);
        EXPECT_FALSE(texts.error.empty());
        EXPECT_EQ(texts.error_line, r.line);
    }
}

TEST(LanguageTexts, Utf8ToUtf16) {
    // The last character needs two UTF-16 units.
    EXPECT_EQ(utf8_to_utf16("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"), u"aé中😀");
    EXPECT_FALSE(utf8_to_utf16("\xf4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(utf8_to_utf16("\xe4\xb8"));           // cut short
}

}  // namespace
