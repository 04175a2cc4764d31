#pragma once

#include <string>
#include <vector>

#include "dialogs/pads/chamfer_corners.h"
#include "dialogs/pads/pad_page_edit.h"

// The chamfer page of the edit centre without its window: the corner list
// the preview fills, the chamfer width, cutting or rounding the checked
// corners onto the board, rounding every corner, and the hidden move
// arrows. The window copies its controls into the public fields before each
// handler and back after it.

namespace chamfer_page {
enum : int {
    id_corners = 1000, id_width = 1015, id_width_label = 1106, id_select_all = 1001, id_apply = 1029,
    id_arc = 1019, id_straight = 1020,
    id_left = 1298, id_right = 1297, id_up = 1255, id_down = 1299, id_step = 1300, id_round_all = 1032,
};
}  // namespace chamfer_page

class chamfer_page_edit {
public:
    explicit chamfer_page_edit(pad_page_links links);

    std::vector<bool> corners;  // the list's check marks, row i shown as i + 1
    std::string width;          // 1015, display unit
    std::string step;           // 1300, display unit
    bool straight = false;      // "直线角", else "弧线角"

    // The list made to hold count rows, all unchecked; kept (checks and
    // all) when it already holds count.
    void SetCornerCount(int32_t count);
    // The width typed: the preview redrawn and the list fitted to it.
    void WidthChanged();
    // "全选" checked or cleared: every row with it.
    void SelectAll(bool on);
    // The chamfer-corner query of the preview.
    bool CornerChecked(int32_t row) const;
    // The walk the preview and the apply make with this page's choices.
    corner_walk Walk() const;
    // "确定": the checked corners cut onto the board, or the working
    // entries as they are when none is checked.
    void Apply();
    // "全弧角": the list emptied, every corner rounded by the width.
    void RoundAll();
    // The hidden arrows: the selection moved by the step's leading number.
    void Move(int32_t direction);
    // The view redrawn (the preview counts the corners again), the layer
    // list synchronised: a check, a radio, a released key.
    void Redraw() const;

private:
    double unit_factor() const;

    pad_page_links links_;
};
