/*
 * Lets the user choose a distance and a method for separating the selected objects; the
 * constructor fills the controls from edit_, and OK writes them back and applies them.
 */
#include "dialogs/checks/selection_clearance.h"

#include "services/number_edit.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = c_safe_check_selected_objs;

// The distance field is a custom control built by cEdit_setx::make; ids 1 and 2 are OK and Cancel.
constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text, "\xe5\xae\x89\xe5\x85\xa8\xe8\xb7\x9d\xe7\xa6\xbb", dlu_rect{7, 9, 50, 8}},
    {dlg::id_distance, control_kind::custom, "", dlu_rect{60, 7, 70, 14}, 0, false, cEdit_setx::make},
    {dlg::id_shield, control_kind::radio, "\xe5\xb1\x8f\xe8\x94\xbd\xe7\xba\xbf", dlu_rect{7, 28, 60, 10}, 1},
    {dlg::id_cut, control_kind::radio, "\xe5\x89\xaa\xe5\x88\x87", dlu_rect{70, 28, 60, 10}, 1},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{30, 45, 47, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{83, 45, 47, 14}},
};
constexpr ui::dialog_template selection_template{
    dlg::template_id, "\xe5\xae\x89\xe5\x85\xa8\xe6\xa3\x80\xe6\x9f\xa5", {0, 0, 137, 66}, rows};

}  // namespace

c_safe_check_selected_objs::c_safe_check_selected_objs(check_links links, const text_lookup& lookup,
                                                       QWidget* parent)
    : dlg_base(selection_template, parent), edit_(std::move(links)) {
    TranslateDialogTextsBy(*this, u"c_safe_check_selected_objs", lookup);
    set_text(id_distance, QString::fromStdU16String(edit_.distance));
    // Method 1 checks shield; other values fall to cut, matching how OK reads the buttons.
    set_checked(edit_.method == 1 ? id_shield : id_cut, true);
}

void c_safe_check_selected_objs::OnBnClickedOk() {
    // Keeps at most 119 UTF-16 units; shorter or empty text passes unchanged.
    edit_.distance = text(id_distance).toStdU16String().substr(0, 119);
    // Neither checked counts as cut.
    edit_.method = checked(id_shield) ? 1 : 2;
    // Needs distance and method set first, as it works from edit_ and not from the controls.
    edit_.apply();
    done(ui::id_ok);
}
