/*
 * Pins down what the ODB++ importer's text and number helpers give for ordinary, damaged and empty
 * input. The text cases cover trimming, unquoting, field splitting and cutting paths, the number
 * cases a strict token parser, two lenient prefix readers and a growing bounding box. Most cases
 * run as tables, with SCOPED_TRACE naming the failing row. Outputs are often filled beforehand, so
 * a helper that should have replaced or kept the old content is caught.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "odb_number.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

TEST(OdbText, TrimsItsSetAndKeepsFormFeeds) {
    // The explicit length of 10 is needed because the text starts with a NUL, where a plain C
    // string would end at once.
    EXPECT_EQ(trimmed_copy(std::string("\0\t a b \r\n\v", 10)), "a b");
    EXPECT_EQ(trimmed_copy("\fa\f"), "\fa\f");
    std::string s = "  x  ";
    trim_blank(s);
    EXPECT_EQ(s, "x");
    // Only the ASCII letters change; the two bytes above 0x7f must come back as they were.
    EXPECT_EQ(upper_copy("comp_+_top\xb0\xa1"), "COMP_+_TOP\xb0\xa1");
    EXPECT_TRUE(strings_differ("ab", "abc"));
    EXPECT_FALSE(strings_differ("ab", "ab"));
}

TEST(OdbText, StripQuotes) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {{"'abc'", "abc"}, {"\"a b\"", "a b"}, {"'x\"", "'x\""}, {"'", ""},
                {"\"", ""},       {"", ""},           {"''", ""},      {"plain", "plain"}};
    // A lone quote counts as an opened and closed one and gives an empty text, while a pair of
    // different quotes stays whole.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(strip_quotes(row.in), row.out);
    }
}

TEST(OdbText, SplitFields) {
    const struct {
        const char* name;
        const char* text;
        char separator;
        std::vector<std::string> fields;
    } rows[] = {
        {"parentheses hold the separator", "a b,c (d,e)", ',', {"a b", "c (d,e)"}},
        {"quotes hold the separator", "'a,b',\"c,d\",e", ',', {"'a,b'", "\"c,d\"", "e"}},
        {"empty fields are dropped", "x,,  y", ',', {"x", "y"}},
        {"a line feed always ends a field", "p(q\nr)", ',', {"p(q", "r)"}},
        {"blank separated words", "8 45.5", ' ', {"8", "45.5"}},
        {"nothing", "", ',', {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The old entry must be gone afterwards: the splitter replaces the vector's content and
        // returns the new count.
        std::vector<std::string> fields{"stale"};
        EXPECT_EQ(split_fields(row.text, row.separator, fields), row.fields.size());
        EXPECT_EQ(fields, row.fields);
    }
}

TEST(OdbText, PathsAndLastOf) {
    EXPECT_EQ(odb_path_extension("job.tgz"), ".tgz");
    // The cut is made at the last dot of the whole path, even when that dot is in a folder name;
    // without a dot the whole text comes back.
    EXPECT_EQ(odb_path_extension("C:/a.b/job"), ".b/job");
    EXPECT_EQ(odb_path_extension("job"), "job");
    EXPECT_EQ(odb_path_folder("C:/jobs/x.tgz"), "C:/jobs");
    EXPECT_EQ(odb_path_folder("x.tgz"), "");
    // A file right below the root gives the same empty folder as a bare file name.
    EXPECT_EQ(odb_path_folder("/x.tgz"), "");
    EXPECT_EQ(odb_path_file_name("C:/jobs/x.tgz"), "x.tgz");
    EXPECT_EQ(odb_path_file_name("x.tgz"), "x.tgz");
    EXPECT_EQ(odb_find_last_of("a.b/c", "./"), 3);
    EXPECT_EQ(odb_find_last_of("abc", ""), -1);
    EXPECT_EQ(odb_find_last_of("", "a"), -1);
    EXPECT_EQ(odb_find_last_of("abc", "x"), -1);
}

TEST(OdbNumber, ParseNumberTakesOnlyNumberLikeTokens) {
    const struct {
        const char* token;
        bool taken;
        double value;
    } rows[] = {{"-.5", true, -0.5}, {"+3mm", true, 3},  {"e5", false, 7},
                {"", false, 7},      {"12", true, 12},   {".", true, 0},
                {"x1", false, 7},    {"-1e3", true, -1000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.token);
        // A refused token must leave the caller's value alone, so the refused rows expect this 7
        // again.
        double out = 7;
        EXPECT_EQ(odb_parse_number(row.token, out), row.taken);
        EXPECT_EQ(out, row.value);
    }
}

TEST(OdbNumber, LeadingNumbersReadLikeTheCLibraryButDefinedForEveryInput) {
    const struct {
        const char* text;
        double value;
    } doubles[] = {{"  1.5e2x", 150}, {"-0.25", -0.25}, {"+.5", 0.5},  {"3.", 3},
                   {"1e", 1},         {"1e+", 1},       {"-", 0},      {"", 0},
                   {"abc", 0},        {"1e999", 0},     {"-1e999", 0}, {"nan", 0},
                   {"inf", 0},        {"1,5", 1}};
    // An unfinished exponent is dropped, so "1e+" reads as 1, but a value out of range gives 0 and
    // not infinity.
    for (const auto& row : doubles) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(leading_double(row.text), row.value);
    }
    const struct {
        const char* text;
        int32_t value;
    } ints[] = {{"07", 7},           {"x", 0},
                {"1.2", 1},          {" -5", -5},
                {"+9", 9},           {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1}, {"2147483648", 0},
                {"99999999999999999999", 0}, {"", 0}};
    // Overflow gives 0 instead of the nearest limit: 2147483647 is read, 2147483648 is not.
    for (const auto& row : ints) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(leading_int(row.text), row.value);
    }
}

TEST(OdbNumber, BoxGrowsFromItsFirstPoint) {
    odb_box box;
    EXPECT_FALSE(box.has_points);
    odb_box_add_point(box, 5, -1);
    EXPECT_TRUE(box.has_points);
    // The first point sets both corners; a maximum that started from 0 would stay 0 here instead
    // of becoming -1.
    EXPECT_EQ(box.min_x, 5);
    EXPECT_EQ(box.max_y, -1);
    odb_box_add_point(box, -2, 4);
    odb_box_add_point(box, 1, 1);
    // The second point moves min_x and max_y only, and (1, 1) lies inside the box and changes
    // nothing.
    EXPECT_EQ(box.min_x, -2);
    EXPECT_EQ(box.min_y, -1);
    EXPECT_EQ(box.max_x, 5);
    EXPECT_EQ(box.max_y, 4);
}

}  // namespace
}  // namespace dova::odb
