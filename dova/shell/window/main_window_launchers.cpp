/*
 * Passes calls on the main window to the callbacks in launcher_hooks_ and picture_hooks_. A hook
 * that is not set turns its call into nothing, or into false or an empty image_markers where a
 * result is due. The part list has no hook for its refresh: it is looked up among the dialogs and
 * called by slot name.
 */
#include "shell/window/main_window.h"

#include "shell/launch/dialog_launchers.h"
#include "shell/launch/launched_windows.h"
#include "ui/seams.h"

namespace {
constexpr int list_all_parts = -2;
}

void CdovaDlg::SelectPartListRow(int32_t part) {
    if (launcher_hooks_.select_part_list_row) launcher_hooks_.select_part_list_row(part);
}

void CdovaDlg::UpdatePadAlignCentres() {
    if (launcher_hooks_.update_pad_align_centres) launcher_hooks_.update_pad_align_centres();
}

void CdovaDlg::SetCharTemplateSize(double width, double height) {
    if (launcher_hooks_.set_char_template_size) launcher_hooks_.set_char_template_size(width, height);
}

void CdovaDlg::ShowSizeInEditCentre(double value) {
    if (launcher_hooks_.show_size_in_edit_centre) launcher_hooks_.show_size_in_edit_centre(value);
}

// The span only views the records: they stay the caller's and must live at least until the hook
// returns.
void CdovaDlg::LoadEditCentreObjects(std::span<const host_primitive> records) {
    if (launcher_hooks_.load_edit_centre_objects) launcher_hooks_.load_edit_centre_objects(records);
}

void CdovaDlg::DrawEditCentreObjects() {
    if (launcher_hooks_.draw_edit_centre_objects) launcher_hooks_.draw_edit_centre_objects();
}

void CdovaDlg::RefreshPartList() {
    QWidget* list = ui::dialogs().existing(launched_template::part_list);
    // The slot's name is a string here, so the compiler does not notice when the slot is renamed.
    if (list != nullptr && list->isVisible()) CallWindowSlot(list, "RefreshPartList", {list_all_parts});
}

bool CdovaDlg::ImageModeShown() const { return picture_hooks_.shown && picture_hooks_.shown(); }

// The pointer goes to the hook unchecked and without a length.
void CdovaDlg::PickColorsInRect(const double* box, bool white) {
    if (picture_hooks_.pick_in) picture_hooks_.pick_in(box, white);
}

void CdovaDlg::PickColorsAtPoint(geo_point p, bool white) {
    if (picture_hooks_.pick_at) picture_hooks_.pick_at(p, white);
}

void CdovaDlg::ReloadPadImageAndClearColors() {
    if (picture_hooks_.reload_and_clear) picture_hooks_.reload_and_clear();
}

dova::tools::image_markers CdovaDlg::ImageMarkers() const {
    return picture_hooks_.markers ? picture_hooks_.markers() : dova::tools::image_markers{};
}

void CdovaDlg::ShowLineAngle(geo_point a, geo_point b) {
    if (picture_hooks_.line_angle) picture_hooks_.line_angle(a, b);
}
