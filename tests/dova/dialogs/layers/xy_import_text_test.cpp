/*
 * Pins how the text of a placement list becomes numbers and sides: bytes are decoded to UTF-16,
 * cut into lines, the lines cut into fields by a separator or by fixed columns, and single fields
 * then read as coordinates, multipliers or markers. Most tests are tables of input and expected
 * result, run row by row under a trace that names the row. The functions are called directly with
 * literal texts, so no test depends on another or on a file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/layers/xy_import_text.h"

namespace {

using fields = std::vector<std::u16string>;

TEST(XyImportText, FieldsBySeparator) {
    struct row {
        const char* name;
        std::u16string text;
        char16_t separator;
        // With merge a run of separators counts as one and those at the ends vanish; without it
        // each separator starts a new field, even an empty one.
        bool merge;
        fields expected;
    };
    const row rows[] = {
        {"comma", u"R1,1.0,2.0,0", u',', false, {u"R1", u"1.0", u"2.0", u"0"}},
        // An empty field keeps its column, so later fields stay under their roles.
        {"comma, empty middle", u"R1,,2.0", u',', false, {u"R1", u"", u"2.0"}},
        {"comma, trailing", u"R1,2.0,", u',', false, {u"R1", u"2.0", u""}},
        {"bar, empty first", u"|R1|2", u'|', false, {u"", u"R1", u"2"}},
        {"TAB, empty middle", u"R1\t\t2.0", u'\t', false, {u"R1", u"", u"2.0"}},
        {"TAB at the start", u"\tR1", u'\t', false, {u"", u"R1"}},
        {"blank runs merge", u"a  b", u' ', true, {u"a", u"b"}},
        {"blank, leading and trailing", u"  a b  ", u' ', true, {u"a", u"b"}},
        {"fields trimmed", u" R1 , 100 nF ", u',', false, {u"R1", u"100 nF"}},
        // Quoted fields, as CAD tools write every field or the texts only.
        {"quotes go", u"\"R1\",\"1240.5mil\",90", u',', false, {u"R1", u"1240.5mil", u"90"}},
        {"a separator inside quotes", u"\"1K, 1%\",R2", u',', false, {u"1K, 1%", u"R2"}},
        {"a doubled quote stands for one", u"\"12\"\" rack\",x", u',', false, {u"12\" rack", u"x"}},
        {"blanks around the quotes", u" \" R1 \" ,2", u',', false, {u"R1", u"2"}},
        {"a quoted empty field keeps its column", u"\"\",2", u',', false, {u"", u"2"}},
        {"quoted, blank runs", u"J2  \"3 TERM BLOCK\" 1.0", u' ', true, {u"J2", u"3 TERM BLOCK", u"1.0"}},
        {"quoted, TAB", u"\"a\tb\"\t\t2", u'\t', false, {u"a\tb", u"", u"2"}},
        // Quotes that do not enclose a field stay as written.
        {"an inch mark", u"5\" wide,2", u',', false, {u"5\" wide", u"2"}},
        {"an unclosed quote", u"\"R1,2", u',', false, {u"\"R1", u"2"}},
        {"text after the closing quote", u"\"a\"b,c", u',', false, {u"\"a\"b", u"c"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SplitFields(r.text, r.separator, r.merge), r.expected);
    }
}

TEST(XyImportText, LinesEndAtLfAndCrLfNotALoneCr) {
    // Either ending closes a line, and a CR before the LF does not stay in the text.
    EXPECT_EQ(SplitTextLines(u"a\r\nb\nc"), (fields{u"a", u"b", u"c"}));
    // A CR without an LF is ordinary text, and the LF at the end opens no further line.
    EXPECT_EQ(SplitTextLines(u"a\rb\n"), (fields{u"a\rb"}));
    // Empty lines are dropped wherever they stand: before, between and after the one line with
    // text.
    EXPECT_EQ(SplitTextLines(u"\n\r\n\na\r\n\r\n"), (fields{u"a"}));
    EXPECT_TRUE(SplitTextLines(u"").empty());
}

TEST(XyImportText, FixedWidthColumnsWhereEveryRowIsBlank) {
    const std::vector<std::u16string> rows{u"R1  10.0  5.0", u"C12 2.5   7.25"};
    // A column ends only where no row has a character. Position 2 is blank in the first row but
    // holds the 2 of C12, so the gaps are position 3 and positions 8 to 9, which gives three
    // columns.
    EXPECT_EQ(SplitFixedWidth(rows), (std::vector<fields>{{u"R1", u"10.0", u"5.0"}, {u"C12", u"2.5", u"7.25"}}));
    // Widths count characters, so a wide character takes one position.
    const std::vector<std::u16string> wide{u"电阻 1.0", u"R2   2.0"};
    // Only position 2 is blank in both rows, so the second column starts at 3 and the field of R2
    // is cut with two leading blanks, which are trimmed off.
    EXPECT_EQ(SplitFixedWidth(wide), (std::vector<fields>{{u"电阻", u"1.0"}, {u"R2", u"2.0"}}));
    EXPECT_TRUE(SplitFixedWidth({}).empty());
    // A short row holds the fields it reaches; the rest read as empty.
    const std::vector<std::u16string> ragged{u"R1  10.0  5.0", u"C1"};
    // The row of C1 comes back with one field and is not padded to three, so a reader has to check
    // the size before it indexes.
    EXPECT_EQ(SplitFixedWidth(ragged), (std::vector<fields>{{u"R1", u"10.0", u"5.0"}, {u"C1"}}));
}

// One line of many one-letter columns among many short lines (a hostile or
// broken list): the fields grow with the text, not with lines times columns.
TEST(XyImportText, FixedWidthFieldsGrowWithTheText) {
    constexpr std::size_t columns = 5000;
    std::vector<std::u16string> rows(columns, u"1");
    std::u16string wide;
    for (std::size_t c = 0; c < columns; ++c) wide += u"a ";
    // The wide line goes first, so there are 5001 rows and the front one is the line with 5000
    // columns.
    rows.insert(rows.begin(), wide);
    const std::vector<fields> split = SplitFixedWidth(rows);
    ASSERT_EQ(split.size(), rows.size());
    EXPECT_EQ(split.front().size(), columns);
    std::size_t total = 0;
    for (const fields& f : split) total += f.size();
    // 5000 fields from the wide line and one from each of the 5000 short ones make 10000. Padding
    // every row to full width would make 5001 * 5000, about 25 million.
    EXPECT_EQ(total, 2 * columns);
}

// The two tests answer different questions and neither implies the other: "+3" is a coordinate but
// does not start like a number, "1e3" the reverse. An empty text counts as a number start.
// "12.5mn" passes as a coordinate here, though CoordinateMm gives no value for it.
TEST(XyImportText, TextTests) {
    struct row {
        std::u16string text;
        bool coordinate;
        bool number_start;
    };
    const row rows[] = {
        {u"12.5", true, true},   {u"-3", true, true},       {u"+3", true, false},    {u"12.5mm", true, true},
        {u"0.5INCH", true, true}, {u"x=12.5", false, false}, {u"abc", false, false},  {u"mm", false, false},
        {u"", false, true},      {u".5", true, true},       {u"-.5", true, false},   {u"1e3", false, true},
        {u"12,5", false, true},  {u"12.5mn", true, true},
    };
    for (const row& r : rows) {
        // Narrows each UTF-16 unit to a char, which is enough for these ASCII texts; it only
        // labels the trace.
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(IsCoordinateText(r.text), r.coordinate);
        EXPECT_EQ(StartsLikeNumber(r.text), r.number_start);
    }
}

TEST(XyImportText, MarkerListsClassifyCaseSensitively) {
    const std::u16string top = u"T,t,TOP,top,Top", bottom = u"B,b,BOT,bot,Bot,Bottom";
    // "T" stands both here and in the list for top, so its meaning depends on the pair of lists
    // passed in.
    const std::u16string smd = u"SMD,YES,smd,Yes,yes,s,S", tht = u"THT,tht,T,t";
    struct row {
        std::u16string text;
        // References to the lists above, which outlive the table.
        const std::u16string& first;
        const std::u16string& second;
        // 0 for a match in the first list, 1 for the second, -1 for neither. A match needs the
        // whole entry: "smt" is in no list, and "BOTTOM" differs from "Bottom" by case.
        int expected;
    };
    const row rows[] = {
        {u"Top", top, bottom, 0},   {u"Bottom", top, bottom, 1}, {u"BOTTOM", top, bottom, -1},
        {u"bottom", top, bottom, -1}, {u"", top, bottom, -1},    {u"T", smd, tht, 1},
        {u"s", smd, tht, 0},        {u"smt", smd, tht, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(ClassifyByMarkerLists(r.text, r.first, r.second), r.expected);
    }
    // Empty pieces are dropped here, while SplitFields keeps them to hold their column.
    EXPECT_EQ(SplitCommaList(u",a,,b,"), (fields{u"a", u"b"}));
}

TEST(XyImportText, CoordinatesWithUnitWords) {
    // The chosen unit applies only to a bare number: "100" gives 2.54 mm. A unit word in the text
    // wins over it, in either case of letters, so "500mil" is 12.7 and "1.2cm" is 12 whatever was
    // chosen.
    constexpr double mil_mm = 0.0254;
    struct row {
        std::u16string text;
        // Empty where the text must be refused as a whole: an unknown unit word, a second sign or
        // point, or no digits.
        std::optional<double> mm;  // in the chosen unit mil
    };
    const row rows[] = {
        {u"100", 100 * mil_mm}, {u"12.5mm", 12.5},  {u"12.5MM", 12.5},    {u"500mil", 12.7},
        {u"0.5in", 12.7},       {u"0.5Inch", 12.7}, {u"1.2cm", 12.0},     {u"-1.5mm", -1.5},
        {u"+2mm", 2.0},         {u"12.5mn", {}},    {u"12.5m", {}},       {u"x=12.5", {}},
        {u"12-5", {}},          {u"1.2.3", {}},     {u"mm", {}},          {u".", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        const std::optional<double> got = CoordinateMm(r.text, mil_mm);
        // An ASSERT because r.mm is dereferenced below whenever got holds a value.
        ASSERT_EQ(got.has_value(), r.mm.has_value());
        if (got) {
            EXPECT_NEAR(*got, *r.mm, 1e-12);
        }
    }
}

// Whole refers to the text, which has to be a number from end to end: "1.5" passes and "2x" does
// not. A blank text means a factor of 1. Zero, negative, overflowing and vanishingly small values
// such as 1e-101 give no value, and so do the words inf and nan.
TEST(XyImportText, MultipliersAreWholePositiveNumbers) {
    struct row {
        std::u16string text;
        std::optional<double> value;
    };
    const row rows[] = {
        {u"", 1.0},   {u"  ", 1.0},    {u"2", 2.0},     {u" 1.5 ", 1.5}, {u"+2", 2.0}, {u"1e-3", 1e-3},
        {u"0", {}},   {u"-1", {}},     {u"1e-101", {}}, {u"2x", {}},     {u"inf", {}}, {u"nan", {}},
        {u"1,5", {}}, {u"1e999", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(MultiplierValue(r.text), r.value);
    }
}

TEST(XyImportText, DecodingByByteOrderMark) {
    // UTF-8 with its mark, the mark dropped; code page 936 without; a zero
    // byte ends the text.
    EXPECT_EQ(DecodeXyText("\xEF\xBB\xBFpos_x,\xE7\x94\xB5"), u"pos_x,电");
    EXPECT_EQ(DecodeXyText("R1,\xB5\xE7\xD7\xE8"), u"R1,电阻");
    // The length is passed because a string built from the bare literal would already end at the
    // zero byte, and the decoder would never see it.
    EXPECT_EQ(DecodeXyText(std::string("R1\0R2", 5)), u"R1");
    // Once the mark has chosen UTF-8, a bad byte becomes the replacement character; there is no
    // fall back to code page 936.
    EXPECT_EQ(DecodeXyText("\xEF\xBB\xBF\xFF"), u"\xFFFD");
}

// These readers take the number at the front and ignore what follows. With no number there they
// give 0, so a caller cannot tell that case from a written zero.
TEST(XyImportText, LeadingNumbersReadLocaleFree) {
    EXPECT_DOUBLE_EQ(LeadingNumber(u"1.5707963"), 1.5707963);
    EXPECT_DOUBLE_EQ(LeadingNumber(u"-90.0deg"), -90.0);
    EXPECT_EQ(LeadingNumber(u"电"), 0.0);
    EXPECT_EQ(LeadingWholeNumber(u"12x"), 12);
    EXPECT_EQ(LeadingWholeNumber(u""), 0);
}

}  // namespace
