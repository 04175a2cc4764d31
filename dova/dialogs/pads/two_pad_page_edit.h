#pragma once

#include <array>
#include <string>

#include "dialogs/pads/pad_page_edit.h"

// The two-pad page of the edit centre without its window: a standard shape
// fitted to a pair of facing pads, and the gap between them set by moving
// or stretching, then their outer and lateral sides. The window copies its
// controls into the public fields before each handler and back after it.

namespace two_pad_page {
enum : int {
    id_shape = 1166, id_shape_name = 1096,
    id_x_label = 1277, id_y_label = 1278, id_a_label = 1303, id_b_label = 1304,
    id_x = 1279, id_y = 1280, id_a = 1305, id_b = 1284,
    id_crop = 1281, id_apply = 1276,
    id_inner_label = 1097, id_inner = 1013, id_outer_label = 1098, id_outer = 1221, id_side_label = 1099, id_side = 1222,
    id_stretch = 1302, id_move = 1301, id_one_side = 1025, id_three_sides = 1026,
    id_size_apply = 1274,
};
}  // namespace two_pad_page

class two_pad_page_edit {
public:
    explicit two_pad_page_edit(pad_page_links links);

    int shape_index = 0;  // the selected item of the shape list; -1 none
    // x, y, a, b as typed or chosen, code page 936.
    std::array<std::string, 4> parameters{"1 / 3", "1 / 3", "1 / 4", "1 / 4"};
    std::string inner, outer, side;  // 1013, 1221, 1222
    bool stretch = true;             // "拉伸", else "移动"
    bool three_sides = false;        // "三边", else "单边"
    // The size fields' text changes act only while this is set.
    bool fields_live = true;
    // What the handlers decide for the window.
    bool side_enabled = true;
    std::array<bool, 4> rows_shown{};

    // The selected shape kept as "imgid", fitted, the view redrawn.
    void OnShapeChanged();
    void ApplyTwoPadShape();
    // The gap and sides previewed (live only).
    void PreviewSpacing();
    // A size field's text changed, or a radio was clicked.
    void SizeChanged();
    // The selection summary's side-to-side distance [inches] written into
    // the inner spacing, without a preview; or its text as measured.
    void ShowSpacing(double inches);
    void ShowSpacingText(const std::string& text);
    // "确定": previewed, then replaced.
    void ApplySpacing();
    // The working entries onto the board: 21 replace, 2121 cut.
    void ApplyToSelection(int32_t op);
    int kept_shape() const;
    const StandardShapeTable* shapes() const { return links_.shapes; }
    // The shape of shape_index; null when it is not a row of the table.
    const StandardShape* current_shape() const;

private:
    bool live() const { return !links_.live || links_.live(); }
    double unit_factor() const;

    pad_page_links links_;
    standard_shape_cuts own_cuts_;
};
