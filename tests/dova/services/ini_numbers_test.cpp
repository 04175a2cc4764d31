/*
 * Checks how settings numbers are read from text and written back. The readers take the leading
 * number and ignore what follows, the writers produce text that reads back to the same value, and
 * neither may depend on the process locale. The last test carries this through a settings file:
 * store, bytes on disk, then a fresh store.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "decimal_comma_locale.h"
#include "services/ini_numbers.h"
#include "services/ini_store.h"
#include "test_support.h"

using namespace dova::services;

namespace {

TEST(IniNumbers, LeadingIntReadsLikeAtolWithoutOverflow) {
    struct row { const char* text; int value; };
    // Out-of-range values clamp to the nearest int limit, so 2147483648 gives 2147483647. A sign
    // must touch its digits: "- 5" gives 0. The minimum is spelt -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    const row rows[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"  -7", -7}, {"\t+3", 3}, {" 5", 5},
        {"- 5", 0}, {"1.9", 1}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"99999999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(leading_int(r.text), r.value);
    }
}

TEST(IniNumbers, LeadingDoubleReadsLikeAtof) {
    const double inf = std::numeric_limits<double>::infinity();
    struct row { const char* text; double value; };
    // "0x" gives 0 from its leading zero alone, and "0,5" stops at the comma.
    const row rows[] = {
        {"0.1", 0.1}, {" -2.5e3x", -2500.0}, {"+.5", 0.5}, {"12.5mm", 12.5}, {"abc", 0.0},
        {"", 0.0}, {"--5", 0.0}, {"+-5", 0.0}, {"1e400", inf}, {"-1e400", -inf}, {"1e-400", 0.0},
        {"0x10", 16.0}, {"0x", 0.0}, {"0.000787", 0.000787}, {"0,5", 0.0}, {"inf", inf},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(leading_double(r.text), r.value);
    }
    // NaN compares unequal even to itself, so it cannot be a table row.
    EXPECT_TRUE(std::isnan(leading_double("nan")));
}

TEST(IniNumbers, DoubleTextIsShortestFixedAndReadsBackExactly) {
    struct row { double value; const char* text; };
    // No exponent is ever expected here: 3.937007874015748e-06 is written out with its leading
    // zeros. Comparing text also catches the sign of -0.0, which a comparison of values would
    // miss.
    const row rows[] = {
        {0.5, "0.5"}, {0.1, "0.1"}, {1.0, "1"}, {-0.0, "-0"}, {25.4, "25.4"},
        {0.0007874015748031497, "0.0007874015748031497"},
        {3.937007874015748e-06, "0.000003937007874015748"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(double_text(r.value), r.text);
    }
    // Extremes and a spread of ordinary values come back bit for bit.
    const double values[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             -1.0 / 3.0, 1e21, 123456.789e-10};
    for (const double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(leading_double(double_text(v)), v);
    }
    EXPECT_EQ(int_text(-2147483647 - 1), "-2147483648");
}

// A locale with a decimal comma, as a toolkit sets it from LANG.
TEST(IniNumbers, SettingsFileIgnoresTheUsersLocale) {
    decimal_comma_locale locale;
    if (!locale.ready()) GTEST_SKIP() << locale.why_not;
    // These two checks prove the comma locale is really active; without them the test could pass
    // under a plain locale and show nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::atof("0.5"), 0.0);  // what a locale-bound reader would see

    const auto file = locale.folder() / "env.ini";
    CIni ini;
    ini.Load(file);
    EXPECT_TRUE(ini.WriteDouble("S", "d", 0.5));
    EXPECT_EQ(dova::platform::read_file(file), "[S]\r\nd=0.5\r\n");
    CIni again;
    ASSERT_TRUE(again.Load(file));
    // The default 7.0 differs from the stored value, so a failed lookup cannot pass for a correct
    // read.
    EXPECT_EQ(again.GetDouble("S", "d", 7.0), 0.5);
}

}  // namespace
