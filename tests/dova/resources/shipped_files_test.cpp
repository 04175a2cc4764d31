/*
 * Checks the menu, toolbar button and language files that go with the program against the compiled
 * command table. LoadToolbarAndMenuDefinitions parses the definition files for each test, walk
 * turns the flat menu list into records that know their submenu, and the tests compare those
 * records and the button lists with the command sets below. The label helpers build the same keys
 * as the main window, so a lookup here hits or misses as it would there. Lookups run on copies in
 * a temporary folder, because a language table may write to the file it was loaded from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_table.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "services/shortcut_table.h"
#include "shell/commands/command_table.h"
#include "test_support.h"
#include "text/text.h"

namespace fs = std::filesystem;
using dova::platform::read_file;

namespace {

// The interaction tools: exclusive buttons of the left toolbar.
const std::set<std::int32_t> tool_commands = {
    1,     20030, 30014, 50002, 50003, 50004, 50005, 60001, 60002, 60003, 60004, 60005,
    60010, 60011, 60012, 60013, 60014, 60015, 60016, 60017, 60018, 60019, 60020, 60021,
    60023, 60024, 60029, 60030, 60050, 62113, 63116, 81001, 81002, 62112};
// Settings and view toggles: their command runs on release too.
const std::set<std::int32_t> toggle_commands = {60061, 60062, 60063, 60064, 60066, 62002, 22007, 60082, 65108};
// The edit centre's buttons, reached only through it and through shortcut keys.
const std::set<std::int32_t> hidden_commands = {80001, 80002, 80003, 80006, 80007, 80008,
                                                80009, 80010, 80011, 80012, 81008};
// Commands no menu offers: the null command, the queued-project opener, the end.
const std::set<std::int32_t> unlisted_commands = {0, 62100, no_command_id};
// The main window's own status and layer panel buttons.
const std::int32_t builtin_button_commands[] = {60068, 60067, 60072, 60073, 60074, 30004,
                                                60071, 60069, 60070, 60083, 60084};

fs::path program() { return dova::platform::program_folder(); }
fs::path built_language_file(const char* name) { return fs::path(DOVA_BUILT_LANGUAGE_DIR) / name; }

// A file that can't be read fails the test here but still yields an empty text, so the caller goes
// on with its other checks.
std::string file_text(const char* name) {
    auto text = read_file(program() / name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// Counts lines, not occurrences: a line with the keyword twice adds one. A comment is skipped only
// when its slashes stand in the first column. For the keyword "a(" the text "a(", "//a(", "a(" on
// three lines gives 2.
std::size_t keyword_lines(const std::string& text, std::string_view keyword) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break still counts; start then moves past the end of the text
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (!line.starts_with("//") && line.find(keyword) != std::string_view::npos) ++count;
        start = end + 1;
    }
    return count;
}

// One record of the menu tree with the submenu it stands in.
struct placed_record {
    // Position in records.menu, not in menu_tree::records; the two differ as soon as a closer has
    // been passed.
    std::size_t index;
    std::size_t parent;  // index of its submenu record; npos at the top level
};

// The records of the tree in file order, walked as the menu builders do; end
// is the index of the record that closes the top level.
struct menu_tree {
    std::vector<placed_record> records;
    // Stays 0 when no record closes the top level; walk has then already failed the test.
    std::size_t end = 0;
};

// Keeps the indices of the submenus still open on a stack, so the top of the stack is the parent
// of the next record. A submenu, an item and two closers give the records {0, npos} and {1, 0} and
// the end 3.
menu_tree walk(const std::vector<dova_menu_item>& menu) {
    menu_tree tree;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].closes_level()) {
            // With no submenu open, the closer belongs to the top level. The walk stops there, so
            // records behind it never reach the tree; EveryCommandHasOnePlainMenuRecord checks
            // that there are none.
            if (open.empty()) {
                tree.end = i;
                return tree;
            }
            open.pop_back();
            continue;
        }
        // The parent is read before the record itself is pushed; the other way round a submenu
        // would become its own parent.
        tree.records.push_back({i, open.empty() ? std::string::npos : open.back()});
        if (menu[i].submenu) open.push_back(i);
    }
    ADD_FAILURE() << "the menu tree does not end";
    return tree;
}

// The commands of the records inside a submenu in order, -1 for a submenu.
std::vector<std::int32_t> items_of(const std::vector<dova_menu_item>& menu, const menu_tree& tree, std::size_t parent) {
    std::vector<std::int32_t> ids;
    // Takes direct children only: an item of a nested submenu has that submenu as its parent and
    // is left out, while the nested submenu itself shows up as -1.
    for (const auto& r : tree.records)
        if (r.parent == parent) ids.push_back(menu[r.index].submenu ? -1 : menu[r.index].command_id);
    return ids;
}

class ShippedFiles : public testing::Test {
protected:
    const definition_records records = LoadToolbarAndMenuDefinitions(program());
    // Must stay declared after records: members are initialised in the order of their declaration,
    // and walk reads records.menu.
    const menu_tree tree = walk(records.menu);

    // Every plain record of the tree by command.
    std::map<std::int32_t, std::vector<std::size_t>> plain_records() const {
        // Keeps a list of indices per command so that a command placed twice shows as a count of 2
        // instead of overwriting the first. The indices are in file order, and a command without a
        // plain record has no entry, so at() throws for it.
        std::map<std::int32_t, std::vector<std::size_t>> by_command;
        for (const auto& r : tree.records)
            if (!records.menu[r.index].submenu) by_command[records.menu[r.index].command_id].push_back(r.index);
        return by_command;
    }
};

TEST_F(ShippedFiles, DefinitionFilesAreAscii) {
    for (const char* name : {menu_file_name, top_buttons_file_name, left_buttons_file_name}) {
        SCOPED_TRACE(name);
        const std::string text = file_text(name);
        // Needed beside the next check, because all_of is true for an empty text.
        EXPECT_FALSE(text.empty());
        // Holds whether char is signed or not: a byte from 0x80 up is negative in one case and
        // above 0x7F in the other. Zero bytes and 0x7F are refused too.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; }));
    }
}

TEST_F(ShippedFiles, EveryCommandHasOnePlainMenuRecord) {
    const std::string text = file_text(menu_file_name);
    // The file closes every level itself: no closer had to be added, and no
    // record stands after the end.
    EXPECT_EQ(records.menu.size(), keyword_lines(text, "dova_menu_itms("));
    // The end is the index of the closing record, so one more than it equals the list size only
    // when that closer is the last record.
    EXPECT_EQ(tree.end + 1, records.menu.size());

    const auto by_command = plain_records();
    for (const command_entry& entry : command_table) {
        SCOPED_TRACE(std::string(entry.name));
        const auto found = by_command.find(entry.id);
        const std::size_t count = found == by_command.end() ? 0 : found->second.size();
        // The unlisted commands must have no record at all, any other command exactly one. Hidden
        // commands still need theirs; it is merely invisible.
        EXPECT_EQ(count, unlisted_commands.count(entry.id) ? 0u : 1u);
        if (count == 0) continue;
        const dova_menu_item& item = records.menu[found->second.front()];
        EXPECT_EQ(item.visible, !hidden_commands.count(entry.id));
        EXPECT_FALSE(item.name.empty());
    }
    // The loop above covers commands missing from the menu; this covers the other direction. With
    // each listed command found, an equal count leaves no room for a menu command that the table
    // doesn't know.
    EXPECT_EQ(by_command.size(), command_table.size() - unlisted_commands.size());
    for (const auto& r : tree.records) {
        const dova_menu_item& item = records.menu[r.index];
        SCOPED_TRACE(item.name);
        if (r.parent == std::string::npos) {
            EXPECT_TRUE(item.submenu);
        }
        if (item.submenu) {
            // A submenu runs no command. plain_records leaves submenus out, as they would
            // otherwise pile up under command 0, which must have no plain record.
            EXPECT_EQ(item.command_id, 0);
        }
    }
}

// The main window relabels and finds these items by their place in their menu.
TEST_F(ShippedFiles, RecentProjectsAndSlotsHaveTheirOwnSubmenus) {
    const auto by_command = plain_records();
    // Finds the submenu of a command's first plain record. The result is npos for a record at the
    // top level, which the assertion below refuses before items_of could use it.
    const auto parent_of = [&](std::int32_t id) {
        for (const auto& r : tree.records)
            if (r.index == by_command.at(id).front()) return r.parent;
        return std::string::npos;
    };
    struct row { const char* name; std::int32_t first; std::int32_t count; };
    for (const row& r : {row{"recent projects", 20022, 8}, row{"project slots", 60075, 5}}) {
        SCOPED_TRACE(r.name);
        const std::size_t parent = parent_of(r.first);
        ASSERT_NE(parent, std::string::npos);
        std::vector<std::int32_t> expected;
        for (std::int32_t i = 0; i < r.count; ++i) expected.push_back(r.first + i);
        // The submenu must hold exactly this run of commands in rising order: 20022 to 20029 for
        // the projects and 60075 to 60079 for the slots. An extra item, a swapped pair or a nested
        // submenu (-1) breaks the equality.
        EXPECT_EQ(items_of(records.menu, tree, parent), expected);
    }
}

TEST_F(ShippedFiles, ButtonRules) {
    const auto by_command = plain_records();
    // Shared by both toolbars, so a command with a button on each side is caught as well as one
    // placed twice on the same side.
    std::map<std::int32_t, button_link> buttons;
    for (const toolbar_side side : {toolbar_side::top, toolbar_side::left}) {
        const auto& list = records.list(side);
        const std::string text = file_text(side == toolbar_side::top ? top_buttons_file_name : left_buttons_file_name);
        EXPECT_EQ(list.size(), keyword_lines(text, "dova_instance_item("));  // its own closer
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().number, -1);
        // Stops before the last entry, the closer checked above; the list is known not to be empty
        // here, so a closer exists.
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            const dova_instance_item& b = list[i];
            SCOPED_TRACE(b.command_id);
            EXPECT_FALSE(b.closes_list());
            EXPECT_TRUE(buttons.emplace(b.command_id, button_link{side, i}).second) << "a second button";
            EXPECT_TRUE(by_command.count(b.command_id)) << "a button without a menu record never runs";
            EXPECT_FALSE(b.label.empty());
            EXPECT_TRUE(b.third_image_name.empty());
            // The set a command is in decides its button: tools are two-state in group 1 and stand
            // on the left, toggles are two-state in group 2 on either side, and the rest are plain
            // buttons in group 0.
            if (tool_commands.count(b.command_id)) {
                EXPECT_EQ(b.group, 1);
                EXPECT_TRUE(b.two_state());
                EXPECT_EQ(side, toolbar_side::left);
            } else if (toggle_commands.count(b.command_id)) {
                EXPECT_EQ(b.group, 2);
                EXPECT_TRUE(b.two_state());
            } else {
                EXPECT_EQ(b.group, 0);
                EXPECT_FALSE(b.two_state());
            }
        }
    }
    // The loop above only judges buttons that exist; these two lines make sure that no tool or
    // toggle lacks one.
    for (const std::int32_t id : tool_commands) EXPECT_TRUE(buttons.count(id)) << id;
    for (const std::int32_t id : toggle_commands) EXPECT_TRUE(buttons.count(id)) << id;
    // Every menu record of a button runs through that button's toggle rules.
    for (const auto& [id, link] : buttons)
        EXPECT_EQ(records.menu[by_command.at(id).front()].linked_button, link) << id;

    // The links are optional, so each is asserted before it is dereferenced. The command behind it
    // is then compared, because a link to the wrong button would also be set.
    ASSERT_TRUE(records.view_tips_button);
    EXPECT_EQ(records.view_tips_button->side, toolbar_side::top);
    EXPECT_EQ(records.button(*records.view_tips_button).command_id, view_tips_command);
    ASSERT_TRUE(records.add_polarity_button);
    EXPECT_EQ(records.button(*records.add_polarity_button).command_id, add_polarity_command);
    ASSERT_TRUE(records.part_side_button);
    EXPECT_EQ(records.button(*records.part_side_button).command_id, part_side_command);
}

// The main window's label lookups, as it makes them.
std::u16string menu_item_label(language_table& languages, std::int32_t id, std::string_view name) {
    // The key is the command number in decimal, or for command 0 the first 127 bytes of the name,
    // with spaces turned into underscores: "Save As" becomes "Save_As". The name itself goes along
    // uncut as the default text.
    std::string key = id != 0 ? std::to_string(id) : std::string(name.substr(0, 127));
    std::replace(key.begin(), key.end(), ' ', '_');
    return languages.GetString(u"main_menu", GbkToWide(key), GbkToWide(name));
}

std::u16string button_label(language_table& languages, std::int32_t id, const std::u16string& label) {
    std::u16string key;
    if (id != 0) {
        key = GbkToWide(std::to_string(id));
    } else {
        // Keeps only the low byte of each character. ASCII labels come through unchanged apart
        // from their spaces, but u'电' (U+7535) would become '5' (0x35), so the key of such a label
        // is not readable text.
        for (const char16_t c : label.substr(0, 127)) key.push_back(c == u' ' ? u'_' : static_cast<char16_t>(c & 0xFF));
    }
    return languages.GetString(u"main_button", key, label);
}

// Submenus are looked up by their name, as it stands.
std::u16string submenu_label(language_table& languages, std::string_view name) {
    return languages.GetString(u"main_menu", GbkToWide(name), GbkToWide(name));
}

// The submenu flag must decide, not the command number: menu_item_label would turn the spaces of a
// submenu's name into underscores and so ask for a different key.
std::u16string record_label(language_table& languages, const dova_menu_item& item) {
    return item.submenu ? submenu_label(languages, item.name) : menu_item_label(languages, item.command_id, item.name);
}

// The order matters: it gives the columns of the menu tree written by the last test, and the first
// file here with keys is the one the others are compared with.
const char* const language_files[] = {"english.ini", "chinese.ini", "taiwan.ini"};

TEST_F(ShippedFiles, LanguageFilesHoldTheSameKeys) {
    std::set<std::pair<std::u16string, std::u16string>> first;
    for (const char* name : language_files) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(program() / "Language" / name));  // what ships
        const std::string bytes = read_file(built_language_file(name)).value_or("");
        // FF FE is the byte order mark of little-endian UTF-16; without it the file is not worth
        // parsing further.
        ASSERT_TRUE(bytes.starts_with("\xff\xfe"));
        CIni_utf8 ini;
        ASSERT_TRUE(ini.Load(built_language_file(name)));
        std::set<std::pair<std::u16string, std::u16string>> keys;
        for (const auto& [section, values] : ini.Sections())
            for (const auto& [key, value] : values) {
                keys.emplace(section, key);
                EXPECT_FALSE(value.empty());
                // U+FFFD is the replacement character, the usual trace of a character lost in a
                // conversion.
                EXPECT_EQ(value.find(u'\uFFFD'), std::u16string::npos);
            }
        // The first file sets the reference and then trivially equals it; the real comparisons
        // start with the second one.
        if (first.empty()) first = keys;
        EXPECT_EQ(keys, first);
    }
    // Three files that had lost the same keys would still agree with each other, so the number of
    // keys has a floor as well.
    EXPECT_GT(first.size(), 300u);
}

// Every lookup the menus, the buttons, the shortcut page and the layer types
// make finds its text: a text missing from a file would be added to it.
TEST_F(ShippedFiles, NoLookupFallsBackToItsDefault) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    for (const char* name : language_files) {
        SCOPED_TRACE(name);
        const fs::path copy = folder.path() / name;
        fs::copy_file(built_language_file(name), copy);
        // The bytes before any lookup; the comparison at the end of the loop shows whether one of
        // the lookups changed the file.
        const auto before = read_file(copy);
        language_table languages;
        languages.Load(copy);

        shortcut_tables shortcuts;
        // The callback builds the labels as the main window does, so the list asks for the same
        // keys as the menu.
        shortcuts.BuildMenuCommandList(records.menu, languages, [&](std::int32_t id, std::string_view item) {
            return menu_item_label(languages, id, item);
        });
        EXPECT_EQ(shortcuts.MenuCommandList().size(), command_table.size() - unlisted_commands.size());
        shortcuts.TranslateSystemShortcuts(languages);
        for (const toolbar_side side : {toolbar_side::top, toolbar_side::left})
            for (const auto& b : records.list(side)) {
                // The closer is not a button, and looking up its label would ask for a text that
                // no toolbar shows.
                if (b.closes_list()) break;
                const std::u16string label = button_label(languages, b.command_id, b.label);
                if (name == std::string_view("english.ini")) {
                    EXPECT_EQ(label, b.label);
                }
            }
        // The returned label doesn't matter: a number missing from the file would put the default
        // text into the copy, and the comparison below would see it.
        for (const std::int32_t id : builtin_button_commands) button_label(languages, id, u"built-in");

        const fs::path layer_types = folder.path() / "lay_type.ini";
        // The layer types load from an empty file, so nothing stored there takes part in their
        // lookups.
        ASSERT_TRUE(dova::platform::save_file_atomically(layer_types, ""));
        CIni layer_ini;
        ASSERT_TRUE(layer_ini.Load(layer_types));
        layer_type_table table;
        LoadLayerTypeTable(table, layer_ini, languages);

        // The English file holds each menu record's own name.
        if (name == std::string_view("english.ini"))
            for (const auto& r : tree.records) {
                const dova_menu_item& item = records.menu[r.index];
                EXPECT_EQ(record_label(languages, item), GbkToWide(item.name));
            }
        EXPECT_TRUE(read_file(copy) == before) << "texts were added to " << name;
    }
}

// For review: the menu tree with its English and Chinese labels.
TEST_F(ShippedFiles, MenuTreeForReview) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::vector<language_table> languages(3);
    for (std::size_t i = 0; i < 3; ++i) {
        const fs::path copy = folder.path() / language_files[i];
        fs::copy_file(built_language_file(language_files[i]), copy);
        languages[i].Load(copy);
    }
    // The top level is seeded with -1 so that its records get depth 0. A parent always comes
    // before its children in the tree, so its depth is known when a child asks for it.
    std::map<std::size_t, int> depth{{std::string::npos, -1}};
    std::u16string out;
    for (const auto& r : tree.records) {
        const dova_menu_item& item = records.menu[r.index];
        depth[r.index] = depth[r.parent] + 1;
        out += std::u16string(static_cast<std::size_t>(depth[r.index]) * 4, u' ');
        for (std::size_t i = 0; i < 3; ++i)
            out += (i ? u" | " : u"") + record_label(languages[i], item);
        if (!item.submenu) out += u"  [" + GbkToWide(std::to_string(item.command_id)) + u"]";
        if (!item.visible) out += u" (hidden)";
        if (item.release_flag) out += u" (releases the tool buttons)";
        if (item.linked_button) {
            const auto& b = records.button(*item.linked_button);
            out += item.linked_button->side == toolbar_side::top ? u" (top button" : u" (left button";
            out += u", group " + GbkToWide(std::to_string(b.group)) + u")";
        }
        out += u"\n";
    }
    fs::create_directories(DOVA_SCREENSHOTS_DIR);
    std::ofstream file(fs::path(DOVA_SCREENSHOTS_DIR) / "menu_tree.txt", std::ios::binary);
    file << dova::platform::gbk_to_utf8(WideToGbk(out));
    // The labels are not judged here; the test fails only when the files can't be prepared or the
    // tree can't be written.
    EXPECT_TRUE(file.good());
}

}  // namespace
