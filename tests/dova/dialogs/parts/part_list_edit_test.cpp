// The component list's logic over a scripted board of parts: angles, the
// rotation buttons, finding, the name check, the placement file and what
// each change sends to boardcore.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/parts/part_list_edit.h"
#include "fs/fs.h"
#include "process/process.h"
#include "scripted_parts.h"
#include "services/gbk_text.h"
#include "test_support.h"

namespace {

using dova::test::make_part;
using dova::test::scripted_parts;

// Fixture for the tests that need a board. A test loads parts with board() or named(), builds a
// part_list_edit over links, drives it, then compares its cells with the commands collected in
// sent(). Rows count from 0, while the rename, rotation, mount and select commands count parts
// from 1, so a change to row 1 of a full list reads "name 2 ...".
class PartListEdit : public ::testing::Test {
protected:
    // The fake boardcore is reset before the scripted parts are installed into the core table. The
    // lambdas capture the fixture, so links must not be used after it is gone; each test's
    // part_list_edit is a local and ends earlier.
    void SetUp() override {
        dova::test::fake_boardcore::instance().reset();
        scripted_parts::install(core);
        links.core = &core;
        links.work = [this] { return static_cast<void*>(&work); };
        links.unit_factor = [this] { return factor; };
        links.redraw_board = [this] { ++redraws; };
    }
    // Loading a board also has to empty sent(): table tests such as
    // NamesAreCutToWholeCharactersWithinTheField load a board per row and expect just that row's
    // command without clearing the log themselves.
    void board(std::vector<part_list_record> parts) { scripted_parts::instance().reset(std::move(parts)); }
    // Board of named parts, one group each.
    void named(const std::vector<const char*>& names) {
        std::vector<part_list_record> parts;
        for (std::size_t i = 0; i < names.size(); ++i)
            parts.push_back(make_part(names[i], "pkg", static_cast<int32_t>(i)));
        board(parts);
    }
    // Reads the names through cell(), so it sees what the list shows and not what the board holds,
    // and turns them into GBK bytes to compare with plain strings.
    std::vector<std::string> shown_names(const part_list_edit& e) const {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < e.row_count(); ++r)
            out.push_back(WideToGbk(e.cell(r, part_list_edit::col_name)));
        return out;
    }
    // Returned by reference so that a test can clear the log between steps.
    std::vector<std::string>& sent() { return scripted_parts::instance().sent; }

    BoardcoreExportTable core;
    int work = 0;
    // Display units per board unit: a part at x 1.0 is written as 25.4000, and a typed length of
    // 0.254 stands for 0.01 on the board.
    double factor = 25.4;
    int redraws = 0;
    part_list_links links;
};

TEST(PartAngles, NormaliseAngleKeepsHundredthsWithinATurn) {
    struct row {
        const char* name;
        double in, out;
    } rows[] = {
        {"zero", 0.0, 0.0},
        {"just under a turn", 359.995, 359.99},
        {"within the zero band", -0.0005, 0.0},
        {"two turns and more backwards", -720.3, 359.70},
        {"quarter turn back", -90.0, 270.0},
        {"a hair under 90 reads 90", 89.999999, 90.0},
        {"a whole turn", 360.0, 0.0},
        {"a whole turn back is not -0", -360.0, 0.0},
        {"huge", 1e300, std::fmod(std::trunc(1e300 * 100.0 + 0.3), 36000.0) * 0.01},
        {"not a number", std::nan(""), 0.0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A value in hundredths passes through trunc(in * 100 + 0.3): 89.999999 gives
        // trunc(9000.1999) = 9000, so 90.0, while 359.995 gives trunc(35999.8) = 35999, so 359.99
        // and not a whole turn.
        const double a = NormaliseAngle(r.in);
        EXPECT_NEAR(a, r.out, 1e-9);
        // The range is half open: a whole turn must come back as 0. A NaN result would fail these
        // comparisons too.
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 360.0);
        // Minus zero passes the >= 0 check above, so its sign bit is tested separately.
        EXPECT_FALSE(std::signbit(a));
    }
}

TEST_F(PartListEdit, RotationButtonsSendTheNormalisedAngleOfEveryRow) {
    struct row {
        const char* name;
        part_list_edit::rotation_change change;
        const char16_t* typed;
        double rotation;
        const char* cell;
    } rows[] = {
        {"plus 270 on 180", part_list_edit::rotation_change::add, u"270", 180.0, "90.0"},
        {"modulo 180 of 270", part_list_edit::rotation_change::modulo_180, u"0", 270.0, "90.0"},
        {"set -90", part_list_edit::rotation_change::set, u"-90", 45.0, "270.0"},
        {"set a typed text with a unit", part_list_edit::rotation_change::set, u"12.5deg", 0.0, "12.5"},
        // Stepping by whole turns from here would never end.
        {"plus a huge angle ends", part_list_edit::rotation_change::add, u"1e300", 0.0, nullptr},
    };
    // Worked rows: 180 + 270 = 450, less one turn, is 90; 270 modulo 180 is 90; -90 becomes 270.
    // The text "12.5deg" counts as 12.5, so what follows the number is ignored.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board({make_part("C1", "p", 1, 0, 0, r.rotation), make_part("C2", "p", 1, 0, 0, r.rotation)});
        part_list_edit e(links);
        e.RefreshPartList(part_list_edit::mode_all);
        sent().clear();
        e.ChangeRotation(r.change, r.typed);
        // One command goes out per row. This is an ASSERT because sent()[0] is read further down.
        ASSERT_EQ(sent().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // The angle is read from the scripted board, so this checks the value that arrived
            // there and not just the text in the cell.
            const double a = scripted_parts::instance().board[i].display_angle;
            EXPECT_GE(a, 0.0);
            EXPECT_LT(a, 360.0);
            // The huge angle has no expected text; for it the range and the end of the call are
            // what count.
            if (r.cell) {
                EXPECT_EQ(WideToGbk(e.cell(i, part_list_edit::col_rotation)), r.cell);
            }
        }
        // Only the 11 characters up to the angle are compared; the 1 is the first part's number.
        EXPECT_EQ(sent()[0].substr(0, 11), "rotation 1 ");
        // A refill shows what the board now holds.
        const std::u16string before = e.cell(1, part_list_edit::col_rotation);
        // The cell was set by the change itself. Filling again from the board must give the same
        // text, or the list and the board would disagree after a change.
        e.RefreshPartList(part_list_edit::mode_all);
        EXPECT_EQ(e.cell(1, part_list_edit::col_rotation), before);
    }
}

TEST_F(PartListEdit, FindListsExactThenPrefixThenInsideThenEverything) {
    struct row {
        const char* name;
        std::vector<const char*> parts;
        const char16_t* pattern;
        std::vector<std::string> found;
    } rows[] = {
        {"exact name alone", {"C1", "CC1", "XR1", "C10"}, u"C1", {"C1"}},
        {"inside a later position", {"C1", "CC1", "XR1", "C10"}, u"R1", {"XR1"}},
        {"star lists all", {"C1", "CC1", "XR1", "C10"}, u"*", {"C1", "CC1", "XR1", "C10"}},
        {"empty lists all", {"C1", "CC1", "XR1", "C10"}, u"", {"C1", "CC1", "XR1", "C10"}},
        // The first byte matches, so CC1 is only looked at from its start.
        {"prefix without exact, CC1 not found by C1", {"CC1", "XR1", "C10"}, u"C1", {"C10"}},
        {"prefix of every C name", {"C1", "CC1", "XR1", "C10"}, u"C", {"C1", "CC1", "C10"}},
        {"nothing found lists all", {"C1", "R2"}, u"Q7", {"C1", "R2"}},
        {"unnamed parts are skipped", {"", "C1"}, u"C", {"C1"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        named(r.parts);
        part_list_edit e(links);
        e.RefreshPartList(part_list_edit::mode_all);
        // An exact match wins alone, so "C1" leaves out C10. "R1" finds XR1 because X differs from
        // R and the search moves on to the next position, but "C1" misses CC1: its first C
        // matches, the comparison from there fails, and no later start is tried.
        e.Find(r.pattern);
        EXPECT_EQ(shown_names(e), r.found);
        // The hits may come from several groups, so no package stays chosen.
        EXPECT_EQ(e.package_choice(), -1);
    }
}

TEST_F(PartListEdit, CheckListsMissingAndRepeatedNamesInNameOrder) {
    struct row {
        const char* name;
        std::vector<const char*> parts;
        std::vector<std::string> listed;
    } rows[] = {
        {"repeat first", {"C1", "C1", "R2"}, {"C1", "C1"}},
        {"repeat last", {"A1", "C1", "C1"}, {"C1", "C1"}},
        {"one unnamed part", {""}, {""}},
        {"two unnamed parts", {"", ""}, {"", ""}},
        {"unnamed sort first", {"R2", "C1", "", "C1"}, {"", "C1", "C1"}},
        {"all different", {"A1", "B1"}, {}},
        {"one named part", {"A1"}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        named(r.parts);
        part_list_edit e(links);
        // Called without a RefreshPartList before it: Check gets the parts itself. A repeated name
        // is listed once per part that bears it, and an unnamed part is listed even when it is the
        // only one.
        e.Check();
        EXPECT_EQ(shown_names(e), r.listed);
        // The caption gives listed rows over all parts: for R2, C1, an unnamed part and C1 it
        // reads "PNs ( 3 / 4 )".
        EXPECT_EQ(e.caption(u"PNs"), u"PNs ( " + GbkToWide(std::to_string(r.listed.size())) + u" / " +
                                          GbkToWide(std::to_string(r.parts.size())) + u" )");
    }
}

TEST(PartCsv, PathGetsCsvUnlessItsFourthLastCharacterIsADot) {
    struct row {
        const char* chosen;
        const char* path;
    } rows[] = {
        {"board", "board.csv"}, {"pads.txt", "pads.txt"}, {"x.csv", "x.csv"},
        {"a.b", "a.b.csv"},     {"ab.c", "ab.c.csv"},     {"/tmp/dir.x/board", "/tmp/dir.x/board.csv"},
    };
    // The test is on position alone, not on a known extension: "pads.txt" has its dot fourth from
    // the end and stays, "ab.c" has it second from the end and gains .csv, and "a.b" is too short
    // to have a fourth-last character.
    for (const row& r : rows) EXPECT_EQ(CsvPathOf(r.chosen), r.path) << r.chosen;
}

TEST_F(PartListEdit, CsvLinesReadBackByPythonsCsvModule) {
    const std::string resistor = WideToGbk(u"\u7535\u963b");  // two characters, four bytes
    // The parts cover a comma and a quote inside fields, double-byte text, and angles outside a
    // turn: 450 is written as 90.00, -90 as 270.00, and 359.9999 reaches 36000 hundredths, a whole
    // turn, so 0.00.
    board({make_part("C1,C2", "0603", 1, 1.0, -0.5, 450.0),
           make_part("say \"hi\"", "SOT,23", 2, 0.1, 0.2, -90.0),
           make_part(resistor.c_str(), resistor.c_str(), 3, 0.0, 0.0, 359.9999)});
    part_list_edit e(links);
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    const std::filesystem::path file = folder.path() / "parts.csv";
    ASSERT_EQ(e.WriteCsv(file), part_list_edit::csv_result::written);

    // Binary mode keeps the CR LF pairs as they are in the file.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name is quoted because it holds a comma; the numbers are not. Both coordinates are in
    // the display unit, 1.0 * 25.4 and -0.5 * 25.4, with four decimals, and the angle has two.
    EXPECT_EQ(bytes.substr(0, 31), "\"C1,C2\",25.4000,-12.7000,90.00,");
    EXPECT_NE(bytes.find("0603\r\n"), std::string::npos) << "lines end in CR LF";

    // newline='' leaves line ends to the csv module, and ensure_ascii escapes the two Chinese
    // characters, so the answer can be compared as plain ASCII whatever the encoding of the
    // output.
    const std::string script =
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='gbk') as f:\n"
        "    print(json.dumps(list(csv.reader(f)), ensure_ascii=True))\n";
    dova::platform::process_options options;
    options.capture_output = true;
    const auto answer = dova::platform::run_program("/usr/bin/python3", {"-c", script, file.string()}, options);
    ASSERT_EQ(answer.exit_code, 0) << answer.output;
    EXPECT_EQ(answer.output,
              "[[\"C1,C2\", \"25.4000\", \"-12.7000\", \"90.00\", \"0603\"], "
              "[\"say \\\"hi\\\"\", \"2.5400\", \"5.0800\", \"270.00\", \"SOT,23\"], "
              "[\"\\u7535\\u963b\", \"0.0000\", \"0.0000\", \"0.00\", \"\\u7535\\u963b\"]]\n");
}

TEST_F(PartListEdit, CsvWithoutPartsIsEmptyAndAFolderThatIsNotThereFails) {
    board({});
    part_list_edit e(links);
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    EXPECT_EQ(e.WriteCsv(folder.path() / "none.csv"), part_list_edit::csv_result::no_parts);
    // The file is still created when there are no parts, with nothing in it.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "none.csv"), 0u);
    // The board is empty here as well, so a failed open takes precedence over no_parts.
    EXPECT_EQ(e.WriteCsv(folder.path() / "missing" / "x.csv"), part_list_edit::csv_result::open_failed);
}

TEST_F(PartListEdit, NamesAreCutToWholeCharactersWithinTheField) {
    struct row {
        const char* name;
        std::u16string typed;
        std::string kept;
    } rows[] = {
        {"32 of 40 characters", std::u16string(40, u'A'), std::string(32, 'A')},
        // 20 characters of two bytes each: 34 bytes, never half of the 18th.
        {"double-byte characters", std::u16string(20, u'\u7535'), WideToGbk(std::u16string(17, u'\u7535'))},
        {"odd start fills 35 bytes", u"a" + std::u16string(20, u'\u7535'), "a" + WideToGbk(std::u16string(17, u'\u7535'))},
        {"short", u"R7", "R7"},
    };
    // The limit is not one fixed byte count: forty single-byte letters keep 32 bytes, double-byte
    // characters keep 17 * 2 = 34, and one letter before them makes 1 + 34 = 35.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board({make_part("old", "p", 1), make_part("other", "p", 1)});
        part_list_edit e(links);
        e.RefreshPartList(part_list_edit::mode_all);
        e.CommitName(1, r.typed);
        // The cut happens before sending, so the board and the cell below hold the same name.
        EXPECT_EQ(sent(), std::vector<std::string>{"name 2 " + r.kept});
        EXPECT_EQ(WideToGbk(e.cell(1, part_list_edit::col_name)), r.kept);
    }
}

TEST_F(PartListEdit, RotationCommitSendsOneDecimal) {
    board({make_part("C1", "p", 1, 0, 0, 10.0)});
    part_list_edit e(links);
    e.RefreshPartList(part_list_edit::mode_all);
    e.CommitRotation(0, u"33.26");
    // 33.26 is rounded to 33.3 before it is sent; the long figure is the double nearest 33.3
    // written with 17 digits.
    EXPECT_EQ(sent(), std::vector<std::string>{"rotation 1 33.299999999999997"});
    EXPECT_EQ(e.cell(0, part_list_edit::col_rotation), u"33.3");
    e.CommitRotation(5, u"1");  // no such row
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PartListEdit, MountTypesSendTheirValuesAndRewrittenRowsSaySmt) {
    board({make_part("A", "p", 1), make_part("B", "p", 1, 0, 0, 0, 1), make_part("C", "p", 2)});
    part_list_edit e(links);
    e.RefreshPartList(part_list_edit::mode_all);
    const auto mounts = [&] {
        std::vector<std::u16string> out;
        for (std::size_t r = 0; r < e.row_count(); ++r) out.push_back(e.cell(r, part_list_edit::col_mount));
        return out;
    };
    // After a fill, mount value 0 reads SMD and 1 reads THT.
    EXPECT_EQ(mounts(), (std::vector<std::u16string>{u"SMD", u"THT", u"SMD"}));
    // Narrows the list to B, so the mount change must reach part 2 alone although B is now row 0.
    e.Find(u"B");
    e.SetMountType(0);
    EXPECT_EQ(sent(), std::vector<std::string>{"mount 2 0"});
    // A row rewritten by SetMountType says SMT, where a fill shows SMD for the same value 0.
    EXPECT_EQ(mounts(), std::vector<std::u16string>{u"SMT"});

    // Through-hole by layer 4 over every row: the board's answer is read back.
    sent().clear();
    e.RefreshPartList(part_list_edit::mode_all);
    e.ThroughHoleByLayer(4);
    // The layer comes first, then the rows counted from 0, unlike the part numbers in the mount
    // command.
    EXPECT_EQ(sent(), std::vector<std::string>{"tht 4 0 1 2"});
    EXPECT_EQ(mounts(), (std::vector<std::u16string>{u"THT", u"THT", u"THT"}));
    // An index of -1, nothing chosen, sends no command, so the count stays at the one from before.
    e.SetMountType(-1);
    e.ThroughHoleByLayer(-1);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PartListEdit, GroupsBatchNamesAndBreakApart) {
    board({make_part("A", "p0402", 1), make_part("B", "p0402", 1), make_part("C", "sot", 2), make_part("D", "sot", 2),
           make_part("E", "qfn", 3)});
    part_list_edit e(links);
    // This mode opens on the last group, so choice 2 with E alone is shown.
    e.RefreshPartList(part_list_edit::mode_last_group);
    EXPECT_EQ(e.package_choices(), (std::vector<std::u16string>{u"p0402", u"sot", u"qfn"}));
    EXPECT_EQ(e.package_choice(), 2);
    EXPECT_EQ(shown_names(e), std::vector<std::string>{"E"});
    e.OnPackageChanged(1);
    EXPECT_EQ(shown_names(e), (std::vector<std::string>{"C", "D"}));
    // RowOfPart takes a part index from 0: D is part 3 and sits in row 1 of the shown group, while
    // A belongs to another group and gives -1.
    EXPECT_EQ(e.RowOfPart(3), 1);
    EXPECT_EQ(e.RowOfPart(0), -1);

    // The group rebuilt at the typed precision, in the display unit.
    e.FindAgain(u"0.254");
    // The 3 is C, the first part of the shown group, counted from 1.
    EXPECT_EQ(sent().back(), "op 101 3");
    const auto rebuild = dova::test::fake_boardcore::instance().calls_named("_givePsName_single");
    EXPECT_EQ(rebuild.back(), "_givePsName_single(ptr,3,ptr,101)");
    // The rebuild must leave the same package chosen and its rows shown.
    EXPECT_EQ(e.package_choice(), 1);
    EXPECT_EQ(shown_names(e), (std::vector<std::string>{"C", "D"}));

    // The shown rows go back to pads, ended by -1.
    e.BreakApart();
    // C and D are sent as 2 and 3, counted from 0 here.
    EXPECT_EQ(sent().back(), "to_cad 5009 2 3 -1");
    // Once the shown group is gone, the list goes over to the remaining parts of the other groups.
    EXPECT_EQ(shown_names(e), (std::vector<std::string>{"A", "B", "E"}));

    const std::u16string long_prefix(130, u'P');
    e.BatchName(long_prefix);
    // 130 characters are cut to 100 before sending.
    EXPECT_EQ(sent().back(), "prefix " + std::string(100, 'P'));
    EXPECT_EQ(e.row_count(), 3u);
    e.BatchName(u"LED-");
    // The board numbers the names, and the list must fill itself again to show them.
    EXPECT_EQ(shown_names(e), (std::vector<std::string>{"LED-1", "LED-2", "LED-3"}));
}

TEST_F(PartListEdit, RowSelectionSelectsAndCentresThePart) {
    board({make_part("A", "p", 1, 0.5, 0.25), make_part("B", "p", 1, 1.5, -2.0)});
    part_list_edit e(links);
    e.RefreshPartList(part_list_edit::mode_all);
    auto& fake = dova::test::fake_boardcore::instance();
    // Drops the calls made while filling, so the log compared below holds the selection alone.
    fake.clear_log();
    e.SelectRow(1);
    EXPECT_EQ(sent().back(), "select 2");
    // The part is selected first, then the view is centred and the frame drawn. The coordinates
    // are the board's own, 1.5 and -2, not multiplied by the unit factor.
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"_givePsName_single(ptr,2,null,1)",
                                                    "_moveLPtoMiddle(ptr,1.5,-2,1.5,-2)",
                                                    "_cf_drawRect(ptr,1.5,-2,1.5,-2)"}));
    EXPECT_EQ(redraws, 1);
    // Row 2 is past the end: nothing is redrawn.
    e.SelectRow(2);
    EXPECT_EQ(redraws, 1);
}

TEST_F(PartListEdit, RowsNeverReadAnArrayBoardcoreHasReplaced) {
    board({make_part("C1", "pkg", 1, 0.1, 0.2, 90.0), make_part("R1", "pkg", 1)});
    part_list_edit e(links);
    e.RefreshPartList(part_list_edit::mode_all);
    // Another window lists the parts: the array the list was filled from is gone.
    int32_t n = 0;
    // Asking for the parts again makes boardcore replace its array; spoil() then ruins the old
    // one, so a row that still pointed into it would show wrong text.
    core._getPtocs(&work, &n);
    scripted_parts::instance().spoil();
    EXPECT_EQ(shown_names(e), (std::vector<std::string>{"C1", "R1"}));
    EXPECT_EQ(e.cell(0, part_list_edit::col_package), u"pkg");
    e.Find(u"R");
    EXPECT_EQ(shown_names(e), std::vector<std::string>{"R1"});
    // After the search row 0 is R1, so the rename and the selection must both go to part 2.
    e.CommitName(0, u"R9");
    e.SelectRow(0);
    e.Check();
    // C1 and R9 are named and different, so the check lists nothing.
    EXPECT_EQ(shown_names(e), std::vector<std::string>{});
    // Filling, finding and checking send no command; the log holds the two changes alone.
    EXPECT_EQ(sent(), (std::vector<std::string>{"name 2 R9", "select 2"}));
}

}  // namespace
