/*
 * Checks how Gerber coordinates, D-code style integers, format statements, file headers and macro
 * arithmetic turn into values. Coordinates are first compared with hand-worked rows; the plain
 * parsers then serve as the reference for the in-place readers, which must also report how many
 * characters they took. The later tests go from a single format statement through whole file
 * headers to macro expressions. No state is shared between tests, so each can run alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "gerber_aperture.h"
#include "gerber_format.h"
#include "gerber_number_p.h"

namespace {

using namespace dova::gerber;

TEST(GerberNumbers, CoordinatesFollowTheFormat) {
    number_format lead;  // 2.4, leading zeros left out
    number_format trail;
    // With trailing zeros left out, digits count from the left: in 3.3, "0125" is 012.5 and "-1"
    // is -100. With leading zeros left out they count from the right, so "12345" in 2.4 is 1.2345.
    // A written point overrides the digit counts.
    trail.trailing_omitted = true;
    trail.integer_digits = 3;
    trail.decimal_digits = 3;
    struct row {
        const char* text;
        const number_format& f;
        bool ok;
        double value;
    } rows[] = {
        {"12345", lead, true, 1.2345},     {"-5", lead, true, -0.0005},     {"+100", lead, true, 0.01},
        {"123", trail, true, 123.0},       {"0125", trail, true, 12.5},     {"-1", trail, true, -100.0},
        {"1.5", lead, true, 1.5},          {"", lead, false, 0},            {"-", lead, false, 0},
        {"1.2.3", lead, false, 0},         {"12a", lead, false, 0},
        {"1234567890123456789012345", lead, false, 0},  // more digits than any writer uses
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        double v = 0;
        // Success is compared first because v is only checked after a successful parse. Text that
        // is valid only at its start, such as "12a", has to be refused as a whole.
        ASSERT_EQ(parse_coordinate(r.text, r.f, v), r.ok);
        if (r.ok) {
            EXPECT_NEAR(v, r.value, 1e-12);
        }
    }
}

// The word parser's in-place readers against the plain parsers, over
// random runs of digits, signs, points and letters in every format: same
// length, same success, the same bits.
TEST(GerberNumbers, InPlaceReadersAgreeWithThePlainParsers) {
    std::mt19937 random(89);
    // Zeros and nines are repeated to make them likelier. The slash and the colon are the ASCII
    // neighbours of 0 and 9, so a digit test off by one at either end would show up here.
    const std::string alphabet = "0123456789000999+-.XYDIJ*:/ ";
    int fast_ones = 0;
    for (int round = 0; round < 200000; ++round) {
        number_format f;
        f.trailing_omitted = random() % 2;
        f.integer_digits = static_cast<int>(random() % 10);
        f.decimal_digits = static_cast<int>(random() % 10);
        std::string text;
        // Mostly plain numbers of every length up to 26 digits, around the 8-byte steps.
        const int digits = static_cast<int>(random() % 27);
        if (random() % 3 == 0) text += random() % 2 ? '-' : '+';
        for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
        const int tail = static_cast<int>(random() % 12);
        for (int k = 0; k < tail; ++k) text += alphabet[random() % alphabet.size()];
        SCOPED_TRACE("text \"" + text + "\"");

        // The plain parser is given exactly this run, while the in-place reader gets the whole
        // text and must find the same end by itself.
        std::size_t run = 0;
        while (run < text.size() && is_number_char(text[run])) ++run;
        double expected = 0, got = 0;
        const bool expected_ok = parse_coordinate(std::string_view(text).substr(0, run), f, expected);
        std::size_t length = 0;
        ASSERT_EQ(read_coordinate(text, f, got, length), expected_ok);
        // The length has to agree for refused numbers too, not just for accepted ones.
        ASSERT_EQ(length, run);
        if (expected_ok) {
            // Comparing bits is stricter than comparing doubles: it tells -0.0 from 0.0 and leaves
            // no room for a different last rounding.
            ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << got;
        }
        fast_ones += expected_ok && run >= 8;

        // Codes take one sign and then digits only, so "12.5" is a coordinate run of four
        // characters but a code run of two. For an empty string text[0] is the terminating null,
        // which counts as no sign.
        std::size_t code_run = text[0] == '+' || text[0] == '-' ? 1 : 0;
        while (code_run < text.size() && is_digit(text[code_run])) ++code_run;
        long code = 0, plain = 0;
        const bool code_ok = parse_int(std::string_view(text).substr(0, code_run), plain);
        ASSERT_EQ(read_code(text, code, length), code_ok);
        ASSERT_EQ(length, code_run);
        if (code_ok) {
            ASSERT_EQ(code, plain);
        }
    }
    EXPECT_GT(fast_ones, 10000);  // the 8-byte steps were taken
}

TEST(GerberNumbers, FormatStatement) {
    number_format f;
    ASSERT_TRUE(parse_format_statement("FSTIX36Y36", f));
    EXPECT_TRUE(f.trailing_omitted);
    EXPECT_TRUE(f.incremental);
    EXPECT_EQ(f.integer_digits, 3);
    EXPECT_EQ(f.decimal_digits, 6);
    // The same f is filled again, so 5 decimals shows that the 6 from the previous statement was
    // replaced.
    ASSERT_TRUE(parse_format_statement("FSLAN2X25Y25D2", f));  // old sequence and code digits
    EXPECT_EQ(f.decimal_digits, 5);
    // Both coordinate digits are required: a statement without the X part, or with one digit after
    // it, fails.
    EXPECT_FALSE(parse_format_statement("FSLA", f));
    EXPECT_FALSE(parse_format_statement("FSLAX2", f));
}

// Format and units however the header groups them: one command per block,
// several blocks in one command (as Allegro writes), or old G70/G71 words.
TEST(GerberNumbers, ProbeFindsFormatAndUnitsInEveryHeaderLayout) {
    struct probe_case {
        const char* head;
        bool inch;
        int integer_digits, decimal_digits;
    };
    const probe_case cases[] = {
        {"%FSLAX35Y35*MOIN*%\nD10*\n", true, 3, 5},
        {"%FSLAX45Y45*MOIN*%\n%ADD10C,0.01*%\n", true, 4, 5},
        {"%MOIN*FSLAX24Y24*%\nD10*\n", true, 2, 4},
        {"%FSLAX46Y46*%\n%MOMM*%\nD10*\n", false, 4, 6},
        {"%FSLAX35Y35*%%MOIN*%\nD10*\n", true, 3, 5},
        {"%FSLAX23Y23*%\nG70*\nD10*\n", true, 2, 3},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.head);
        const gerber_probe p = probe_file(c.head);
        EXPECT_EQ(p.kind, file_kind_rs274x);
        // These two assertions stop the test before it compares format values that the probe never
        // found.
        ASSERT_TRUE(p.has_format);
        ASSERT_TRUE(p.has_units);
        EXPECT_EQ(p.format.inch, c.inch);
        EXPECT_EQ(p.format.integer_digits, c.integer_digits);
        EXPECT_EQ(p.format.decimal_digits, c.decimal_digits);
    }
}

TEST(GerberNumbers, MacroExpressions) {
    // Entry 0 is a filler that lets $n be vars[n]. In the rows, $9 lies past the end and reads as
    // 0, while $0 is an error.
    const std::vector<double> vars{0, 2.0, 0.5};  // $1 = 2, $2 = 0.5
    struct row {
        const char* text;
        bool ok;
        double value;
    } rows[] = {
        {"1+2x3", true, 7},     {"(1+2)X3", true, 9},  {"-$1/4", true, -0.5}, {"$1x$2", true, 1},
        {"$9", true, 0},        {"--1", true, 1},      {"1/0", true, 0},      {"1+", false, 0},
        {"(1", false, 0},       {"$0", false, 0},      {"2e3", true, 2000},   {"1 + 1", true, 2},
    };
    // The x operator binds tighter than plus, so "1+2x3" is 7 and the brackets make it 9. Dividing
    // by zero succeeds with 0, while an unfinished sum or an open bracket fails.
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        double v = 0;
        ASSERT_EQ(evaluate_expression(r.text, vars, v), r.ok);
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.value);
        }
    }
    // Nesting is bounded, not a stack overflow.
    std::string deep(100000, '(');
    double v;
    EXPECT_FALSE(evaluate_expression(deep, vars, v));
}


}  // namespace
