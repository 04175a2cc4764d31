#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

// What the pad tools on the selection (shape change, array copy, pad
// alignment, cuts, corner lines) reach of the program. Every hook may be
// empty: it then does nothing (a number hook gives its default).
struct pad_tool_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    // Display units per inch (1 inch, 25.4 mm, 1000 mil); empty: 1.
    std::function<double()> unit_factor;
    // The settings file the dialogs keep their values in; null: nothing kept.
    CIni* env = nullptr;
    text_lookup lookup;  // empty: the program's language table
    // A new board picture when the view is ready, the overlays and the
    // layer list (the tool manager's RedrawBoard).
    std::function<void()> redraw_board;
    // The whole window after a cut (CdovaDlg::RedrawAll).
    std::function<void()> redraw_all;
    std::function<void()> update_undo_redo;
    // The layer list's selected row, where corner lines go; empty: 0.
    std::function<int32_t()> current_layer;
    // The two pad layers made on a board without layers (the tool
    // manager's MakeLayersOfEmptyBoard).
    std::function<void()> make_layers_of_empty_board;
    // The board's layers as the main window lists them: name (code page
    // 936) and kind, in board order.
    struct layer_row {
        std::string name;
        int32_t kind = 0;
    };
    std::function<std::vector<layer_row>()> layers;
    // The main window's key-up handling (virtual key, Ctrl, Shift).
    std::function<void(int vk, bool ctrl, bool shift)> key_up;

    void* Work() const { return work ? work() : nullptr; }
    double UnitFactor() const { return unit_factor ? unit_factor() : 1.0; }
    std::u16string Text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const {
        return LookupText(lookup, section, key, def);
    }
};
