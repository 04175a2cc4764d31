#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/pads/pad_tool_links.h"

// The pad alignment without a window: the placement layers the two combos
// list, the layer pair a button works on and what each button sends.

// Placement layers: top (kind 5) and bottom (kind 6).
inline constexpr int32_t placement_top_kind = 5;
inline constexpr int32_t placement_bottom_kind = 6;

// _EDIT_aline_xyc_selc's types.
inline constexpr int32_t align_mirror_x = 1;
inline constexpr int32_t align_mirror_y = 2;
inline constexpr int32_t align_turn = 3;
inline constexpr int32_t align_shift = 4;

struct pad_align_step {
    int32_t type = 0;
    geo_point offset{};  // [in]
};

class pad_align_edit {
public:
    struct combo_list {
        std::vector<std::string> names;  // code page 936
        std::vector<int32_t> layers;     // board layer of each item
    };
    combo_list top, bottom;

    void Fill(const std::vector<pad_tool_links::layer_row>& layers);
    // The board layer of a combo's selection; -1 for none or out of range.
    static int32_t LayerOf(const combo_list& list, int selected);

    // The buttons' steps; lengths typed in the display unit.
    static pad_align_step Mirror(bool in_x) { return {in_x ? align_mirror_x : align_mirror_y, {}}; }
    static pad_align_step Turn() { return {align_turn, {}}; }
    static pad_align_step Shift(double dx, double dy, double unit_factor);
    // Moves the placement point onto the pads point.
    static pad_align_step Align(geo_point pads, geo_point placement, double unit_factor);
};
