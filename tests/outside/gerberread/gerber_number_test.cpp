#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gerber_aperture.h"
#include "gerber_format.h"

namespace {

using namespace dova::gerber;

TEST(GerberNumbers, CoordinatesFollowTheFormat) {
    number_format lead;  // 2.4, leading zeros left out
    number_format trail;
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
        ASSERT_EQ(parse_coordinate(r.text, r.f, v), r.ok);
        if (r.ok) {
            EXPECT_NEAR(v, r.value, 1e-12);
        }
    }
}

TEST(GerberNumbers, FormatStatement) {
    number_format f;
    ASSERT_TRUE(parse_format_statement("FSTIX36Y36", f));
    EXPECT_TRUE(f.trailing_omitted);
    EXPECT_TRUE(f.incremental);
    EXPECT_EQ(f.integer_digits, 3);
    EXPECT_EQ(f.decimal_digits, 6);
    ASSERT_TRUE(parse_format_statement("FSLAN2X25Y25D2", f));  // old sequence and code digits
    EXPECT_EQ(f.decimal_digits, 5);
    EXPECT_FALSE(parse_format_statement("FSLA", f));
    EXPECT_FALSE(parse_format_statement("FSLAX2", f));
}

TEST(GerberNumbers, MacroExpressions) {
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
