/*
 * Finds a command id in the menu and toolbar records by scanning them in stored order, so the
 * first of several equal ids wins.
 */
#include "shell/window/menu_records.h"

const dova_menu_item* FindMenuItem(std::span<const dova_menu_item> records, int32_t command_id) {
    // For submenu, A, close, B, close, C the depth runs 1, 0, then ends at the second close: C is
    // not reached.
    int depth = 0;
    for (const dova_menu_item& r : records) {
        if (r.closes_level()) {
            if (depth == 0) return nullptr;
            --depth;
        } else if (r.submenu) {
            ++depth;
        } else if (r.command_id == command_id) {
            return &r;
        }
    }
    return nullptr;
}

std::optional<button_link> FindMenuButton(const definition_records& records, int32_t command_id) {
    for (toolbar_side side : {toolbar_side::top, toolbar_side::left}) {
        const auto& list = records.list(side);
        for (std::size_t i = 0; i < list.size() && !list[i].closes_list(); ++i)
            if (list[i].command_id == command_id) return button_link{side, i};
    }
    return std::nullopt;
}
