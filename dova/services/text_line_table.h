#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// The text line table read at start-up from "textlines.bn" in the program
// folder: 47 rows, each of two short lists of UTF-16 texts.
//
// The file is little-endian with no header or end mark; only its first 7000
// bytes count. For each row in order, for each of its two lists in order:
// an int16 count of at most 7, then per entry an int16 length L and L UTF-16
// code units. A file of 47 rows of empty lists is 188 bytes.
struct TextLineList {
    static constexpr int max_entries = 7;
    int count = 0;
    std::array<std::u16string, max_entries> texts;
};

struct TextLineRow {
    std::array<TextLineList, 2> lists;
};

struct TextLineTable {
    static constexpr int row_count = 47;
    static constexpr std::size_t max_file_bytes = 7000;
    std::array<TextLineRow, row_count> rows;
};

inline constexpr char text_line_file_name[] = "textlines.bn";

// The table a file's bytes describe (bytes past the first 7000 are not
// read). The walk stops at the first count above 7 or below 0, or count or
// text that runs past the bytes; a list holds the entries read whole before
// that, and the rows it did not reach stay empty.
TextLineTable parse_text_line_table(std::string_view bytes);

// Fills table from the file; false when it cannot be read, which leaves the
// table empty (start-up then says "textlines.bn error").
bool LoadTextLineTable(const std::filesystem::path& file, TextLineTable& table);

// The program-wide table, loaded from the program folder.
const TextLineTable& GetTextLineTable();
bool LoadTextLineTable();
