/*
 * Checks the parser of a binary table of text lines, and the functions that load it from a file.
 * The bytes are put together by hand from count(), entry() and empty_lists_from(): 94 lists in a
 * row, two for each table row, each a 16-bit count followed by its texts. As nothing marks where a
 * list begins, one wrong size would shift all that follows, so the tests check both places and
 * totals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "memory_stream.h"
#include "services/text_line_table.h"
#include "test_support.h"

namespace {

// Also used for lengths, as both are 16-bit values. Negative numbers keep their sign, which the
// damaged files need.
std::string count(int n) { return le_bytes(static_cast<int16_t>(n)); }

std::string entry(const std::u16string& text) {
    // The length counts UTF-16 units, not bytes: u"ok" gives 2 + 4 = 6 bytes.
    std::string bytes = count(static_cast<int>(text.size()));
    for (const char16_t unit : text) bytes += le_bytes(static_cast<uint16_t>(unit));
    return bytes;
}

// The bytes of every empty list from the given one (row * 2 + list) to the end.
std::string empty_lists_from(int list) { return std::string(static_cast<std::size_t>(94 - list) * 2, '\0'); }

// Sums over the whole table, so an entry that lands in an unexpected list shows up too.
int total_count(const TextLineTable& table) {
    int total = 0;
    for (const auto& row : table.rows)
        for (const auto& list : row.lists) total += list.count;
    return total;
}

TEST(TextLineTable, AllEmptyFile) {
    // 94 counts of two bytes each, all zero.
    const std::string bytes(188, '\0');
    EXPECT_EQ(bytes, empty_lists_from(0));
    EXPECT_EQ(total_count(parse_text_line_table(bytes)), 0);
}

TEST(TextLineTable, NextListStartsRightAfterTheLastText) {
    const std::u16string seven[] = {u"a", u"", u"三个字", u"line four", u"5", u"66", u"seven"};
    std::string bytes = count(7);
    for (const auto& text : seven) bytes += entry(text);
    // Lists 0 to 2 are filled: row 0 list 0, row 0 list 1, row 1 list 0. Empty ones follow from 3,
    // and the total is 7 + 1 + 2 = 10.
    bytes += count(1) + entry(u"next") + count(2) + entry(u"x") + entry(u"yz") + empty_lists_from(3);

    const auto table = parse_text_line_table(bytes);
    const auto& first = table.rows[0].lists[0];
    ASSERT_EQ(first.count, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(first.texts[static_cast<std::size_t>(i)], seven[i]);
    ASSERT_EQ(table.rows[0].lists[1].count, 1);
    EXPECT_EQ(table.rows[0].lists[1].texts[0], u"next");
    ASSERT_EQ(table.rows[1].lists[0].count, 2);
    EXPECT_EQ(table.rows[1].lists[0].texts[1], u"yz");
    EXPECT_EQ(total_count(table), 10);
}

// The walk stops at the first count or length that does not fit; a list
// keeps the entries read whole before it, later rows stay empty.
TEST(TextLineTable, DamagedFileStopsTheWalk) {
    // Holds a valid entry after the damage. A parser that went on would pick it up and raise the
    // total.
    const std::string later = count(1) + entry(u"unreached") + empty_lists_from(2);
    const std::string long_text = entry(std::u16string(3490, u'w'));  // 6982 bytes
    struct row { const char* name; std::string bytes; int first_list_count; int total; };
    // In the 7000 byte row the count, "ok" and the long text end at 2 + 6 + 6982 = 6990. The third
    // entry needs 2 + 10 more and would end at 7002, so two entries remain. A count of 8 is
    // refused whole, while 7 was accepted above.
    const row rows[] = {
        {"count of 8", count(8) + std::string(8, '\0') + later, 0, 0},
        {"negative count", count(-1) + later, 0, 0},
        {"negative length", count(2) + entry(u"ok") + count(-3) + later, 1, 1},
        {"length past the end", count(2) + entry(u"ok") + count(5) + "abc", 1, 1},
        {"count cut short", count(1) + entry(u"ok") + "\x01", 1, 1},
        {"text running past 7000 bytes",
         count(3) + entry(u"ok") + long_text + entry(std::u16string(5, u'z')) + later, 2, 2},
        {"a single byte", "\x01", 0, 0},
        {"empty file", "", 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto table = parse_text_line_table(r.bytes);
        EXPECT_EQ(table.rows[0].lists[0].count, r.first_list_count);
        EXPECT_EQ(total_count(table), r.total);
        // Places past the count hold nothing.
        for (int i = r.first_list_count; i < TextLineList::max_entries; ++i)
            EXPECT_TRUE(table.rows[0].lists[0].texts[static_cast<std::size_t>(i)].empty());
    }
}

TEST(TextLineTable, FileThatCannotBeReadLeavesTheTableEmpty) {
    const auto folder = dova::test::make_test_folder();
    // Starts with an entry so that a failed load has something to clear.
    TextLineTable table = parse_text_line_table(count(1) + entry(u"old") + empty_lists_from(1));
    ASSERT_EQ(total_count(table), 1);
    EXPECT_FALSE(LoadTextLineTable(folder.path() / text_line_file_name, table));
    EXPECT_EQ(total_count(table), 0);
    EXPECT_FALSE(LoadTextLineTable(folder.path(), table));  // a folder

    const auto file = folder.path() / text_line_file_name;
    ASSERT_TRUE(dova::platform::save_file_atomically(file, count(1) + entry(u"hello") + empty_lists_from(1)));
    EXPECT_TRUE(LoadTextLineTable(file, table));
    EXPECT_EQ(table.rows[0].lists[0].texts[0], u"hello");
}

TEST(TextLineTable, ShippedFileLoadsEmpty) {
    const auto shipped = dova::platform::program_folder() / text_line_file_name;
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    EXPECT_EQ(std::filesystem::file_size(shipped), 188u);
    // Without arguments the call fills the shared table that GetTextLineTable returns, so it has
    // to come first.
    EXPECT_TRUE(LoadTextLineTable());
    EXPECT_EQ(total_count(GetTextLineTable()), 0);
}

}  // namespace
