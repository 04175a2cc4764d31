#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The menu bar and the two toolbars are not compiled in: three text files of
// the program folder define them. "dova_btn_tps.bn" holds the buttons of the
// top toolbar, "dova_btn_lps.bn" those of the left toolbar, "dova_menu.bn" the
// whole menu tree. Lines hold a keyword and comma-separated fields:
//
//   dova_instance_item(<command>,<number>,<unused>,<image>,<second image>,
//                      <third image>,<label>,<unused>[,<group>[,<unused>]]);
//   dova_menu_itms(<command>,<number>,<submenu 0/1>,<name>[,<release>
//                  [,<unused>[,<"false" hides it>]]]);
//
// Commands are names of the command table; an unknown name reads as the
// table's end id. Lines without the keyword, lines starting with "//" and
// lines of another field count are skipped.

inline constexpr char top_buttons_file_name[] = "dova_btn_tps.bn";
inline constexpr char left_buttons_file_name[] = "dova_btn_lps.bn";
inline constexpr char menu_file_name[] = "dova_menu.bn";

enum class toolbar_side { top, left };

// One toolbar button. Texts are code page 936 except the label; an empty
// text is an absent field.
struct dova_instance_item {
    std::int32_t command_id = 0;
    std::int32_t number = 0;  // -1 ends a button list
    std::int32_t state = 0;   // 0 up, 1 pressed, 2 third state; set by the toggle rules
    std::string image_name;   // picture in the image pack; absent ends a button list
    std::string second_image_name;  // the pressed look; makes the button toggle
    std::string third_image_name;
    std::u16string label;     // the tool tip, translated when the window is made
    bool three_state = false; // cycles 0, 1, 2 (the unit button)
    std::int32_t group = 0;   // 1 exclusive tool buttons, 2 command runs on release too

    bool two_state() const { return !second_image_name.empty(); }
    // The toolbar builders walk a list up to its first such record.
    bool closes_list() const { return number == -1 || image_name.empty(); }
    bool operator==(const dova_instance_item&) const = default;
};

// Where a button record lives: its toolbar list and its place there.
struct button_link {
    toolbar_side side;
    std::size_t index;
    bool operator==(const button_link&) const = default;
};

// One menu entry. The records of a menu tree are flat in file order: a
// submenu record is followed by the records of its submenu, and a nameless
// record closes the innermost open submenu or, at the top level, the tree.
struct dova_menu_item {
    std::int32_t command_id = 0;
    std::int32_t number = 0;
    bool submenu = false;
    std::string name;                // code page 936; empty closes a level
    std::int32_t release_flag = 0;   // without a linked button: release the tool buttons
    std::optional<button_link> linked_button;
    bool visible = true;             // an invisible entry is not put into the menu

    bool closes_level() const { return name.empty(); }
    bool operator==(const dova_menu_item&) const = default;
};

// The three buttons other parts of the program reach directly.
inline constexpr std::int32_t add_polarity_command = 60064;
inline constexpr std::int32_t view_tips_command = 60066;
inline constexpr std::int32_t part_side_command = 65108;

// What the three files define, read once at start-up.
struct definition_records {
    std::vector<dova_instance_item> top;
    std::vector<dova_instance_item> left;
    std::vector<dova_menu_item> menu;
    // Buttons with the commands above; of several, the last one of the top
    // list and then the left list.
    std::optional<button_link> add_polarity_button;
    std::optional<button_link> view_tips_button;
    std::optional<button_link> part_side_button;

    std::vector<dova_instance_item>& list(toolbar_side side) { return side == toolbar_side::top ? top : left; }
    const std::vector<dova_instance_item>& list(toolbar_side side) const {
        return side == toolbar_side::top ? top : left;
    }
    dova_instance_item& button(button_link link) { return list(link.side).at(link.index); }
    const dova_instance_item& button(button_link link) const { return list(link.side).at(link.index); }
};

// The button records of a file's text in file order. The list always ends in
// a record that closes it (one is added when the file has none), so a file
// without records gives an empty toolbar. A text of 4 bytes or less holds no
// records.
std::vector<dova_instance_item> ParseButtonDefinitions(std::string_view text);

// The menu records of a file's text in file order. Nameless records are added
// at the end to close every submenu left open and the top level, so no walk
// of the tree runs past the list. A text of 4 bytes or less gives an empty
// tree.
std::vector<dova_menu_item> ParseMenuDefinitions(std::string_view text);

// Links every menu record whose command is neither 0 nor the end id to the
// last button with its command, scanning the left list and then the top
// list, and remembers the three buttons above.
void LinkDefinitionRecords(definition_records& records);

// Reads the three files of the folder, parses and links them. A file that
// cannot be read is reported on standard output and gives an empty list.
definition_records LoadToolbarAndMenuDefinitions(const std::filesystem::path& folder);

// The program's records: empty lists until the call below reads them from
// the program folder, once at start-up. Toggle states change while the
// program runs.
definition_records& DefinitionRecords();
void LoadToolbarAndMenuDefinitions();
