#pragma once

#include "ui/dlg_base.h"

namespace dova::test {

// OK, Cancel, a check box, an edit between two static texts and a hidden
// group box: the buttons are numbered 1 to 4 and the statics 1 and 2.
inline constexpr ui::control_row sample_rows[] = {
    {1, ui::control_kind::push, "OK", ui::dlu_rect{115, 7, 50, 14}},
    {2, ui::control_kind::push, "Cancel", ui::dlu_rect{115, 24, 50, 14}},
    {1001, ui::control_kind::check, "Mirror", ui::dlu_rect{7, 7, 50, 14}},
    {-1, ui::control_kind::static_text, "From", ui::dlu_rect{7, 28, 20, 8}},
    {1002, ui::control_kind::edit, "", ui::dlu_rect{30, 26, 40, 12}},
    {-1, ui::control_kind::static_text, "mm", ui::dlu_rect{74, 28, 15, 8}},
    {1003, ui::control_kind::group_box, "Hidden", ui::dlu_rect{0, 0, 10, 10}, 0, true},
};
inline constexpr ui::dialog_template sample_dialog{500, "Sample", {0, 0, 172, 60}, sample_rows};

}  // namespace dova::test
