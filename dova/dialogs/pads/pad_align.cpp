/*
 * Shows a small dialog that aligns, shifts, mirrors or turns the selection, with each button
 * acting at once. on_command() reads the number fields, lets pad_align_edit build a step from
 * them, and Send() passes that step to boardcore with the two chosen layers. FillLayerCombos()
 * must run before layers can be chosen, as the constructor leaves both combos empty. OK and Cancel
 * merely hide the dialog.
 */
#include "dialogs/pads/pad_align.h"

#include <QComboBox>

#include "services/gbk_text.h"
#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = DialogXyPadAline;

// The language table section from which the dialog's texts are translated.
constexpr char16_t section[] = u"DialogXyPadAline";
// Ids of their own, apart from the -1 that the group boxes share.
constexpr int id_offset_x_label = -2, id_offset_y_label = -3, id_unused_label = -4;

// The ids tie each row to on_command() and Send(), so a changed id must be changed there as well.
// Number fields are custom controls made by cEdit_setx::make.
constexpr ui::control_row rows[] = {
    {-1, control_kind::group_box, "", dlu_rect{7, 4, 176, 34}},
    {dlg::id_top, control_kind::combo, "", dlu_rect{13, 16, 80, 14}},
    {dlg::id_bottom, control_kind::combo, "", dlu_rect{97, 16, 80, 14}},
    {-1, control_kind::group_box, "", dlu_rect{7, 42, 176, 66}},
    {dlg::id_pads_label, control_kind::static_text, "PADS 中心", dlu_rect{13, 56, 40, 8}},
    {dlg::id_pads_x, control_kind::custom, "", dlu_rect{55, 54, 56, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_pads_y, control_kind::custom, "", dlu_rect{115, 54, 56, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_place_label, control_kind::static_text, "X/Y  位置", dlu_rect{13, 74, 40, 8}},
    {dlg::id_place_x, control_kind::custom, "", dlu_rect{55, 72, 56, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_place_y, control_kind::custom, "", dlu_rect{115, 72, 56, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_align, control_kind::push, "对齐", dlu_rect{121, 89, 50, 14}},
    {-1, control_kind::group_box, "", dlu_rect{7, 112, 176, 36}},
    {id_offset_x_label, control_kind::static_text, "    X", dlu_rect{13, 128, 16, 8}},
    {dlg::id_offset_x, control_kind::custom, "", dlu_rect{31, 126, 40, 13}, 0, false, &cEdit_setx::make},
    {id_offset_y_label, control_kind::static_text, "    Y", dlu_rect{73, 128, 16, 8}},
    {dlg::id_offset_y, control_kind::custom, "", dlu_rect{91, 126, 40, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_shift, control_kind::push, "偏移", dlu_rect{135, 125, 42, 14}},
    {dlg::id_mirror_x, control_kind::push, "镜像 X", dlu_rect{7, 154, 56, 14}},
    {dlg::id_mirror_y, control_kind::push, "镜像 Y", dlu_rect{67, 154, 56, 14}},
    {dlg::id_turn, control_kind::push, "旋转", dlu_rect{127, 154, 56, 14}},
    {id_unused_label, control_kind::static_text, "    R", dlu_rect{13, 174, 16, 8}, 0, true},
    {dlg::id_unused, control_kind::edit, "", dlu_rect{31, 172, 40, 13}, 0, true},
    {1, control_kind::push, "确定", dlu_rect{77, 176, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{133, 176, 50, 14}},
};
constexpr ui::dialog_template align_template{dlg::template_id, "f", {0, 0, 190, 197}, rows};

// The cast is unchecked, so id must belong to a combo row of the template.
QComboBox& combo(const dlg& d, int id) { return *static_cast<QComboBox*>(d.item(id)); }

}  // namespace

DialogXyPadAline::DialogXyPadAline(pad_tool_links links, QWidget* parent)
    : dlg_base(align_template, parent), links_(std::move(links)) {
    TranslateDialogTextsBy(*this, section, links_.lookup);
}

void DialogXyPadAline::FillLayerCombos() {
    // Without a layers link both lists are filled from no rows. The combos take the names in list
    // order, so a combo's index can be used directly in LayerOf(). Index -1 leaves nothing chosen,
    // since Qt would otherwise select the first item added.
    edit_.Fill(links_.layers ? links_.layers() : std::vector<pad_tool_links::layer_row>{});
    const auto fill = [](QComboBox& c, const pad_align_edit::combo_list& list) {
        c.clear();
        for (const std::string& name : list.names) c.addItem(QString::fromStdU16String(GbkToWide(name)));
        c.setCurrentIndex(-1);
    };
    fill(combo(*this, id_top), edit_.top);
    fill(combo(*this, id_bottom), edit_.bottom);
}

// Layers are looked up at each send, so a changed combo counts from the next button press. The
// board picture and the undo state are refreshed after the core call, to show its result.
void DialogXyPadAline::Send(const pad_align_step& step) {
    if (links_.core == nullptr) return;
    const int32_t a = pad_align_edit::LayerOf(edit_.top, cur_sel(id_top));
    const int32_t b = pad_align_edit::LayerOf(edit_.bottom, cur_sel(id_bottom));
    const double offset[] = {step.offset.x, step.offset.y};
    links_.core->_EDIT_aline_xyc_selc(links_.Work(), step.type, a, b, offset);
    if (links_.redraw_board) links_.redraw_board();
    if (links_.update_undo_redo) links_.update_undo_redo();
}

void DialogXyPadAline::on_command(int id) {
    // Typed numbers are in the user's unit; the factor goes along with them to Shift() and
    // Align(), while mirroring and turning need neither.
    const double f = links_.UnitFactor();
    const auto number = [this](int field) { return GetWindowNumber(item(field)); };
    switch (id) {
    case id_mirror_x: Send(pad_align_edit::Mirror(true)); return;
    case id_mirror_y: Send(pad_align_edit::Mirror(false)); return;
    case id_turn: Send(pad_align_edit::Turn()); return;
    case id_shift: Send(pad_align_edit::Shift(number(id_offset_x), number(id_offset_y), f)); return;
    case id_align:
        Send(pad_align_edit::Align({number(id_pads_x), number(id_pads_y)}, {number(id_place_x), number(id_place_y)}, f));
        return;
    default: dlg_base::on_command(id);
    }
}

// Nothing is applied here, because each button has already sent its step. Hiding keeps the dialog
// object with its fields and layer choices for the next showing.
void DialogXyPadAline::on_ok() { hide(); }
void DialogXyPadAline::on_cancel() { hide(); }
