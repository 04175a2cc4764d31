#pragma once

#include <cstdint>
#include <span>

// Which part of the program runs each command id. The dispatcher's frame
// reads only two things of it: whether a command makes a tool current and
// whether the edit centre blocks it; the rest tells which family registers
// a handler for an id.
enum class command_family {
    none,  // listed in the command table, but nothing runs it (only the end update)
    select_tool,
    project_files,
    imports,
    exports,
    print,
    exit,
    recent_projects,
    zoom_tool,
    view,
    history,
    handlers,
    selection,
    edit,
    tools,
    dialogs,
    edit_centre,
    net_objects,
    named_objects,
    toggles,
    open_queued_project,
    frame,  // the two clipboard commands
    parts,
};

// An inclusive range of ids and its family.
struct command_index_row {
    int32_t first;
    int32_t last;
    command_family family;
};

// The whole index: every id at most once.
std::span<const command_index_row> CommandIndex();

// The family of an id; none for ids the index does not hold.
command_family CommandFamily(int32_t id);

// The commands that make a tool current (the select and zoom tools
// included).
bool IsToolActivation(int32_t id);

// The commands the open edit centre blocks: file, layer, extraction and
// output commands, which would change the board under it.
bool IsEditCentreGuarded(int32_t id);
std::span<const command_index_row> EditCentreGuardList();

inline constexpr int32_t copy_to_clipboard_command = 81014;
inline constexpr int32_t paste_from_clipboard_command = 81015;
