#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/checks/board_layers.h"
#include "services/ini_store.h"

struct layer_type_table;

// The pad extraction without a window: which signal, mask and drill layers
// boardcore's pad finder reads, the hole limit and the mask enlargement in
// the settings file, and what follows when the finder adds its layer of
// found pads (coloured by its type, made current, the edit history cleared:
// boardcore cannot undo an added layer).
struct pad_extraction_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;                  // sections "cform_auto_get_pads", "LS_COLOR_TYPE"; null: defaults
    std::function<double()> unit_factor;       // display units per inch; empty: mm
    const layer_type_table* types = nullptr;   // null: the program's table
    std::u16string progress_title = u"getpads";
    std::function<void(const std::u16string& title)> progress_shown;
    std::function<void()> progress_reset;
    // The new layers registered, the view fitted and redrawn.
    std::function<void()> layers_added;
    // The main window's selected layer row (the list shows it).
    std::function<void(int32_t row)> select_layer_row;
    // Layer list counts synced, the edit history cleared (Undo and Redo
    // greyed), the board redrawn.
    std::function<void()> extraction_done;
};

class pad_extraction_edit {
public:
    static constexpr char section[] = "cform_auto_get_pads";
    static constexpr char colour_section[] = "LS_COLOR_TYPE";
    static constexpr char null_row[] = "NULL NULL";
    static constexpr int32_t top_copper = 11;
    static constexpr int32_t top_mask = 12;
    static constexpr int32_t drill = 50;

    explicit pad_extraction_edit(pad_extraction_links links);

    // Reads the layers again (a layer without a type takes the one its name
    // says, pushed to boardcore), chooses the last visible layer of each of
    // the three types and reads the two lengths into their texts.
    void InitLayerChoices();
    const std::vector<std::u16string>& layer_names() const { return names_; }
    int32_t layer_count() const { return static_cast<int32_t>(names_.size()); }

    // The choice a list row stands for: -1 for "NULL NULL" and beyond.
    int32_t ClearNullChoice(int32_t row) const { return row >= layer_count() ? -1 : row; }

    int32_t signal = -1;
    int32_t mask = -1;
    int32_t silk = -1;
    int32_t drill_layer = -1;
    bool combine = false;
    std::u16string hole_limit;  // display units
    std::u16string mask_add;    // display units

    // Stores the lengths, has boardcore find the pads and takes in its new
    // layers; true when pads were found.
    bool RunExtraction();

private:
    double factor() const;

    pad_extraction_links links_;
    std::vector<std::u16string> names_;
};
