/*
 * Checks the path from raw ODB++ bytes to records: lines are read, split into words and
 * attributes, and words packed into integer codes that readers can switch on. The word lists keep
 * a placeholder at index 0, which the helpers below skip before comparing. The block cases cover
 * the other format, brace-enclosed KEY=VALUE lines, fed one at a time into a list that remembers
 * whether it is inside braces. Word lists are reused between lines on purpose, so that anything
 * left from an earlier line shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odb_block.h"
#include "odb_line_reader.h"
#include "odb_tokenizer.h"

namespace dova::odb {
namespace {

// Copies the words from index 1 on, since index 0 holds the placeholder, and turns each into a
// string the tables can compare.
std::vector<std::string> real_words(const odb_line_words& w) {
    std::vector<std::string> out;
    for (std::size_t k = 1; k < w.words.size(); ++k) out.push_back(word_text(w.words[k]));
    return out;
}

struct attribute {
    int32_t number;
    double value;
    bool operator==(const attribute&) const = default;
};

// Skips the placeholder at index 0, the one whose number is -1.
std::vector<attribute> real_attributes(const odb_line_words& w) {
    std::vector<attribute> out;
    for (std::size_t k = 1; k < w.attributes.size(); ++k)
        out.push_back({w.attributes[k].number, w.attributes[k].value});
    return out;
}

TEST(OdbTokenizer, SplitLineWords) {
    const struct {
        const char* name;
        std::string line;
        // The first character of the record's first word, or 0 for a comment or a line without
        // words.
        int code;
        // A ';' directly after a word stays on it, as in "0;", while one after a blank is a word
        // of its own.
        std::vector<std::string> words;
        // An item without '=' right behind its number gets the value -1, so "0=1,2" gives {0, 1}
        // and {2, -1}, and "3 = 2.5" gives {3, -1}. An item that does not start with a number,
        // such as "x=1", is dropped.
        std::vector<attribute> attributes;
    } rows[] = {
        {"contour point", "OB 1.0 2.0 I", 'O', {"OB", "1.0", "2.0", "I"}, {}},
        {"pad with attributes", "P 1 2 3 P 0 8 0;0=1,2", 'P',
         {"P", "1", "2", "3", "P", "0", "8", "0;"}, {{0, 1.0}, {2, -1.0}}},
        {"';' after a blank is a word", "CMP 3 1.5 2.5 90 N R12 RES_0603 ;0=1", 'C',
         {"CMP", "3", "1.5", "2.5", "90", "N", "R12", "RES_0603", ";"}, {{0, 1.0}}},
        {"attribute items with blanks and a second ';'", "L 0 0 1 1 0 P 0 ; 3 = 2.5 ,x=1;4", 'L',
         {"L", "0", "0", "1", "1", "0", "P", "0", ";"}, {{3, -1.0}, {4, -1.0}}},
        {"'=' right after the number", "S P 0;7=1.25e1,8=", 'S', {"S", "P", "0;"}, {{7, 12.5}, {8, -1.0}}},
        {"quotes hold blanks and ';'", "PRP Value 'A B;C' \"D E\"", 'P',
         {"PRP", "Value", "'A B;C'", "\"D E\""}, {}},
        {"leading and repeated blanks", "   OS  1   2 ", 'O', {"OS", "1", "2"}, {}},
        {"comment", "  # CMP 1", 0, {}, {}},
        {"blanks only", "   ", 0, {}, {}},
        {"empty", "", 0, {}, {}},
        {"text record", "T 0 0 standard P 0 0.1 0.1 1.0 'HELLO WORLD' 0", 'T',
         {"T", "0", "0", "standard", "P", "0", "0.1", "0.1", "1.0", "'HELLO WORLD'", "0"}, {}},
        {"text record without quotes keeps its rest whole", "T 1 2 f P 0 1 1 1 HELLO  WORLD ", 'T',
         {"T", "1", "2", "f", "P", "0", "1", "1", "1", "HELLO  WORLD"}, {}},
        {"text record tail ends words at ';'", "T 1 2 f P 0 1 1 1 'A' 1;0=2", 'T',
         {"T", "1", "2", "f", "P", "0", "1", "1", "1", "'A'", "1;", "0=2"}, {}},
        {"text record with an angle after orientation 8", "T 0 0 standard P 8 30 0.1 0.1 1.0 'HELLO WORLD' 0", 'T',
         {"T", "0", "0", "standard", "P", "8", "30", "0.1", "0.1", "1.0", "'HELLO WORLD'", "0"}, {}},
        {"text record with an angle after orientation 9", "T 0 0 standard P 9 30 0.1 0.1 1 HELLO  WORLD", 'T',
         {"T", "0", "0", "standard", "P", "9", "30", "0.1", "0.1", "1", "HELLO  WORLD"}, {}},
        {"short text-like record", "TOP 0 1.5 2", 'T', {"TOP", "0", "1.5", "2"}, {}},
        {"lone carriage return ends a word once", "OS 1\r2 3", 'O', {"OS", "1", "2", "3"}, {}},
        {"high bytes are ordinary", "CMP \xb5\xe7 x", 'C', {"CMP", "\xb5\xe7", "x"}, {}},
    };
    // Shared by all rows: the comment and blank rows expect empty lists right after rows that
    // filled them.
    odb_line_words w;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(split_line_words(w, row.line), row.code);
        EXPECT_EQ(real_words(w), row.words);
        EXPECT_EQ(real_attributes(w), row.attributes);
        // The placeholders are there even after an empty line, so front() is valid for each row.
        EXPECT_EQ(w.words.front(), odb_word());
        EXPECT_EQ(w.attributes.front().number, -1);
    }
}

TEST(OdbTokenizer, MissingWordsReadAsTheLastOne) {
    odb_line_words w;
    split_line_words(w, "OC 1 2");
    EXPECT_EQ(w.real_count(), 3u);
    EXPECT_EQ(w.word(3), "2");
    // Reading past the end repeats the last word, so a record with too few fields still gives a
    // value.
    EXPECT_EQ(w.word(11), "2");
    split_line_words(w, "");
    // After an empty line the answer is an empty word, not the "2" of the line before.
    EXPECT_EQ(w.word(2), "");
}

TEST(OdbTokenizer, CrLfLinesGiveEachLastWordOnce) {
    // Runs the reader and the tokenizer together, because the carriage return before each line
    // feed must neither stick to the last word nor add another one.
    auto lines = odb_line_reader::from_bytes("OB 1 2 I\r\nP 0 0 3 P 0 0;0=1\r\n");
    odb_line_words w;
    std::string_view line;
    ASSERT_TRUE(lines.next(line));
    split_line_words(w, line);
    EXPECT_EQ(real_words(w), (std::vector<std::string>{"OB", "1", "2", "I"}));
    ASSERT_TRUE(lines.next(line));
    split_line_words(w, line);
    // Here the end of the line falls in the attribute part, where a second pass over the last item
    // would show as a repeated {0, 1}.
    EXPECT_EQ(real_attributes(w), (std::vector<attribute>{{0, 1.0}}));
}

TEST(OdbTokenizer, SplitFirstLineWords) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } rows[] = {{"STEP {", {"STEP", "{"}},
                {"   COL=1\r\n", {"COL=1"}},
                {"", {}},
                {"a b\nc d", {"a", "b"}},
                {"  x  ", {"x"}}};
    odb_line_words w;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The returned count includes the placeholder: "STEP {" gives 3 and an empty text gives 1.
        EXPECT_EQ(split_first_line_words(w, row.text), row.words.size() + 1);
        EXPECT_EQ(real_words(w), row.words);
    }
}

TEST(OdbTokenizer, WordCodes) {
    const struct {
        const char* word;
        // The first character is the lowest byte: "OB" is 0x4F + 0x42 * 256 = 16975. Some words
        // are special: a single digit gives 1, "UNITS" with or without a tail gives 'U', and a
        // word starting with '#', '$', '&' or '@' gives just that character. Beyond four
        // characters the rest is ignored.
        int32_t code;
    } rows[] = {{"OB", 16975},     {"OS", 21327},   {"OC", 17231},  {"UNITS=MM", 85}, {"UNITS", 85},
                {"U", 0},          {"UNIT", 0},     {"12", 12849},  {"3", 1},         {"0", 1},
                {"CMP", 5262659},  {"PKG", 4672336}, {"P", 80},     {"SE", 17747},    {"#x", 35},
                {"$12", 36},       {"&0", 38},      {"@3", 64},     {"", 0},
                {"ABCDE", packed_code("ABCD")}, {"\xff", -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(word_code(row.word), row.code);
    }
    // Every record constant the readers switch on is what its word gives.
    for (const char* name : {"OB", "OS", "OC", "OE", "CMP", "PKG", "PIN", "RC", "SQ", "CR"})
        EXPECT_EQ(word_code(name), packed_code(name)) << name;
    // The bytes count as signed and are summed, not or-ed: -128 * 0x01010101 wraps to 0x7f7f7f80,
    // where or-ing the sign-extended bytes would give 0xffffff80.
    EXPECT_EQ(packed_code("\x80\x80\x80\x80"), static_cast<int32_t>(0x7f7f7f80u));
}

// The result is 1 when a key was found, 2 when there is only a value, and 0 when there is neither.
// The split is at the first '=', so later ones belong to the value.
TEST(OdbBlock, SplitKeyValue) {
    const struct {
        const char* line;
        int result;
        const char* key;
        const char* value;
    } rows[] = {{"KEY = VALUE", 1, "KEY", "VALUE"},
                {"  NAME=PCB  ", 1, "NAME", "PCB"},
                {"=X", 2, "old key", "X"},
                {"KEY=", 1, "KEY", "old value"},
                {" = ", 0, "old key", "old value"},
                {"NOEQUALS", 0, "old key", "old value"},
                {"A=B=C", 1, "A", "B=C"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // Both strings start filled because a missing part must leave the caller's string
        // untouched, as "KEY=" does with the value.
        std::string key = "old key";
        std::string value = "old value";
        EXPECT_EQ(split_key_value(row.line, key, value), row.result);
        EXPECT_EQ(key, row.key);
        EXPECT_EQ(value, row.value);
    }
}

TEST(OdbBlock, BlocksOfKeyValueLines) {
    odb_block_list list;
    // The lines cover a brace without a name, a name on the brace's line and a name on the line
    // before it.
    for (const char* line : {"{", "ORPHAN=1", "}", "STEP {", "   COL=1", "NAME=PCB", "}", "", "LAYER", "{",
                             "KEY = VALUE", "=X", "TYPE=", "CONTEXT=BOARD", "ROW=1", "}"})
        add_block_line(list, line);
    // The nameless block and its ORPHAN line leave nothing behind.
    ASSERT_EQ(list.blocks.size(), 2u);
    EXPECT_FALSE(list.inside_braces);
    const odb_block& step = list.blocks[0];
    EXPECT_EQ(step.name, "STEP");
    std::vector<std::string> keys;
    for (const auto& [k, v] : step.values) keys.push_back(k + "=" + v);
    EXPECT_EQ(keys, (std::vector<std::string>{"COL=1", "NAME=PCB"}));

    const odb_block& layer = list.blocks[1];
    EXPECT_EQ(layer.name, "LAYER");
    keys.clear();
    for (const auto& [k, v] : layer.values) keys.push_back(k + "=" + v);
    // "TYPE=" must be empty although "=X" came just before it: split_key_value keeps old values,
    // so one carried from line to line would give TYPE the X. The order is by key length, the
    // empty key first.
    EXPECT_EQ(keys, (std::vector<std::string>{"=X", "KEY=VALUE", "ROW=1", "TYPE=", "CONTEXT=BOARD"}));
}

TEST(OdbBlock, KeysIterateShorterFirstThenBySignedBytes) {
    const length_first_less less;
    // Plain alphabetical order would put NAME first; here the length decides before any letter
    // does.
    EXPECT_TRUE(less("ROW", "NAME"));
    EXPECT_TRUE(less("NAME", "TYPE"));
    EXPECT_TRUE(less("CONTEXT", "POLARITY"));
    // As a signed byte 0x80 is -128 and sorts before 'A'; an unsigned comparison would reverse
    // this.
    EXPECT_TRUE(less("\x80", "A"));
    EXPECT_FALSE(less("A", "A"));
    odb_block block;
    block_value(block, "ZZ") = "1";
    // Looking up a missing key inserts it with an empty value, which is why the block holds two
    // entries afterwards.
    EXPECT_EQ(block_value(block, "MISSING"), "");
    EXPECT_EQ(block.values.size(), 2u);
}

}  // namespace
}  // namespace dova::odb
