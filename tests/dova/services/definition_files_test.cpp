/*
 * Checks the readers of toolbar and menu definition text at three levels. The line helpers come
 * first: splitting a line at commas and reading a field as an integer. Then whole texts go through
 * ParseButtonDefinitions and ParseMenuDefinitions, with much attention to the closing records that
 * stop a walk over the list. Last, LoadToolbarAndMenuDefinitions reads files written into a
 * temporary folder and ties menu entries to toolbar buttons by command. Expected sizes count the
 * closers the parser adds, except where buttons_of has taken the added one off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/definition_lines.h"
#include "shell/commands/command_table.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::save_file_atomically;
using dova::services::definition_fields;
using dova::services::definition_int;

namespace {

// A full button record that several tests build on. Its ninth field is read from "1);", so the
// integer reader has to stop at the bracket.
const std::string nine_fields = "dova_instance_item(dv_do_open,0,0,open.bmp,0,0,\"Open file\",0,1);";

// Records without the closer the parser adds.
std::vector<dova_instance_item> buttons_of(std::string_view text) {
    // The list must end in a closing record before anything is taken off it, so each test that
    // uses this helper also checks the end of the list.
    auto list = ParseButtonDefinitions(text);
    EXPECT_FALSE(list.empty());
    EXPECT_TRUE(list.back().closes_list());
    // Parsing an empty text yields just the closer the parser adds, which makes it the pattern to
    // compare with. A closing record that came from the text and differs from that pattern stays
    // in the list and is counted by the caller.
    if (!list.empty() && list.back() == ParseButtonDefinitions("").front()) list.pop_back();
    return list;
}

// Fields are cut at each comma, whether or not it stands inside quotes. A quote is dropped where
// it touches a comma on its outer side, so the quotes at the very start and end of the text
// survive: "a",b gives "a with its opening quote, then b. Blanks are part of the field.
TEST(DefinitionLines, FieldsAndQuotes) {
    struct row { const char* name; std::string_view text; std::vector<std::string_view> fields; };
    const row rows[] = {
        {"plain", "a,b,c", {"a", "b", "c"}},
        {"quoted middle field", "a,\"b c\",d", {"a", "b c", "d"}},
        {"quote opening the first field stays", "\"a\",b", {"\"a", "b"}},
        {"quote closing the last field stays", "a,\"b\"", {"a", "b\""}},
        {"comma inside quotes splits", "x,\"b,c\",d", {"x", "b", "c", "d"}},
        {"blanks kept", " a , b ", {" a ", " b "}},
        {"lone quote between commas", "a,\",b", {"a", "", "b"}},
        {"empty fields", ",,", {"", "", ""}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(definition_fields(r.text), r.fields);
    }
}

// Reading skips leading blanks, takes one sign and then digits, and stops at the first other
// character; with no digits the result is 0. Values outside 32 bits are held at the nearest limit,
// so 99999999999 becomes 2147483647.
TEST(DefinitionLines, Integers) {
    struct row { std::string_view text; std::int32_t value; };
    // The lowest value is written as -2147483647 - 1 because 2147483648 by itself does not fit a
    // 32-bit int.
    const row rows[] = {
        {"12);", 12}, {"-1", -1}, {" 7", 7}, {"+3x", 3}, {"", 0}, {"x1", 0}, {"-", 0},
        {"2147483647", 2147483647}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text));
        EXPECT_EQ(definition_int(r.text), r.value);
    }
}

// Counting from one, the first field carries the command, the fourth to sixth the images, the
// seventh the label and the ninth the group. Records of eight to ten fields are kept, and a lone 0
// in an image field means no image.
TEST(ButtonDefinitions, NineEightAndTenFields) {
    const auto nine = buttons_of(nine_fields);
    ASSERT_EQ(nine.size(), 1u);
    EXPECT_EQ(nine[0].command_id, 20002);
    EXPECT_EQ(nine[0].number, 0);
    EXPECT_EQ(nine[0].image_name, "open.bmp");
    EXPECT_TRUE(nine[0].second_image_name.empty());
    EXPECT_TRUE(nine[0].third_image_name.empty());
    EXPECT_FALSE(nine[0].two_state());
    EXPECT_EQ(nine[0].label, u"Open file");
    EXPECT_EQ(nine[0].group, 1);
    EXPECT_EQ(nine[0].state, 0);

    // With eight fields there is no group to read, so it stays 0; the 5 in the eighth field must
    // not be taken for it.
    const auto eight = buttons_of("dova_instance_item(dv_do_open,0,0,open.bmp,0,0,\"Open file\",5);");
    ASSERT_EQ(eight.size(), 1u);
    EXPECT_EQ(eight[0].group, 0);
    EXPECT_EQ(eight[0].label, u"Open file");

    // The group is still the ninth field, 2, and the tenth, 9, is not mistaken for it.
    const auto ten = buttons_of("dova_instance_item(dv_do_open,0,0,open.bmp,0,0,\"Open file\",0,2,9);");
    ASSERT_EQ(ten.size(), 1u);
    EXPECT_EQ(ten[0].group, 2);

    // Seven fields are too few and eleven too many. Both records are dropped whole, which leaves
    // just the added closer, and buttons_of removes that.
    EXPECT_TRUE(buttons_of("dova_instance_item(dv_do_open,0,0,open.bmp,0,0,\"Open file\");").empty());
    EXPECT_TRUE(buttons_of("dova_instance_item(dv_do_open,0,0,open.bmp,0,0,\"Open file\",0,1,9,9);").empty());
}

TEST(ButtonDefinitions, FieldsOfARecord) {
    // The label of the first record is given as raw code page 936 bytes, since the definition text
    // is not UTF-8. The blanks before the keyword must not cost the record.
    const auto list = buttons_of(
        "  dova_instance_item(no_such_command,3,0,a.bmp,\"a_on.bmp\",c.bmp,\"\xb4\xf2\xbf\xaa\",0,1);\n"
        "dova_instance_item(dv_do_select,4,0,\"0\",b.bmp,0,0,0,2);\n");
    // The second record closes the list itself, but its number and group differ from those of the
    // added closer, so buttons_of leaves it in place.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].command_id, no_command_id);  // kept with the end id
    EXPECT_EQ(list[0].second_image_name, "a_on.bmp");
    EXPECT_EQ(list[0].third_image_name, "c.bmp");
    EXPECT_TRUE(list[0].two_state());
    EXPECT_EQ(list[0].label, u"打开");  // code page 936
    EXPECT_TRUE(list[1].image_name.empty());  // "0" is absent
    EXPECT_TRUE(list[1].label.empty());
    // A command, a number, a second image and a group do not keep this record from closing the
    // list when both its first image and its label are absent.
    EXPECT_TRUE(list[1].closes_list());
}

// Of the five lines the first and the last survive. Both commented lines go, with or without a
// blank after the slashes, and so does the line that has nine fields but lacks the keyword.
TEST(ButtonDefinitions, CrLfCommentsAndShortLines) {
    const std::string lines[] = {
        nine_fields,
        "// " + nine_fields,
        "//dova_instance_item(dv_do_select,0,0,a.bmp,0,0,x,0,1);",
        "no keyword here,0,0,open.bmp,0,0,x,0,1",
        "dova_instance_item(dv_do_save,1,0,save.bmp,save_on.bmp,0,\"Save\",0,2);",
    };
    std::string lf, crlf;
    for (const auto& line : lines) {
        lf += line + "\n";
        crlf += line + "\r\n";
    }
    const auto from_lf = ParseButtonDefinitions(lf);
    ASSERT_EQ(buttons_of(lf).size(), 2u);
    // Comparing whole lists shows that no carriage return ends up in a field or changes the number
    // of records.
    EXPECT_EQ(ParseButtonDefinitions(crlf), from_lf);
    EXPECT_EQ(from_lf[1].group, 2);
}

// The toolbar builder walks to the first closing record: a file must never
// let it run past the list.
TEST(ButtonDefinitions, EveryListEnds) {
    // The expected count includes the closer. Two records without one give 2 + 1 = 3, while a text
    // with its own closer gets no second one and stays at 2. The cut line has too few fields to be
    // a record, so one record and the added closer remain.
    struct row { const char* name; std::string text; std::size_t records; };
    const row rows[] = {
        {"no file text", "", 1},
        {"four bytes", "abcd", 1},
        {"text without records", "hello world, this is no toolbar\n", 1},
        {"records without a closer", nine_fields + "\n" + nine_fields, 3},
        {"a closer of its own", nine_fields + "\ndova_instance_item(dv_do_null,-1,0,0,0,0,0,0,0);", 2},
        {"cut in the middle of a line", nine_fields + "\ndova_instance_item(dv_do_save,1,0,sa", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto list = ParseButtonDefinitions(r.text);
        EXPECT_EQ(list.size(), r.records);
        ASSERT_FALSE(list.empty());
        EXPECT_TRUE(list.back().closes_list());
    }
}

// A nonzero third field opens a submenu, and a closing record ends the innermost open level. Here
// the first closer ends File and the second the top level, so the parser has nothing to add and
// the size stays 4.
TEST(MenuDefinitions, SubmenuOpenAndClose) {
    const auto menu = ParseMenuDefinitions(
        "dova_menu_itms(dv_do_null,0,1,\"File\",0);\n"
        "dova_menu_itms(dv_do_open,7,0,\"Open\",1);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n");
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_TRUE(menu[0].submenu);
    EXPECT_EQ(menu[0].name, "File");
    EXPECT_EQ(menu[0].command_id, 0);
    EXPECT_FALSE(menu[1].submenu);
    EXPECT_EQ(menu[1].command_id, 20002);
    EXPECT_EQ(menu[1].number, 7);
    EXPECT_EQ(menu[1].release_flag, 1);
    EXPECT_TRUE(menu[1].visible);
    EXPECT_TRUE(menu[2].closes_level());
    EXPECT_TRUE(menu[3].closes_level());
}

// A line needs at least four fields to be kept. An entry is hidden when its seventh field contains
// "false" in lower case; the same word in the sixth or eighth field has no effect. With four
// fields the label is the last one and keeps the trailing ");", because text fields are not
// trimmed at the bracket as integers are.
TEST(MenuDefinitions, LineForms) {
    struct row { const char* name; std::string line; bool kept; bool visible; std::int32_t release; std::string label; };
    const row rows[] = {
        {"long form with false", "dova_menu_itms(dv_do_open,0,0,Open,1,0,false);", true, false, 1, "Open"},
        {"false inside the field", "dova_menu_itms(dv_do_open,0,0,Open,0,0,isfalse!);", true, false, 0, "Open"},
        {"other seventh field", "dova_menu_itms(dv_do_open,0,0,Open,0,0,true);", true, true, 0, "Open"},
        {"capital FALSE", "dova_menu_itms(dv_do_open,0,0,Open,0,0,FALSE);", true, true, 0, "Open"},
        {"eighth field", "dova_menu_itms(dv_do_open,0,0,Open,0,0,0,false);", true, true, 0, "Open"},
        {"sixth field unread", "dova_menu_itms(dv_do_open,0,0,Open,0,false);", true, true, 0, "Open"},
        {"four fields: no release flag", "dova_menu_itms(dv_do_open,0,0,Open);", true, true, 0, "Open);"},
        {"three fields", "dova_menu_itms(dv_do_open,0,0);", false, true, 0, ""},
        {"comment", "//dova_menu_itms(dv_do_open,0,0,Open,0);", false, true, 0, ""},
        {"no keyword", "menu_itms(dv_do_open,0,0,Open,0);", false, true, 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The line under test is placed below an open submenu, so a kept record is menu[1] and a
        // dropped one leaves an added closer there.
        const auto menu = ParseMenuDefinitions("dova_menu_itms(dv_do_null,0,1,\"Top\",0);\n" + r.line + "\n");
        // A kept line gives Top, the entry and closers for Top and the top level, 4 in all; a
        // dropped line gives 3.
        ASSERT_EQ(menu.size(), r.kept ? 4u : 3u);  // two closers added
        if (!r.kept) continue;
        EXPECT_EQ(menu[1].command_id, 20002);
        EXPECT_EQ(menu[1].visible, r.visible);
        EXPECT_EQ(menu[1].release_flag, r.release);
        EXPECT_EQ(menu[1].name, r.label);
    }
}

TEST(MenuDefinitions, CutFilesStillEnd) {
    const std::string open_file = "dova_menu_itms(dv_do_null,0,1,\"File\",0);\n";
    const std::string open_recent = "dova_menu_itms(dv_do_null,0,1,\"Recent\",0);\n";
    const std::string item = "dova_menu_itms(dv_do_open,0,0,\"Open\",0);\n";
    const std::string closer = "dova_menu_itms(dv_do_null,0,0,0,0);\n";
    struct row { const char* name; std::string text; std::size_t records; };
    // Sums show the records read plus the closers added, one for each submenu still open and one
    // for the top level. With File and Recent both open that is 4 + 3. Once a text has closed its
    // top level nothing more is added, even if a later record opens another submenu.
    const row rows[] = {
        {"empty", "", 1},
        {"two levels open", open_file + item + open_recent + item, 4 + 3},
        {"one level open", open_file + open_recent + item + closer, 4 + 2},
        {"only the top level open", open_file + item + closer, 3 + 1},
        {"closed", open_file + item + closer + closer, 4},
        {"records after the end stay", open_file + closer + closer + open_file, 4},
        {"cut inside a line", open_file + item + "dova_menu_itms(dv_do_sa", 2 + 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto menu = ParseMenuDefinitions(r.text);
        EXPECT_EQ(menu.size(), r.records);
        // Walk as the menu builders do; the walk must end inside the list.
        std::size_t open_levels = 0;
        bool ended = false;
        for (const auto& m : menu) {
            // A closer met with no submenu open ends the whole menu; any other closer goes up one
            // level. For "one level open" the count goes 1, 2, then 1 at the closer in the text, 0
            // at the first added closer, and the second added closer ends the walk.
            if (m.closes_level()) {
                if (open_levels == 0) {
                    ended = true;
                    break;
                }
                --open_levels;
            } else if (m.submenu) {
                ++open_levels;
            }
        }
        EXPECT_TRUE(ended);
    }
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own folder
// and sees just the files it wrote.
class DefinitionFolder : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // test that called it.
    void write(const char* name, const std::string& text) {
        ASSERT_TRUE(save_file_atomically(folder.path() / name, text));
    }
};

// Covers how a command shared by several buttons is resolved. A menu entry looks in the top
// toolbar before the left one and takes the last match within a side, while a remembered button
// such as view_tips_button goes to the left record even though the top toolbar has one too.
TEST_F(DefinitionFolder, LinksAndRememberedButtons) {
    write(top_buttons_file_name,
          "dova_instance_item(dv_view_tips,1,0,tips.bmp,tips_on.bmp,0,Tips,0,2);\n"
          "dova_instance_item(dv_do_open,2,0,open.bmp,0,0,Open,0,0);\n"
          "dova_instance_item(dv_do_view_typeTB,3,0,tb.bmp,tb_on.bmp,0,Side,0,2);\n");
    write(left_buttons_file_name,
          "dova_instance_item(dv_do_open,1,0,open2.bmp,0,0,Open,0,0);\n"
          "dova_instance_item(dv_view_tips,2,0,tips2.bmp,tips_on.bmp,0,Tips,0,2);\n"
          "dova_instance_item(dv_do_select,3,0,sel.bmp,sel_on.bmp,0,Select,0,1);\n"
          "dova_instance_item(dv_do_select,4,0,sel2.bmp,sel_on.bmp,0,Select,0,1);\n");
    write(menu_file_name,
          "dova_menu_itms(dv_do_null,0,1,View,0);\n"
          "dova_menu_itms(dv_do_open,0,0,Open,0);\n"
          "dova_menu_itms(dv_do_select,0,0,Select,0);\n"
          "dova_menu_itms(dv_do_save,0,0,Save,0);\n"
          "dova_menu_itms(no_such_command,0,0,Lost,0);\n"
          "dova_menu_itms(dv_do_null,0,0,0,0);\n"
          "dova_menu_itms(dv_do_null,0,0,0,0);\n");
    const definition_records records = LoadToolbarAndMenuDefinitions(folder.path());

    ASSERT_TRUE(records.view_tips_button);
    // Tips is record 0 of the top file and record 1 of the left file, and the link must name the
    // left one. The index counts from zero within its own side.
    EXPECT_EQ(*records.view_tips_button, (button_link{toolbar_side::left, 1}));
    EXPECT_EQ(records.button(*records.view_tips_button).image_name, "tips2.bmp");
    ASSERT_TRUE(records.part_side_button);
    EXPECT_EQ(*records.part_side_button, (button_link{toolbar_side::top, 2}));
    // Neither toolbar file holds a button for this link, so it stays empty.
    EXPECT_FALSE(records.add_polarity_button);

    ASSERT_EQ(records.menu.size(), 7u);
    EXPECT_FALSE(records.menu[0].linked_button);  // command 0
    EXPECT_EQ(records.menu[1].linked_button, (button_link{toolbar_side::top, 1}));    // top wins
    EXPECT_EQ(records.menu[2].linked_button, (button_link{toolbar_side::left, 3}));   // last one wins
    // Save is a known command, but neither toolbar has a button for it.
    EXPECT_FALSE(records.menu[3].linked_button);
    EXPECT_FALSE(records.menu[4].linked_button);  // unknown name: never linked
}

// An empty file and a missing file are both reported on standard output, and loading still returns
// usable lists.
TEST_F(DefinitionFolder, MissingAndEmptyFiles) {
    write(top_buttons_file_name, "");
    // Capturing has to start before the load and end right after it, so that the trace holds the
    // loader's output and nothing else.
    testing::internal::CaptureStdout();
    const definition_records records = LoadToolbarAndMenuDefinitions(folder.path());
    const std::string trace = testing::internal::GetCapturedStdout();
    const std::string left_path = (folder.path() / left_buttons_file_name).string();
    // The empty top file gives just the ERROR line, while each missing file is first named with
    // its path. The exact text also fixes the order of loading: top, left, menu.
    EXPECT_EQ(trace, "ERROR ERROR dova_btn_tps.bn\n"
                     "open file " + left_path + " error!\r\nERROR ERROR dova_btn_lps.bn\n"
                     "open file " + (folder.path() / menu_file_name).string() +
                     " error!\r\nERROR ERROR dova_menu.bn\n");
    // Each list still has its closer, so code that walks to the end of a list needs no special
    // case for a file that failed.
    ASSERT_EQ(records.top.size(), 1u);
    EXPECT_TRUE(records.top[0].closes_list());
    ASSERT_EQ(records.left.size(), 1u);
    ASSERT_EQ(records.menu.size(), 1u);
    EXPECT_TRUE(records.menu[0].closes_level());
}

}  // namespace
