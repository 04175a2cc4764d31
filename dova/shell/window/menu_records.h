#pragma once

#include <cstdint>
#include <span>

#include "services/definition_files.h"

// The first plain menu record with the command id, at any depth and whether
// shown or not; null when there is none. Submenu records open a level, a
// nameless record closes one and, at the top, ends the walk.
const dova_menu_item* FindMenuItem(std::span<const dova_menu_item> records, int32_t command_id);

// The first button of the top list with the command, else of the left list;
// each scan stops at the record that closes its list.
std::optional<button_link> FindMenuButton(const definition_records& records, int32_t command_id);
