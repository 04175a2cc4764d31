#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/definition_files.h"

class language_table;

// Key bindings of menu commands. Key codes are Windows virtual-key codes
// whatever the window system: the window layer maps its keys to them, and
// the user's shortcut file stores them.

// One binding or one listed command.
struct ShortcutKey {
    std::string_view key_name;       // code page 936; empty when the key has no name
    std::u16string_view description; // built-in English text of a system row
    std::int32_t ctrl = 0;           // 1 when Ctrl belongs to the combination
    std::int32_t shift = 0;          // 1 when Shift does
    std::int32_t key_code = 0;
    std::int32_t command_id = 0;     // 0 in system rows
    std::int32_t alt = 0;            // nonzero when Alt belongs to the combination
    std::u16string display_text;     // translated description, or a command's menu path
    bool marked = false;             // kept by the next prune
};

// The name of a key code ("A", "Num 5", "F12"), empty when it has none (F1,
// F10, Backspace and every key not in the table).
std::string_view KeyName(std::int32_t key_code);

// Codes no key produces; they only name the space-bar behaviours of three
// tools in the list of built-in keys.
inline constexpr std::int32_t space_mirror_key = 1002001;
inline constexpr std::int32_t space_copy_move_key = 1002002;
inline constexpr std::int32_t space_add_line_key = 1002003;
// The command of a reserved digit combination (Ctrl or Shift with 0 to 9).
inline constexpr std::int32_t reserved_digit_command = 0xFFFFFFF;
inline constexpr std::size_t system_shortcut_count = 13;

// Gives the display texts of a menu tree's plain records: command id and
// name give the label that the main menu shows.
using menu_label_function = std::function<std::u16string(std::int32_t command_id, std::string_view name)>;

// The built-in keys, the user's bindings and the list of menu commands. The
// program has one (GetShortcutTables); tests make their own.
class shortcut_tables {
public:
    shortcut_tables();

    // The keys the main window and the tools handle themselves; they cannot
    // be rebound without Alt.
    const std::array<ShortcutKey, system_shortcut_count>& SystemShortcutTable() const { return system_; }
    // The bindings in insertion order.
    const std::vector<ShortcutKey>& UserShortcutTable() const { return user_; }
    // Every plain menu record with its menu path, in menu order.
    const std::vector<ShortcutKey>& MenuCommandList() const { return menu_commands_; }

    // Replaces the bindings by the file's: 16-byte records of four
    // little-endian int32 (ctrl, shift, key code negated for Alt, command),
    // read up to the first incomplete one. A missing file gives the default
    // bindings (Ctrl+Z undo, Ctrl+Y redo, Ctrl+S save, Ctrl+O open project);
    // a file that exists but cannot be read gives none.
    void LoadUserShortcutFile(const std::filesystem::path& file);
    // Writes every binding in order through a temporary file, making the
    // folder when it is missing; false (old file kept) when that fails.
    bool SaveUserShortcutFile(const std::filesystem::path& file) const;

    // Display texts of the built-in keys from section
    // "CDialog_form_shortcur_sys", key "sys_key_<ctrl*10000+shift*1000+code>".
    void TranslateSystemShortcuts(language_table& languages);
    // Rebuilds the list of menu commands: each plain record inside a submenu
    // with the path "<submenu> -> ... -> <label>", submenu names translated
    // from section "main_menu" (key and default the name), labels from
    // item_label. Plain records at the top level are not listed.
    void BuildMenuCommandList(std::span<const dova_menu_item> menu, language_table& languages,
                              const menu_label_function& item_label);
    // The menu paths of the command joined without a separator; empty when
    // the menus do not hold it.
    std::u16string CommandPathText(std::int32_t command_id) const;

    // Marks the command's bindings and appends a copy of each, named by its
    // key, to out.
    void CollectCommandShortcuts(std::vector<ShortcutKey>& out, std::int32_t command_id);
    void ClearMarks();
    // Drops every unmarked binding.
    void PruneUnlistedShortcuts();

    // 1 for a built-in key (reserved digits included), 2 for a binding, with
    // its command and "Sys: "/"Cmd: " text; 0 (outputs untouched) for none.
    int LookupShortcut(std::int32_t alt, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code,
                       std::int32_t& command_id, std::u16string& text) const;
    // Binds the combination to the command. A combination already bound
    // moves to it; a built-in key (without Alt) and a digit with Ctrl or
    // Shift are refused (false).
    bool BindShortcut(std::int32_t alt, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code,
                      std::int32_t command_id);
    // Removes the command's first binding; false when it has none.
    bool RemoveShortcut(std::int32_t command_id);

    // The command a released combination runs: the first binding with the
    // same keys whose Alt state matches; 0 for none.
    std::int32_t MatchShortcut(bool alt, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code) const;

private:
    std::array<ShortcutKey, system_shortcut_count> system_;
    std::vector<ShortcutKey> user_;
    std::vector<ShortcutKey> menu_commands_;
};

// The program's tables.
shortcut_tables& GetShortcutTables();
// "userfiles/usershortkey.so" in the user-files folder.
std::filesystem::path UserShortcutFilePath();
