// The output commands' rules without a window: the Gerber coordinate
// formatter, output names, layer file names and the Gerber number format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "common/gerber_out.h"
#include "fs/fs.h"
#include "shell/output/export_names.h"
#include "shell/output/gerber_coords.h"
#include "shell/output/gerber_out_settings.h"
#include "test_support.h"

namespace {

std::string format_point(int int_digits, int dec_digits, double x, double y, double scale, int multiplier,
                         int* result = nullptr) {
    // The buffer has exactly the size the formatter is promised, so these tests also exercise its
    // limit.
    char out[gerber_coord_text_size] = {};
    const double point[2] = {x, y};
    const int r = FormatGerberPoint(out, int_digits, dec_digits, point, scale, multiplier);
    if (result) *result = r;
    return out;
}

// The text "%0*lld" gives, where the value fits a long long.
std::string lld_reference(int width, double v, double scale, int multiplier) {
    // The threshold applies to the raw value, before scaling, and drops the sign, so -9e-7 gives
    // 000000 and not -000000. With width 0 this returns an empty text, while the formatter prints
    // one 0.
    if (std::fabs(v) < 1e-6) return std::string(static_cast<std::size_t>(width), '0');
    char text[64];
    // Rounding works on the magnitude, so halves move away from zero: 0.0005 times 1000 plus 0.5
    // is cut to 1, while 0.0004999 gives 0.9999 and is cut to 0.
    const long long n = static_cast<long long>(std::fabs(v) * scale * multiplier + 0.5);
    // The minus stands outside the padded width: -0.25 at width 6 becomes -002500, seven
    // characters, where padding the signed number would give -02500.
    std::snprintf(text, sizeof text, v < 0 ? "-%0*lld" : "%0*lld", width, n);
    return text;
}

TEST(GerberCoordinates, MatchThePaddedIntegerTextAndNeverOverflow) {
    struct row {
        const char* name;
        int int_digits, dec_digits;
        double x, y, scale;
        int multiplier;
        std::string expected;
        bool in_range;  // also compared with "%0*lld"
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Width is the sum of both digit counts and is a minimum. In millimetres, 1.0 times 25.4 times
    // 1000 is 25400, padded to 025400; 123.4 times 10 is 1234 and keeps its four digits in a field
    // of two. The last row exceeds long long, so casting it in the reference would be undefined.
    const row rows[] = {
        {"example", 2, 4, 0.5, -0.25, 1.0, 10000, "X005000Y-002500", true},
        {"below 1e-6 is zero, no sign", 2, 4, 9e-7, -9e-7, 1.0, 10000, "X000000Y000000", true},
        {"millimetres", 3, 3, 1.0, -0.5, 25.4, 1000, "X025400Y-012700", true},
        {"half rounds up", 2, 3, 0.0005, 0.0004999, 1.0, 1000, "X00001Y00000", true},
        {"wider than the field", 1, 1, 123.4, 0.0, 1.0, 10, "X1234Y00", true},
        {"near the int64 end", 0, 0, 9.2e18, -9.2e18, 1.0, 1, "X9200000000000000000Y-9200000000000000000", true},
        {"beyond int64", 0, 0, 1e19, 0.0, 1.0, 1, "X10000000000000000000Y0", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        int result = 0;
        EXPECT_EQ(format_point(r.int_digits, r.dec_digits, r.x, r.y, r.scale, r.multiplier, &result), r.expected);
        EXPECT_EQ(result, 1);
        if (r.in_range) {
            const int width = r.int_digits + r.dec_digits;
            EXPECT_EQ(r.expected, "X" + lld_reference(width, r.x, r.scale, r.multiplier) + "Y" +
                                      lld_reference(width, r.y, r.scale, r.multiplier));
        }
    }

    // 1e300 prints its whole digits.
    char digits[400];
    // Printing with %.0f gives the double's exact whole value, 301 digits, which 400 characters
    // hold with room to spare.
    std::snprintf(digits, sizeof digits, "%.0f", 1e300);
    EXPECT_EQ(format_point(2, 4, 1e300, 0.0, 1.0, 1), std::string("X") + digits + "Y000000");
    EXPECT_EQ(std::string(digits).size(), 301u);

    // Values that are not numbers print zeros and the result says so.
    for (const double bad : {nan, std::numeric_limits<double>::infinity(), 1e308 /* times 1e4: infinite */}) {
        SCOPED_TRACE(bad);
        // Starts at 1 so that the 0 expected below must come from the formatter.
        int result = 1;
        // Just the bad coordinate becomes zeros; 0.5 beside it still prints as 005000. The 1e308
        // case shows that the scaled product is judged, not the input alone.
        EXPECT_EQ(format_point(2, 4, bad, 0.5, 1.0, 10000, &result), "X000000Y005000");
        EXPECT_EQ(result, 0);
    }
    // Digit counts from a hostile settings file still fit the buffer.
    const std::string wide = format_point(100000, 100000, 1e300, -1e300, 1.0, 1);
    EXPECT_LT(wide.size(), gerber_coord_text_size);
    // X takes index 0 and the field is held to 500 digits, so Y lands at 501 although 200000
    // digits were asked for. The 301 digits of 1e300 fit within that field.
    EXPECT_EQ(wide.find('Y'), 501u);
}

// An extension counts only when the fourth character from the end is a dot. So top.art keeps its
// ending, while ab.c has an a there and gets .gbr appended; a.b is too short to have a fourth
// character.
TEST(OutputNames, ExtensionsFollowTheFourthCharacterFromTheEnd) {
    struct row {
        const char* chosen;
        const char* with_gbr;
        const char* text_file;
        const char* bmp;
        const char* png;
    };
    const row rows[] = {
        {"top", "top.gbr", "top.txt", "top.bmp", "top.png"},
        {"top.art", "top.art", "top.txt", "top.bmp", "top.png"},
        {"ab.c", "ab.c.gbr", "ab.c.txt", "ab.c.bmp", "ab.c.png"},
        {"board.png", "board.png", "board.txt", "board.bmp", "board.png"},
        {"board.xyz", "board.xyz", "board.txt", "board.bmp", "board.png"},
        {"a.b", "a.b.gbr", "a.b.txt", "a.b.bmp", "a.b.png"},
        {"/d/x.y/top", "/d/x.y/top.gbr", "/d/x.y/top.txt", "/d/x.y/top.bmp", "/d/x.y/top.png"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.chosen);
        EXPECT_EQ(WithExtension(r.chosen, ".gbr"), r.with_gbr);
        // The text name is made from the Gerber name, not from the chosen one: ab.c first becomes
        // ab.c.gbr, whose ending is then replaced to give ab.c.txt.
        EXPECT_EQ(OutputTextPath(WithExtension(r.chosen, ".gbr")), r.text_file);
        EXPECT_EQ(PictureBmpPath(r.chosen), r.bmp);
        // The PNG name follows from the BMP name, so both share one stem whatever extension was
        // chosen.
        EXPECT_EQ(PicturePngPath(PictureBmpPath(r.chosen)), r.png);
    }
    // A name that is nothing but an extension is the shortest that yields one, and the letter case
    // is kept.
    EXPECT_EQ(ExtensionFromSaveName(".gbr"), ".gbr");
    EXPECT_EQ(ExtensionFromSaveName("x.GTL"), ".GTL");
    EXPECT_EQ(ExtensionFromSaveName(""), "");
}

TEST(OutputNames, LayerNamesBecomeFileNamesInsideTheFolder) {
    struct row {
        std::u16string name;
        std::optional<std::u16string> file;
    };
    // Separators, control characters and 0x7f each turn into one underscore, and other characters
    // pass unchanged. Dots are kept within a longer name, but a name that is empty or just . or ..
    // has no file name, since it would mean a folder.
    const row rows[] = {
        {u"top", u"top"},         {u"a/b", u"a_b"},         {u"..\\x", u".._x"},
        {u"a\tb\x7f", u"a_b_"},   {u"\u9876\u5c42", u"\u9876\u5c42"},
        {u"..", std::nullopt},    {u".", std::nullopt},     {u"", std::nullopt},
    };
    for (const row& r : rows) {
        // Narrows each UTF-16 unit to a char, which is good enough for a failure label but not for
        // comparing.
        SCOPED_TRACE(std::string(r.name.begin(), r.name.end()));
        EXPECT_EQ(LayerFileName(r.name), r.file);
    }
}

TEST(OutputNames, CarriageReturnsGoAndLinesEndInCrLf) {
    // A carriage return without a line feed vanishes and joins its neighbours, so b and c become
    // bc.
    std::string text = "a\r\nb\rc\r\r\n";
    RemoveCarriageReturns(text);
    EXPECT_EQ(text, "a\nbc\n");
    // A line that already ends in CR LF does not get a second CR, and the last line stays without
    // an ending.
    EXPECT_EQ(CrLfLines("a\r\nb\nc"), "a\r\nb\r\nc");
}

TEST(OutputNames, OnlyAFileThatIsNoFolderExists) {
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    const std::string file = (folder.path() / "x.gbr").string();
    EXPECT_FALSE(FileExistsCp936(file));
    // The unnamed stream closes at the end of this statement, so the file exists before the next
    // check.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExistsCp936(file));
    EXPECT_FALSE(FileExistsCp936(folder.path().string()));
}

class GerberFormat : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so text and folder are ready here. The file
    // has to be written before ini loads it.
    GerberFormat() {
        std::ofstream(folder.path() / "env.ini") << text;
        ini.Load(folder.path() / "env.ini");
    }
    // Replaces the whole settings file, reads the format through ini and returns the resulting
    // parameters, so each call starts without keys left by an earlier one.
    gerber_out_params record(const std::string& settings, int32_t nocode = 0) {
        std::ofstream(folder.path() / "env.ini") << settings;
        // Needed after the rewrite, as ini would otherwise answer from what it loaded before.
        ini.Reload();
        gerber_out_record r("/out/top.gbr", ReadGerberOutputFormat(ini, nocode));
        gerber_out_params p = *r.params();
        EXPECT_STREQ(p.path, "/out/top.gbr");
        EXPECT_STREQ(p.path_copy, "/out/top.gbr");
        // Compares addresses, not text: the record must hold two separate copies of the path, the
        // same rule the recording Gerber writer checks.
        EXPECT_NE(p.path, p.path_copy);
        // The record is local and ends with this function, so the returned copy must not carry
        // pointers into it.
        p.path = p.path_copy = nullptr;
        return p;
    }

    std::string text = "\n";
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
};

TEST_F(GerberFormat, TheRecordCarriesTheStoredFormatWithItsMinimumDigits) {
    struct row {
        const char* name;
        std::string settings;
        int32_t nocode;
        // coordinate mode, metric, zero mode, integer and decimal digits, regions
        int32_t expected[6];
    };
    // Unit 1 gives inches with at least 2 integer digits; units 0 and 2 give metric with at least
    // 3. So int_ids=1 is raised to 2 in inches and int_ids=2 to 3 in metric, while 4 stays. Stored
    // set_set and set_zero do not change the record, which holds 1 and 3 regardless, and the flag
    // 7 passes through as it is.
    const row rows[] = {
        {"defaults", "", 0, {1, 0, 3, 3, 5, 0}},
        {"inch, one integer digit", "[GBR_OUT_PUT]\nunit=1\nint_ids=1\n", 0, {1, 0, 3, 2, 5, 0}},
        {"unit 0, two digits", "[GBR_OUT_PUT]\nunit=0\nint_ids=2\n", 0, {1, 1, 3, 3, 5, 0}},
        {"metric", "[GBR_OUT_PUT]\nunit=2\nint_ids=4\ndeg_ids=6\n", 0, {1, 1, 3, 4, 6, 0}},
        {"stored set_set and set_zero", "[GBR_OUT_PUT]\nset_set=0\nset_zero=5\n", 0, {1, 0, 3, 3, 5, 0}},
        {"regions flag", "", 7, {1, 0, 3, 3, 5, 7}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const gerber_out_params p = record(r.settings, r.nocode);
        const int32_t got[6] = {p.coordinate_mode, p.metric, p.zero_mode, p.int_digits, p.dec_digits, p.rect_regions};
        // Comparing vectors prints the six values together when a row fails.
        EXPECT_EQ(std::vector<int32_t>(got, got + 6), std::vector<int32_t>(r.expected, r.expected + 6));
    }
    // A read stores the defaults of missing keys.
    record("");
    // The file was just emptied, so a key found now was put there by the reading itself.
    for (const char* key : {"set_set", "set_zero", "unit", "int_ids", "deg_ids"})
        EXPECT_TRUE(ini.Lookup("GBR_OUT_PUT", key).has_value()) << key;
}

// Row 0 reads the key PADS and row 1 reads PADS Ready. Other rows, -1 included, give 0 without an
// entry of their own.
TEST_F(GerberFormat, OblongFlagsComeFromTheFirstTwoLayersSettings) {
    std::ofstream(folder.path() / "env.ini") << "[GBR_FORMARToblong]\nPADS=1\nPADS Ready=2\n";
    ini.Reload();
    EXPECT_EQ(GerberOblongFlag(ini, 0), 1);
    EXPECT_EQ(GerberOblongFlag(ini, 1), 2);
    EXPECT_EQ(GerberOblongFlag(ini, 2), 0);
    EXPECT_EQ(GerberOblongFlag(ini, -1), 0);
}

}  // namespace
