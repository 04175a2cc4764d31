/*
 * Holds three lists of key rows: the fixed built-in keys, the user's bindings and the commands
 * found in a menu tree. Records of a file become bindings on load, binding and removing change
 * them in memory, and nothing reaches the disk until they are saved. MatchShortcut turns a
 * combination into a command from the bindings alone, while LookupShortcut and BindShortcut also
 * weigh the built-in keys. Where bindings share a combination the earliest wins, so their order
 * matters, and load, save and removal keep it. Pruning depends on marks: clear them, collect each
 * command to keep, then prune.
 */
#include "services/shortcut_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/language_table.h"

namespace {

struct key_name_pair {
    std::int32_t key_code;
    std::string_view name;
};

// In the order the user page lists the keys.
constexpr std::array<key_name_pair, 60> key_names{{
    {65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"},
    {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"},
    {57, "9"},
    {96, "Num 0"}, {97, "Num 1"}, {98, "Num 2"}, {99, "Num 3"}, {100, "Num 4"}, {101, "Num 5"},
    {102, "Num 6"}, {103, "Num 7"}, {104, "Num 8"}, {105, "Num 9"},
    {106, "Num *"}, {111, "Num //"}, {107, "Num +"}, {109, "Num -"},
    {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"}, {120, "F9"},
    {122, "F11"}, {123, "F12"},
}};

// Both texts are kept as views, so they must outlive the row; the constructor passes string
// literals. The command id stays 0, and the display text stays empty until
// TranslateSystemShortcuts fills it.
ShortcutKey system_row(std::string_view label, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code,
                       std::u16string_view description) {
    ShortcutKey row;
    row.key_name = label;
    row.description = description;
    row.ctrl = ctrl;
    row.shift = shift;
    row.key_code = key_code;
    return row;
}

constexpr std::int32_t digit_zero = 48;
constexpr std::int32_t digit_nine = 57;

// Covers the digits of the main row only: Ctrl with 53 (5) is reserved, while a plain 5 and Ctrl
// with 101 (Num 5) are not.
bool reserved_digit(std::int32_t ctrl, std::int32_t shift, std::int32_t key_code) {
    return key_code >= digit_zero && key_code <= digit_nine && (ctrl > 0 || shift > 0);
}

// Leaves Alt out, so callers that care about it compare it themselves. The modifiers are compared
// as numbers, not as true or false: a caller passing 2 for a held Ctrl would miss a row that
// stores 1.
bool same_keys(const ShortcutKey& entry, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code) {
    return entry.ctrl == ctrl && entry.shift == shift && entry.key_code == key_code;
}

constexpr std::size_t record_bytes = 16;

// Starts at the highest byte and shifts down to the lowest, so the result does not depend on the
// machine's byte order. Without the cast to unsigned char, a byte of 0x80 or more could be
// sign-extended and overwrite the bits already gathered.
std::int32_t read_le32(const char* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
    return static_cast<std::int32_t>(value);
}

// The counterpart of read_le32, lowest byte first: 90 becomes 5A 00 00 00 and -90 becomes A6 FF FF
// FF.
void append_le32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
}

// The letters serve as key codes directly, because a virtual-key code of a letter is its capital's
// ASCII value: 'Z' is 90.
struct default_binding {
    std::int32_t key_code;  // with Ctrl
    std::int32_t command_id;
};
constexpr default_binding default_bindings[] = {
    {'Z', 30001},  // Undo
    {'Y', 30002},  // Redo
    {'S', 20003},  // Save
    {'O', 20002},  // Open Project
};

}  // namespace

// The view points into the constant table, so it stays valid for the whole run.
std::string_view KeyName(std::int32_t key_code) {
    for (const auto& pair : key_names)
        if (pair.key_code == key_code) return pair.name;
    return {};
}

// The rows must number exactly system_shortcut_count. One too many does not compile, but one too
// few leaves a default row with key code 0 at the end. The bindings and the menu list start empty.
shortcut_tables::shortcut_tables()
    : system_{{
          system_row("F", 0, 0, 70, u"Image Mode Changed"),
          system_row("HOME", 0, 0, 36, u"Zoom All"),
          system_row("Delete", 0, 0, 46, u"Do Delete for selected objects"),
          system_row("Shift+E", 0, 1, 69, u"Capture coordinates"),
          system_row("W", 0, 0, 87, u"two points makes a select rect"),
          system_row("Space1", 0, 0, space_mirror_key, u"Direction switching during mirror operation"),
          system_row("Space2", 0, 0, space_copy_move_key, u"Direction switching during copying / moving"),
          system_row("Space3", 0, 0, space_add_line_key,
                     u"Direction switching during Add-Line / Move-Line (xy+45deg)"),
          system_row("CTRL+Num", 1, 0, 48, u"capturable points from ranges of selected objects"),
          system_row("SHIFT+Num", 0, 1, 48, u"capturable points from edges of selected objects"),
          system_row("PageUp", 0, 0, 33, u"Zoom Out"),
          system_row("PageDown", 0, 0, 34, u"Zoom In"),
          system_row("ESC", 0, 0, 27, u"Cancel current action"),
      }} {}

// The error code separates a file known to be missing, which leaves it clear, from one whose state
// cannot be found out. The second case goes on to the read and so does not get the defaults.
void shortcut_tables::LoadUserShortcutFile(const std::filesystem::path& file) {
    user_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
        // A user who never saved bindings has the common ones: undo, redo,
        // save and open. A saved file, even an empty one, is the user's word.
        for (const default_binding& d : default_bindings) {
            ShortcutKey entry;
            entry.ctrl = 1;
            entry.key_code = d.key_code;
            entry.command_id = d.command_id;
            user_.push_back(std::move(entry));
        }
        return;
    }
    const auto bytes = dova::platform::read_file(file);
    if (!bytes) return;
    // The offset advances only after a whole record was there, so it never passes the size and the
    // unsigned subtraction cannot wrap. A file of 40 bytes gives the records at 0 and 16; the last
    // 8 bytes are ignored.
    for (std::size_t at = 0; bytes->size() - at >= record_bytes; at += record_bytes) {
        const char* record = bytes->data() + at;
        // The sign of the third field carries Alt: -90 is read as key code 90 with Alt, 90 as the
        // same key without it.
        const std::int32_t key = read_le32(record + 8);
        ShortcutKey entry;
        entry.ctrl = read_le32(record);
        entry.shift = read_le32(record + 4);
        // The lowest value has no positive counterpart; no key has that code.
        entry.key_code = key == std::numeric_limits<std::int32_t>::min() ? key : std::abs(key);
        entry.alt = key < 0 ? 1 : 0;
        entry.command_id = read_le32(record + 12);
        user_.push_back(std::move(entry));
    }
}

bool shortcut_tables::SaveUserShortcutFile(const std::filesystem::path& file) const {
    std::string bytes;
    bytes.reserve(user_.size() * record_bytes);
    for (const auto& entry : user_) {
        append_le32(bytes, entry.ctrl);
        append_le32(bytes, entry.shift);
        // Negated in unsigned arithmetic: the lowest code has no opposite.
        const auto code = static_cast<std::uint32_t>(entry.key_code);
        append_le32(bytes, static_cast<std::int32_t>(entry.alt != 0 ? 0u - code : code));
        append_le32(bytes, entry.command_id);
    }
    std::error_code ec;
    // The error is not looked at here. If the folder could not be made, the write below decides
    // the result.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return dova::platform::save_file_atomically(file, bytes);
}

void shortcut_tables::TranslateSystemShortcuts(language_table& languages) {
    for (auto& row : system_) {
        // Shift+E gives 0 + 1000 + 69, so its key is "sys_key_1069"; the Ctrl with digits row
        // gives "sys_key_10048". The English description is left as it is, so the texts can be
        // translated again after a change of language.
        const std::int32_t number = row.ctrl * 10000 + row.shift * 1000 + row.key_code;
        const std::u16string key = GbkToWide("sys_key_" + std::to_string(number));
        row.display_text = languages.GetString(u"CDialog_form_shortcur_sys", key, row.description);
    }
}

// A submenu record opens a level and a closing record ends it. With "Export" inside "File", the
// stack holds "File" and "File -> Export", and a command labelled "Image" there is listed as "File
// -> Export -> Image". The label function must not be empty, since calling an empty std::function
// throws.
void shortcut_tables::BuildMenuCommandList(std::span<const dova_menu_item> menu, language_table& languages,
                                           const menu_label_function& item_label) {
    menu_commands_.clear();
    // The path of every open submenu, innermost last. Walked without
    // recursion, so a deeply nested file cannot exhaust the stack.
    std::vector<std::u16string> paths;
    for (const auto& item : menu) {
        if (item.closes_level()) {
            // A closing record with no submenu open ends the walk; what was listed before it
            // stays.
            if (paths.empty()) break;
            paths.pop_back();
            continue;
        }
        if (item.submenu) {
            const std::u16string name = GbkToWide(item.name);
            const std::u16string translated = languages.GetString(u"main_menu", name, name);
            paths.push_back(paths.empty() ? translated : paths.back() + u" -> " + translated);
            continue;
        }
        if (paths.empty()) continue;
        ShortcutKey entry;
        entry.command_id = item.command_id;
        entry.display_text = paths.back() + u" -> " + item_label(item.command_id, item.name);
        menu_commands_.push_back(std::move(entry));
    }
}

std::u16string shortcut_tables::CommandPathText(std::int32_t command_id) const {
    std::u16string text;
    for (const auto& entry : menu_commands_)
        if (entry.command_id == command_id) text += entry.display_text;
    return text;
}

// The mark is set on the stored binding first, so the copy carries it too. Copies are added behind
// whatever out already holds.
void shortcut_tables::CollectCommandShortcuts(std::vector<ShortcutKey>& out, std::int32_t command_id) {
    for (auto& entry : user_) {
        if (entry.command_id != command_id) continue;
        entry.marked = true;
        ShortcutKey copy = entry;
        copy.key_name = KeyName(entry.key_code);
        copy.description = {};
        copy.display_text.clear();
        out.push_back(std::move(copy));
    }
}

void shortcut_tables::ClearMarks() {
    for (auto& entry : user_) entry.marked = false;
}

// A binding added since the last collection is unmarked and would be dropped as well, so collect
// after binding and before pruning.
void shortcut_tables::PruneUnlistedShortcuts() {
    std::erase_if(user_, [](const ShortcutKey& entry) { return !entry.marked; });
}

int shortcut_tables::LookupShortcut(std::int32_t alt, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code,
                                    std::int32_t& command_id, std::u16string& text) const {
    // Must come before the built-in rows: two of them stand for Ctrl and Shift with 0 and would
    // otherwise answer with command 0 instead of reserved_digit_command.
    if (reserved_digit(ctrl, shift, key_code)) {
        command_id = reserved_digit_command;
        text = u"Sys: Ctrl/Shift+N";
        return 1;
    }
    for (const auto& row : system_) {
        if (!same_keys(row, ctrl, shift, key_code)) continue;
        command_id = row.command_id;
        text = u"Sys: " + row.display_text;
        return 1;
    }
    for (const auto& entry : user_) {
        if (entry.alt != alt || !same_keys(entry, ctrl, shift, key_code)) continue;
        command_id = entry.command_id;
        text = u"Cmd: " + entry.display_text;
        return 2;
    }
    return 0;
}

bool shortcut_tables::BindShortcut(std::int32_t alt, std::int32_t ctrl, std::int32_t shift, std::int32_t key_code,
                                   std::int32_t command_id) {
    if (alt == 0 && std::any_of(system_.begin(), system_.end(), [&](const ShortcutKey& row) {
            return same_keys(row, ctrl, shift, key_code);
        }))
        return false;
    // Changing the entry in place keeps its position and avoids a second entry for the same keys,
    // which MatchShortcut would never reach. Alt is compared as a number here, and loading stores
    // it as 1, so callers should pass 0 or 1.
    for (auto& entry : user_) {
        if (entry.alt == alt && same_keys(entry, ctrl, shift, key_code)) {
            entry.command_id = command_id;
            return true;
        }
    }
    // Comes after the search, so only a new digit combination is refused here; one that a loaded
    // file already held has been moved above.
    if (reserved_digit(ctrl, shift, key_code)) return false;
    ShortcutKey entry;
    entry.ctrl = ctrl;
    entry.shift = shift;
    entry.key_code = key_code;
    entry.command_id = command_id;
    entry.alt = alt;
    user_.push_back(std::move(entry));
    return true;
}

// A command may have several bindings, so removing them all means calling this until it returns
// false. Erasing shifts the later entries and invalidates references to them.
bool shortcut_tables::RemoveShortcut(std::int32_t command_id) {
    const auto found = std::find_if(user_.begin(), user_.end(),
                                    [&](const ShortcutKey& entry) { return entry.command_id == command_id; });
    if (found == user_.end()) return false;
    user_.erase(found);
    return true;
}

// With the default bindings, Ctrl and 90 without Alt gives 30001. Any nonzero stored Alt counts as
// held.
std::int32_t shortcut_tables::MatchShortcut(bool alt, std::int32_t ctrl, std::int32_t shift,
                                            std::int32_t key_code) const {
    for (const auto& entry : user_)
        if ((entry.alt != 0) == alt && same_keys(entry, ctrl, shift, key_code)) return entry.command_id;
    return 0;
}

// Built on the first call with the built-in rows only; the user's bindings appear once
// LoadUserShortcutFile has run.
shortcut_tables& GetShortcutTables() {
    static shortcut_tables tables;
    return tables;
}

// Only composes the path; the folder is made when the bindings are saved.
std::filesystem::path UserShortcutFilePath() {
    return dova::platform::user_files_folder() / "userfiles" / "usershortkey.so";
}
