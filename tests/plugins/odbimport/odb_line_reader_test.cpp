/*
 * Checks how bytes become lines, from memory and from a file, which must give the same result. A
 * line ends at LF, and a CR right before it goes too; other bytes, NUL included, are data. A line
 * over max_line_bytes is left out whole, yet it counts in skipped_lines and in line_number, so
 * later numbers still match the file. A path that is no regular file reads as empty.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "odb_line_reader.h"
#include "test_support.h"

namespace dova::odb {
namespace {

// Runs the reader to its end and copies the lines, so the result does not hang on views that a
// later next() may outdate.
std::vector<std::string> all_lines(odb_line_reader& reader) {
    std::vector<std::string> out;
    std::string_view line;
    while (reader.next(line)) out.emplace_back(line);
    return out;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps LF and CR LF as given on every platform. The stream closes on return, so
    // the bytes are there for a reader opened next.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(OdbLineReader, LineEndsAndLastLine) {
    const struct {
        const char* name;
        // A std::string can hold a NUL; the row with one passes its length, 4, or the text would
        // stop after "a".
        std::string bytes;
        std::vector<std::string> lines;
    } rows[] = {
        {"LF", "a\nb c\n", {"a", "b c"}},
        {"CR LF", "a\r\nb c\r\n", {"a", "b c"}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"empty lines stay", "\n\r\nx", {"", "", "x"}},
        {"a lone CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"NUL bytes are data", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"nothing", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto memory = odb_line_reader::from_bytes(row.bytes);
        EXPECT_EQ(all_lines(memory), row.lines);
        const auto folder = test::make_test_folder();
        write_file(folder.path() / "f", row.bytes);
        odb_line_reader file(folder.path() / "f");
        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(all_lines(file), row.lines);
    }
}

TEST(OdbLineReader, OverlongLinesAreSkippedWholeAndCounted) {
    // One byte over the limit, which itself is still allowed.
    const std::string huge(odb_line_reader::max_line_bytes + 1, 'x');
    // The text after the huge part belongs to the same line and must not come back as a record.
    // The second huge line has no line end and is counted all the same.
    const std::string bytes = "A\n" + huge + " OB 1 2\r\nB\n" + huge;
    auto memory = odb_line_reader::from_bytes(bytes);
    EXPECT_EQ(all_lines(memory), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(memory.skipped_lines(), 2u);

    const auto folder = test::make_test_folder();
    write_file(folder.path() / "f", bytes);
    odb_line_reader file(folder.path() / "f");
    EXPECT_EQ(all_lines(file), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(file.skipped_lines(), 2u);

    // The longest line kept is read whole, across read chunks.
    const std::string longest(odb_line_reader::max_line_bytes, 'y');
    write_file(folder.path() / "g", longest + "\nC");
    odb_line_reader kept(folder.path() / "g");
    const auto lines = all_lines(kept);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longest);
    EXPECT_EQ(kept.skipped_lines(), 0u);
}

TEST(OdbLineReader, LineNumbersCountSkippedLines) {
    const std::string huge(odb_line_reader::max_line_bytes + 1, 'x');
    const std::string bytes = "A\n" + huge + "\r\nB\r\n\nC";  // outlives the reader, as it must
    auto lines = odb_line_reader::from_bytes(bytes);
    std::vector<std::pair<std::string, std::size_t>> got;
    for (std::string_view l; lines.next(l);) got.emplace_back(std::string(l), lines.line_number());
    // The huge line takes number 2 although it is not returned, and the empty line takes 4.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::size_t>>{{"A", 1}, {"B", 3}, {"", 4}, {"C", 5}}));
}

TEST(OdbLineReader, WhatIsNoRegularFileHasNoLines) {
    const auto folder = test::make_test_folder();
    // Covers a missing path, a directory and a device; /dev/zero would otherwise be a line without
    // end.
    for (const auto& path : {folder.path() / "missing", folder.path(), std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        odb_line_reader reader(path);
        EXPECT_FALSE(reader.is_open());
        EXPECT_TRUE(all_lines(reader).empty());
    }
}

}  // namespace
}  // namespace dova::odb
