/*
 * Exercises the model behind the import of component placement lists. Text is loaded and split by
 * refill with the current separator, columns are given roles, check tells whether an import can
 * start, and ParseRows turns the cells into placement rows plus a flag for each list row. Rows
 * keep the numbers they got when split, and rejected ones are reported by those numbers. The last
 * test covers the defaults file, which stores the choices and column roles between uses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/layers/xy_import_edit.h"
#include "fs/fs.h"
#include "services/profile_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr int entries = 10;  // nine roles and "no role"

// A list with roles x, y, angle and designator on columns 1 to 4.
xy_import_edit with_rows(std::u16string text, int separator = 1) {
    // The separator has to be set before refill, which is what splits the text; index 1 is the
    // comma and 0 is TAB.
    xy_import_edit e;
    e.separator = separator;
    e.load_text(std::move(text));
    e.refill();
    // These four roles have the values 0 to 3, which are also their menu entries. Column 0 shows
    // the row number, so role r goes on column r + 1.
    for (int role : {xy_role_x, xy_role_y, xy_role_angle, xy_role_designator}) e.choose_role(role + 1, role, entries);
    return e;
}

TEST(XyImportEdit, SplitAndDataColumns) {
    xy_import_edit e;
    EXPECT_EQ(e.data_columns(), xy_import_edit::initial_data_columns);
    e.separator = 1;
    // Both line endings are accepted and the empty last line makes no row. The widest row sets the
    // column count, here 4.
    e.load_text(u"R1,,2.0\r\nC1,1,2,3\n\n");
    e.refill();
    ASSERT_EQ(e.row_count(), 2);
    EXPECT_EQ(e.data_columns(), 4);
    // Cells are addressed by a row from 0 and a data column from 1, so this is the empty field
    // between the two commas.
    EXPECT_EQ(e.cell(0, 2), u"");
    EXPECT_EQ(e.cell(0, 3), u"2.0");
    EXPECT_EQ(e.cell(0, 4), u"");  // a short row
    EXPECT_EQ(e.numbers(), (std::vector<int32_t>{1, 2}));

    // A row wider than the list can show: the rest is counted, not shown.
    std::u16string wide = u"f1";
    // Builds 200 fields, of which 127 are shown and 73 counted as dropped.
    for (int i = 2; i <= 200; ++i) wide += u",f" + std::u16string(1, u'0' + i % 10);
    e.load_text(wide);
    e.refill();
    EXPECT_EQ(e.data_columns(), 127);
    EXPECT_EQ(e.dropped_columns(), 73);
    EXPECT_EQ(e.cells()[0].size(), 127u);
    // The loaded text is kept, so a new separator needs only another refill.
    e.separator = 0;  // TAB: one field
    e.refill();
    EXPECT_EQ(e.data_columns(), 1);
    EXPECT_EQ(e.dropped_columns(), 0);
}

TEST(XyImportEdit, EachRoleHasOneColumnAndTheLastEntryClears) {
    xy_import_edit e;
    e.choose_role(1, xy_role_x, entries);
    // Giving x to column 3 takes it away from column 1, so two columns can't both supply it.
    e.choose_role(3, xy_role_x, entries);
    EXPECT_EQ(e.role(1), xy_role_none);
    EXPECT_EQ(e.role(3), xy_role_x);
    // The last menu entry is "no role" and clears the column.
    e.choose_role(3, entries - 1, entries);
    EXPECT_EQ(e.role(3), xy_role_none);
    EXPECT_TRUE(e.side_radios_shown());
    // A side column decides the side row by row, so the radios for the whole list are hidden.
    e.choose_role(2, xy_role_side, entries);
    EXPECT_FALSE(e.side_radios_shown());
    e.choose_role(0, xy_role_x, entries);   // the number column takes no role
    e.choose_role(2, entries, entries);     // past the menu: nothing
    EXPECT_EQ(e.role(0), xy_role_none);
    EXPECT_EQ(e.role(2), xy_role_side);
}

TEST(XyImportEdit, ParseRowsUnitsSidesMountsAndRejections) {
    xy_import_edit e = with_rows(
        u"Designator,X,Y\n"
        u"100,100,1.5707963,R1,Bottom,T\n"
        u"12.5mm,1,0,R2,BOTTOM,s\n"
        u"x=12.5,1,0,R3,Top,?\n"
        u"1,1,+90,R4,b,t\n"
        u"1,1,,R5,,SMD\n"
        u"1,,0,R6\n");
    e.choose_role(5, xy_role_side, entries);
    e.choose_role(6, xy_role_mount, entries);
    e.unit = 3;  // mil
    e.xy_multiplier = u"2";
    e.angle_unit = xy_import_edit::radian_unit;
    // A missing package column has its own result, apart from missing roles: ParseRows still works
    // and fills in the default package.
    ASSERT_EQ(e.check(), xy_import_check::no_package_column);
    e.ParseRows();
    const std::vector<PlacementRow>& rows = e.placement_rows();
    ASSERT_EQ(rows.size(), 3u);
    // 100 mil x 0.0254 x the multiplier 2 = 5.08 mm.
    EXPECT_NEAR(rows[0].x, 5.08, 1e-12);
    // To the precision given: half a unit of the seventh decimal of a radian.
    EXPECT_NEAR(rows[0].angle, 90.0, 0.5e-7 * xy_import_edit::degrees_per_radian);
    EXPECT_EQ(rows[0].ints[xy_row_field::side], 1);
    EXPECT_EQ(rows[0].ints[xy_row_field::mount], 1);
    EXPECT_EQ(rows[0].text2, xy_default_package);
    // A unit word holds instead of "mil"; the multiplier still holds.
    EXPECT_NEAR(rows[1].x, 25.0, 1e-12);
    // Side markers are compared exactly: "Bottom" gave side 1 above, but "BOTTOM" is not a known
    // marker and leaves side 0.
    EXPECT_EQ(rows[1].ints[xy_row_field::side], 0);
    EXPECT_EQ(rows[1].ints[xy_row_field::mount], 0);
    EXPECT_EQ(rows[2].reference, "R5");
    // An empty angle counts as 0, whereas an empty y rejects the row.
    EXPECT_EQ(rows[2].angle, 0.0);
    // Rejected: the header, x=12.5, an angle "+90", an empty y.
    EXPECT_EQ(e.flags(), (std::vector<int32_t>{-1, 1, 0, -1, -1, 0, -1}));
    // Flags follow the list order, with -1 for a rejected row and the side for an accepted one.
    // The -1s at indices 0, 3, 4 and 6 are rows 1, 4, 5 and 7.
    EXPECT_EQ(e.rejected_numbers(), (std::vector<int32_t>{1, 4, 5, 7}));
}

// The layout of a common CAD tool's pick-and-place list: every field
// quoted, coordinates with their unit, a comment holding the separator.
TEST(XyImportEdit, QuotedFieldsAreReadAsTheirTexts) {
    xy_import_edit e = with_rows(
        u"\"Mid X\",\"Mid Y\",\"Rotation\",\"Designator\",\"Layer\",\"Footprint\",\"Comment\"\r\n"
        u"\"\"\r\n"
        u"\"1240.496mil\",\"1909.504mil\",\"90.00\",\"U202\",\"T\",\"SO-16\",\"M74HC4053\"\r\n"
        u"\"3079.992mil\",\"1584.638mil\",\"180.00\",\"R259\",\"B\",\"0805_REFL\",\"1K, 1%\"\r\n");
    e.choose_role(5, xy_role_side, entries);
    e.choose_role(6, xy_role_package, entries);
    e.unit = 0;  // mm, which the unit words override
    // The comma inside "1K, 1%" belongs to the quoted field; splitting there would give 8 columns.
    ASSERT_EQ(e.data_columns(), 7);
    EXPECT_EQ(e.cell(3, 7), u"1K, 1%");
    ASSERT_EQ(e.check(), xy_import_check::ok);
    e.ParseRows();
    const std::vector<PlacementRow>& rows = e.placement_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].reference, "U202");
    EXPECT_EQ(rows[0].text2, "SO-16");
    // The mil written in the field wins over the chosen mm: 1240.496 x 0.0254 = 31.5085984 mm.
    EXPECT_NEAR(rows[0].x, 1240.496 * 0.0254, 1e-9);
    EXPECT_NEAR(rows[0].y, 1909.504 * 0.0254, 1e-9);
    EXPECT_EQ(rows[0].angle, 90.0);
    EXPECT_EQ(rows[0].ints[xy_row_field::side], 0);
    EXPECT_EQ(rows[1].reference, "R259");
    EXPECT_EQ(rows[1].ints[xy_row_field::side], 1);
    // The header and the empty row are the rows not read.
    EXPECT_EQ(e.rejected_numbers(), (std::vector<int32_t>{1, 2}));
}

TEST(XyImportEdit, TheSideRadiosHoldWithoutASideColumn) {
    xy_import_edit e = with_rows(u"1,2,0,R1\n");
    // With no side column, the radio's choice applies to the row and also appears as its flag.
    e.side = 1;
    e.ParseRows();
    ASSERT_EQ(e.placement_rows().size(), 1u);
    EXPECT_EQ(e.placement_rows()[0].ints[xy_row_field::side], 1);
    EXPECT_EQ(e.flags(), std::vector<int32_t>{1});
}

TEST(XyImportEdit, ChecksBeforeAnImport) {
    xy_import_edit e;
    e.load_text(u"1,2,R1,P");
    e.separator = 1;
    e.refill();
    EXPECT_EQ(e.check(), xy_import_check::missing_roles);
    e.choose_role(1, xy_role_x, entries);
    e.choose_role(2, xy_role_y, entries);
    EXPECT_EQ(e.check(), xy_import_check::missing_roles);
    e.choose_role(3, xy_role_designator, entries);
    e.choose_role(4, xy_role_package, entries);
    // Without an angle column the list still passes: x, y and a designator are required, and the
    // package avoids the separate warning.
    EXPECT_EQ(e.check(), xy_import_check::ok);
    e.xy_multiplier = u"0";
    EXPECT_EQ(e.check(), xy_import_check::bad_xy_multiplier);
    // An empty multiplier is accepted, so the check moves on and reports the angle multiplier
    // instead.
    e.xy_multiplier = u"";
    e.angle_multiplier = u"abc";
    EXPECT_EQ(e.check(), xy_import_check::bad_angle_multiplier);
    // A role on a column the list does not show counts as missing.
    e.angle_multiplier = u"1.0";
    // This moves x from column 1 to column 9, but the list has only 4 columns.
    e.choose_role(9, xy_role_x, entries);
    EXPECT_EQ(e.check(), xy_import_check::missing_roles);
}

TEST(XyImportEdit, TheBomLookupIsAskedOnlyWithoutANumber) {
    // Only the first row leads to a question: the second already has the number 7, and the third
    // has no package to look up.
    xy_import_edit e = with_rows(u"1,2,0,R1,P1,0\n1,2,0,R2,P2,7\n1,2,0,R3,,0\n");
    e.choose_role(5, xy_role_package, entries);
    e.choose_role(6, xy_role_number, entries);
    std::vector<std::string> asked;
    // The lookup's return value ends up in bom_match and the number it sets in bom_number; a row
    // that was not asked about keeps -1 as its match.
    e.ParseRows([&asked](std::string_view package, int32_t& number) {
        asked.emplace_back(package);
        number = 42;
        return 3;
    });
    EXPECT_EQ(asked, std::vector<std::string>{"P1"});
    const auto& rows = e.placement_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ints[xy_row_field::bom_match], 3);
    EXPECT_EQ(rows[0].ints[xy_row_field::bom_number], 42);
    EXPECT_EQ(rows[1].ints[xy_row_field::number], 7);
    EXPECT_EQ(rows[1].ints[xy_row_field::bom_match], -1);
    EXPECT_EQ(rows[2].text2, xy_default_package);

    // The stand-in finds nothing.
    e.ParseRows();
    EXPECT_EQ(e.placement_rows()[0].ints[xy_row_field::bom_match], -1);
    EXPECT_EQ(e.placement_rows()[0].ints[xy_row_field::bom_number], 0);
}

TEST(XyImportEdit, DeletedRowsLeaveTheOthersTheirNumbers) {
    xy_import_edit e = with_rows(u"1,1,0,R1\nbad\n3,3,0,R3\nbad\n5,5,0,R5\n");
    // Indices count from 0 and may come unsorted, repeated or out of range. Here rows 0 and 2 go,
    // the second 0 removes nothing more, and 9 is ignored.
    e.delete_rows({2, 0, 0, 9});
    EXPECT_EQ(e.numbers(), (std::vector<int32_t>{2, 4, 5}));
    e.ParseRows();
    EXPECT_EQ(e.rejected_numbers(), (std::vector<int32_t>{2, 4}));
    ASSERT_EQ(e.placement_rows().size(), 1u);
    EXPECT_EQ(e.placement_rows()[0].reference, "R5");
}

TEST(XyImportEdit, DefaultsOfAFreshFileAndTheirSave) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / xy_defaults::file_name;
    xy_import_edit e;
    // The file does not exist yet; loading also writes the first-run choices into it, as the text
    // read back below shows.
    e.LoadDefaults(file);
    // ",", "mm", degrees: each index defaults on its own.
    EXPECT_EQ(e.separator, 1);
    EXPECT_EQ(e.unit, 0);
    EXPECT_EQ(e.angle_unit, 0);
    EXPECT_EQ(e.xy_multiplier, u"");
    EXPECT_EQ(e.top_markers, u"T,t,TOP,top,Top");
    for (int c = 1; c <= xy_import_edit::initial_data_columns; ++c) EXPECT_EQ(e.role(c), xy_role_none);
    // If nothing was written, the empty text makes the searches below fail instead of the read.
    const std::string fresh = dova::platform::read_file(file).value_or("");
    for (const char* written : {"_COMBOxyspc=1", "_COMBOxyunit=0", "_COMBOxyrunit=0", "side_bot=B,b,BOT,bot,Bot,Bottom",
                                "col_9=-1"})
        EXPECT_NE(fresh.find(written), std::string::npos) << written;
    EXPECT_EQ(fresh.find("col_10"), std::string::npos);

    // Saved choices and the roles of a list wider than the first one.
    e.load_text(u"a,b,c,d,e,f,g,h,i,j,k");
    e.refill();
    e.separator = 1;
    e.unit = 3;
    e.angle_unit = 1;
    e.xy_multiplier = u"2.5";
    e.choose_role(3, xy_role_x, entries);
    // Moves x from column 3 to column 1, so the save has to write col_3 as cleared and not leave
    // an old role behind.
    e.choose_role(1, xy_role_x, entries);
    e.choose_role(11, xy_role_mount, entries);
    e.SaveDefaults(file);
    xy_import_edit again;
    again.LoadDefaults(file);
    EXPECT_EQ(again.unit, 3);
    EXPECT_EQ(again.angle_unit, 1);
    EXPECT_EQ(again.xy_multiplier, u"2.5");
    EXPECT_EQ(again.role(1), xy_role_x);
    EXPECT_EQ(again.role(3), xy_role_none);
    EXPECT_EQ(again.role(11), xy_role_mount);
    // The fallback "x" tells a missing key apart from a stored -1.
    EXPECT_EQ(IniReadStringA(file, xy_defaults::section, "col_3", "x"), "-1");
    EXPECT_EQ(IniReadStringA(file, xy_defaults::section, "side_top", "x"), "T,t,TOP,top,Top");

    // Indices outside their lists fall back to the first-run choices.
    dova::platform::save_file_atomically(file, "[XY_DEFAULT_CF]\r\n_COMBOxyspc=9\r\n_COMBOxyunit=-2\r\n");
    xy_import_edit odd;
    // Separator 9 and unit -2 are replaced by 1 and 0, so a damaged file can't leave an index
    // outside its list.
    odd.LoadDefaults(file);
    EXPECT_EQ(odd.separator, 1);
    EXPECT_EQ(odd.unit, 0);
}

}  // namespace
