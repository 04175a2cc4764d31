/*
 * Checks the user's shortcut table: its binary file, the rules for binding keys, the lookup
 * against system keys, and the list of menu commands. Most tests fill a shortcut_tables object
 * through load() or BindShortcut, then look at UserShortcutTable or at the bytes that
 * SaveUserShortcutFile wrote. MenuCommands adds a small menu and a language file, from which
 * command paths are built. A binding is a key with Alt, Ctrl and Shift flags and a command id; in
 * the file Alt has no field of its own but shows as a negative key code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fs/fs.h"
#include "memory_stream.h"
#include "services/definition_files.h"
#include "services/language_table.h"
#include "services/shortcut_table.h"
#include "services/utf16_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;

namespace {

// Key codes of letters and digits equal their ASCII codes, capitals for letters, which is why
// other tests pass 'Z' or 'S' directly.
constexpr std::int32_t key_a = 65;
constexpr std::int32_t key_f = 70;
constexpr std::int32_t key_0 = 48;
constexpr std::int32_t key_5 = 53;

// One file record: four 32-bit values, 16 bytes. There is no parameter for Alt; pass the key
// negated, so -65 is Alt+A.
std::string record(std::int32_t ctrl, std::int32_t shift, std::int32_t key, std::int32_t command) {
    return le_bytes(ctrl) + le_bytes(shift) + le_bytes(key) + le_bytes(command);
}

class ShortcutTable : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // The "userfiles" folder does not exist until load() or a save makes it.
    fs::path file = folder.path() / "userfiles" / "usershortkey.so";
    shortcut_tables tables;

    // Replaces the table's content with the given records; load("") therefore leaves it empty. A
    // failed ASSERT in here ends only this helper, not the calling test.
    void load(const std::string& bytes) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(save_file_atomically(file, bytes));
        tables.LoadUserShortcutFile(file);
    }
};

TEST_F(ShortcutTable, FileRecordsRoundTrip) {
    load(record(1, 0, -key_a, 20002) + record(0, 1, key_f, 30001) + std::string(8, '\x7f'));
    const auto& user = tables.UserShortcutTable();
    ASSERT_EQ(user.size(), 2u);  // 40 bytes: the last 8 are no record
    EXPECT_EQ(user[0].ctrl, 1);
    EXPECT_EQ(user[0].shift, 0);
    // The file holds -65. In memory the sign is split off, giving key_code 65 and alt 1.
    EXPECT_EQ(user[0].key_code, key_a);
    EXPECT_EQ(user[0].alt, 1);
    EXPECT_EQ(user[0].command_id, 20002);
    EXPECT_EQ(user[1].alt, 0);
    EXPECT_EQ(user[1].shift, 1);
    // Alt comes first, as a bool. The next line drops only Alt and gets 0, the answer for no
    // binding.
    EXPECT_EQ(tables.MatchShortcut(true, 1, 0, key_a), 20002);
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, key_a), 0);
    EXPECT_EQ(tables.MatchShortcut(false, 0, 1, key_f), 30001);

    ASSERT_TRUE(tables.SaveUserShortcutFile(file));
    // Alt is folded back into the sign, and the 8 stray bytes at the end are not written again.
    EXPECT_EQ(read_file(file), record(1, 0, -key_a, 20002) + record(0, 1, key_f, 30001));

    // A lowest key code survives the round trip without overflow.
    load(record(0, 0, INT32_MIN, 7));
    // -2147483648 has no positive counterpart in 32 bits, so plain negation on load or save would
    // overflow.
    ASSERT_TRUE(tables.SaveUserShortcutFile(file));
    EXPECT_EQ(read_file(file), record(0, 0, INT32_MIN, 7));

    // No file yet: the common bindings; an emptied file is kept empty.
    tables.LoadUserShortcutFile(folder.path() / "missing.so");
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, 'Z'), 30001);
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, 'Y'), 30002);
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, 'S'), 20003);
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, 'O'), 20002);
    EXPECT_EQ(tables.UserShortcutTable().size(), 4u);
    load("");
    EXPECT_TRUE(tables.UserShortcutTable().empty());
}

TEST_F(ShortcutTable, SaveMakesTheFolder) {
    // load() is not called here, so the save itself has to create "userfiles".
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, 20002));
    ASSERT_TRUE(tables.SaveUserShortcutFile(file));
    EXPECT_EQ(read_file(file), record(1, 0, key_a, 20002));
}

// A write that breaks off (here at the file size limit, as on a full disk)
// reports failure and leaves the previous file whole.
TEST_F(ShortcutTable, FailedSaveKeepsTheOldFile) {
    load(record(1, 0, key_a, 20002));
    // Keys 1000 to 1199 are all different, so each call adds an entry. With the loaded one that
    // makes 201 records of 16 bytes, 3216 in all and well past the limit of 1024.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(tables.BindShortcut(0, 0, 0, 1000 + i, 20003));
    bool saved = true;
    dova::test::with_file_size_limit(1024, [&] { saved = tables.SaveUserShortcutFile(file); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_file(file), record(1, 0, key_a, 20002));
    // A single entry in the folder means that the broken write left no partial file beside the old
    // one.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ShortcutTable, LookupReportsSystemKeysAndBindings) {
    load(record(0, 0, -key_a, 60054));
    // The result is 1 for a system key, 2 for a user binding and 0 for neither.
    // reserved_digit_command marks digits held with Ctrl or Shift.
    struct row { const char* name; std::int32_t alt, ctrl, shift, key; int result; std::int32_t command; std::u16string text; };
    const row rows[] = {
        {"Ctrl+5", 0, 1, 0, key_5, 1, reserved_digit_command, u"Sys: Ctrl/Shift+N"},
        {"Shift+0", 0, 0, 1, key_0, 1, reserved_digit_command, u"Sys: Ctrl/Shift+N"},
        {"Alt+Ctrl+5", 1, 1, 0, key_5, 1, reserved_digit_command, u"Sys: Ctrl/Shift+N"},
        {"F, untranslated", 0, 0, 0, key_f, 1, 0, u"Sys: "},
        {"Alt+F is still the system key", 1, 0, 0, key_f, 1, 0, u"Sys: "},
        {"Alt+A bound", 1, 0, 0, key_a, 2, 60054, u"Cmd: "},
        {"A without Alt", 0, 0, 0, key_a, 0, -5, u"unchanged"},
        {"5 alone", 0, 0, 0, key_5, 0, -5, u"unchanged"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Start values that no lookup here produces, so the rows with result 0 prove that both
        // outputs were left alone.
        std::int32_t command = -5;
        std::u16string text = u"unchanged";
        EXPECT_EQ(tables.LookupShortcut(r.alt, r.ctrl, r.shift, r.key, command, text), r.result);
        EXPECT_EQ(command, r.command);
        EXPECT_EQ(text, r.text);
    }
}

TEST_F(ShortcutTable, BindRules) {
    struct row { const char* name; std::int32_t alt, ctrl, shift, key; bool accepted; };
    // A digit is refused as soon as Ctrl or Shift is held, with or without Alt, but is free on its
    // own. For F, Alt makes the difference here, while LookupShortcut above reports Alt+F as the
    // system key.
    const row rows[] = {
        {"F is a system key", 0, 0, 0, key_f, false},
        {"Alt+F", 1, 0, 0, key_f, true},
        {"Ctrl+5", 0, 1, 0, key_5, false},
        {"Alt+Ctrl+5", 1, 1, 0, key_5, false},
        {"Alt+Shift+0", 1, 0, 1, key_0, false},
        {"5 alone", 0, 0, 0, key_5, true},
        {"Ctrl+A", 0, 1, 0, key_a, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one table that grows with each accepted binding, so the size is taken
        // afresh in every pass.
        const std::size_t before = tables.UserShortcutTable().size();
        EXPECT_EQ(tables.BindShortcut(r.alt, r.ctrl, r.shift, r.key, 20002), r.accepted);
        EXPECT_EQ(tables.UserShortcutTable().size(), before + (r.accepted ? 1 : 0));
    }
}

TEST_F(ShortcutTable, BindingAHeldCombinationMovesIt) {
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, 20002));
    ASSERT_TRUE(tables.BindShortcut(0, 0, 1, key_a, 20002));  // a command may hold several
    // Ctrl+A is already held by 20002. Its entry is rewritten in place: slot 0 now carries 20003
    // and the size stays 2.
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, 20003));
    // A reference to the live table: the checks below see later binds and removals through it
    // without fetching it again.
    const auto& user = tables.UserShortcutTable();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].command_id, 20003);
    EXPECT_EQ(user[1].command_id, 20002);
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, key_a), 20003);
    // With Alt it is another combination.
    ASSERT_TRUE(tables.BindShortcut(1, 1, 0, key_a, 20004));
    EXPECT_EQ(user.size(), 3u);

    // Removal goes by command id, not by key. The later entry moves up, so 20004 is at index 1
    // afterwards, and a second removal finds nothing and returns false.
    EXPECT_TRUE(tables.RemoveShortcut(20002));
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[1].command_id, 20004);
    EXPECT_FALSE(tables.RemoveShortcut(20002));
}

// What the user page of the shortcut dialog does when it opens.
class MenuCommands : public ShortcutTable {
protected:
    fs::path language_file = folder.path() / "Language" / "english.ini";
    language_table languages;
    std::vector<std::pair<std::int32_t, std::string>> asked;

    void SetUp() override {
        fs::create_directories(language_file.parent_path());
        // Only "File" has a translation. The other submenu names are missing on purpose, so that
        // building the list has to add them.
        ASSERT_TRUE(save_file_atomically(language_file, dova::services::encode_utf16le_with_bom(
                                                            u"[main_menu]\r\nFile=Datei\r\n")));
        languages.Load(language_file);
        // A dv_do_null record with 1 and a name opens a submenu; one with zeros closes it. The
        // depth runs 1 (File), 2 (Recent), 1, 0, 1 (Again), 0, and the next closing record, with
        // nothing left open, ends the menu. That is why "Save" is not listed, and neither is the
        // item that stands outside a submenu.
        const auto menu = ParseMenuDefinitions(
            "dova_menu_itms(dv_do_open,0,0,\"Top level item\",0);\n"
            "dova_menu_itms(dv_do_null,0,1,\"File\",0);\n"
            "dova_menu_itms(dv_do_open,0,0,\"Open\",0);\n"
            "dova_menu_itms(dv_do_null,0,1,\"Recent\",0);\n"
            "dova_menu_itms(dv_do_recent_prj1,0,0,\"First\",0,0,false);\n"
            "dova_menu_itms(dv_do_null,0,0,0,0);\n"
            "dova_menu_itms(dv_do_null,0,0,0,0);\n"
            "dova_menu_itms(dv_do_null,0,1,\"Again\",0);\n"
            "dova_menu_itms(dv_do_open,0,0,\"Open\",0);\n"
            "dova_menu_itms(dv_do_null,0,0,0,0);\n"
            "dova_menu_itms(dv_do_null,0,0,0,0);\n"
            "dova_menu_itms(dv_do_null,0,1,\"After the end\",0);\n"
            "dova_menu_itms(dv_do_save,0,0,\"Save\",0);\n");
        // The callback supplies command names, while submenu names come from the language table.
        // The angle brackets mark in the expected paths which part came from here.
        tables.BuildMenuCommandList(menu, languages, [this](std::int32_t id, std::string_view name) {
            asked.emplace_back(id, std::string(name));
            return u"<" + std::u16string(name.begin(), name.end()) + u">";
        });
    }
};

TEST_F(MenuCommands, PathsInMenuOrder) {
    const auto& list = tables.MenuCommandList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].command_id, 20002);
    EXPECT_EQ(list[0].display_text, u"Datei -> <Open>");
    EXPECT_EQ(list[1].command_id, 20022);  // invisible records are listed too
    EXPECT_EQ(list[1].display_text, u"Datei -> Recent -> <First>");
    EXPECT_EQ(list[2].display_text, u"Again -> <Open>");
    // One call per listed entry, in menu order: 20002 is asked for twice, and the unlisted records
    // are not asked for.
    EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, std::string>>{
                         {20002, "Open"}, {20022, "First"}, {20002, "Open"}}));
    // A command found in two menus gets both paths, joined without a separator.
    EXPECT_EQ(tables.CommandPathText(20002), u"Datei -> <Open>Again -> <Open>");
    EXPECT_EQ(tables.CommandPathText(20003), u"");
    // Submenu names missing from the language file were added.
    CIni_utf8 file;
    // Read afresh from disk, so the check covers the saved file and not just the table in memory.
    // A missing name is stored as its own translation.
    ASSERT_TRUE(file.Load(language_file));
    EXPECT_EQ(file.Lookup(u"main_menu", u"Recent"), u"Recent");
    EXPECT_EQ(file.Lookup(u"main_menu", u"Again"), u"Again");
}

TEST_F(MenuCommands, PruningDropsCommandsNotInTheMenu) {
    load(record(1, 0, key_a, 20002) + record(0, 0, 112, 20003) + record(0, 1, 121, 20022) +
         record(0, 0, 8, 20002));
    // The order matters: clear the marks, collect the shortcuts of each listed command, then
    // prune. A binding whose command was not collected in between is dropped, so pruning straight
    // after clearing would lose them all.
    tables.ClearMarks();
    std::vector<ShortcutKey> listed;
    for (const auto& entry : tables.MenuCommandList()) tables.CollectCommandShortcuts(listed, entry.command_id);
    // 20002 stands twice in the menus, so its bindings are collected twice.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].key_name, "A");
    EXPECT_EQ(listed[0].command_id, 20002);
    EXPECT_EQ(listed[1].key_name, "");  // Backspace has no name
    EXPECT_EQ(listed[2].key_name, "");  // F10 neither
    EXPECT_EQ(listed[2].command_id, 20022);
    tables.PruneUnlistedShortcuts();
    const auto& user = tables.UserShortcutTable();
    // Only the binding of 20003 is gone, since "Save" is not in the list. The others keep their
    // order, and the collection in duplicate did not duplicate them here.
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[1].command_id, 20022);
    ASSERT_TRUE(tables.SaveUserShortcutFile(file));
    EXPECT_EQ(read_file(file), record(1, 0, key_a, 20002) + record(0, 1, 121, 20022) + record(0, 0, 8, 20002));
}

TEST(KeyNames, NamedAndUnnamedKeys) {
    struct row { std::int32_t code; std::string_view name; };
    // The empty names are part of the expected result: 112 and 121 have none although their
    // neighbours 113, 120 and 122 do. A negative code has no name either, so Alt must be split off
    // before asking.
    const row rows[] = {
        {65, "A"}, {90, "Z"}, {48, "0"}, {96, "Num 0"}, {106, "Num *"}, {111, "Num //"}, {109, "Num -"},
        {113, "F2"}, {120, "F9"}, {122, "F11"}, {123, "F12"},
        {112, ""}, {121, ""}, {8, ""}, {110, ""}, {108, ""}, {0, ""}, {-65, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(KeyName(r.code), r.name);
    }
}

TEST(SystemShortcuts, TranslatedFromTheirSection) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path path = folder.path() / "chinese.ini";
    // Only one entry is given, so the other rows must fall back to their built-in texts. Shift+E
    // has the key sys_key_1069, which is 1000 plus the key code 69.
    ASSERT_TRUE(save_file_atomically(path, dova::services::encode_utf16le_with_bom(
                                               u"[CDialog_form_shortcur_sys]\r\nsys_key_1069=获取坐标\r\n")));
    language_table languages;
    languages.Load(path);
    shortcut_tables tables;
    tables.TranslateSystemShortcuts(languages);
    const auto& rows = tables.SystemShortcutTable();
    EXPECT_EQ(rows[3].key_name, "Shift+E");
    EXPECT_EQ(rows[3].display_text, u"获取坐标");
    EXPECT_EQ(rows[8].display_text, u"capturable points from ranges of selected objects");
    std::int32_t command = -1;
    std::u16string text;
    // The translated text must also reach LookupShortcut, which puts "Sys: " in front of it.
    EXPECT_EQ(tables.LookupShortcut(0, 0, 1, 69, command, text), 1);
    EXPECT_EQ(text, u"Sys: 获取坐标");
    // Every row's key was asked for, the missing ones stored with their default.
    CIni_utf8 file;
    ASSERT_TRUE(file.Load(path));
    // The length is printed on failure because a UTF-16 view cannot be streamed into the message.
    for (const std::u16string_view key : {u"sys_key_70", u"sys_key_1002003", u"sys_key_10048", u"sys_key_1048",
                                          u"sys_key_27"})
        EXPECT_TRUE(file.Lookup(u"CDialog_form_shortcur_sys", key)) << key.size();
}

}  // namespace
