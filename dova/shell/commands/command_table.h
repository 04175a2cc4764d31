#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every user action of the main window is a numbered command. The menu and
// toolbar definition files name commands; menus, buttons, shortcut keys and
// the dispatcher know them by id. Names and ids are each unique.
struct command_entry {
    std::string_view name;  // code page 936 text (all of it ASCII)
    std::int32_t id;
};

// The id of the entry that ends the table, and the answer for a name the
// table does not hold.
inline constexpr std::int32_t no_command_id = 999999;
inline constexpr std::size_t command_count = 251;

// In a fixed order that is not sorted by id; lookups go by name. The last
// entry, dv_do_nothing_todo, ends the table and is never matched.
extern const std::array<command_entry, command_count> command_table;

// The id of the entry whose name equals name byte for byte (case and blanks
// count), or no_command_id.
std::int32_t FindCommandId(std::string_view name);
