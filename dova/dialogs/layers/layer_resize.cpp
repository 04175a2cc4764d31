/*
 * Moves the user's input between the form's controls and a layer_resize_edit, which holds the
 * values and makes the resized copy. The constructor fills the controls from it once. On OK the
 * controls are stored back, apply() is run, and its outcome decides whether the dialog closes or a
 * message names the refused field. The numbers travel as text, so it is apply() that judges them.
 */
#include "dialogs/layers/layer_resize.h"

#include <QComboBox>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = C_Dialog_zoom_layer;

constexpr char16_t section[] = u"C_Dialog_zoom_layer";

// The frames and labels have no ids of their own; distinct ones keep them
// apart for the helpers that find texts by id.
constexpr int id_layer_frame = -2;
// This caption and the X and Y labels are also read by report(), which opens its message with
// their text.
constexpr int id_name_frame = -3;
constexpr int id_x_label = -4;
constexpr int id_y_label = -5;

enum radio_group : int { group_mode = 1 };

constexpr ui::control_row rows[] = {
    {id_layer_frame, control_kind::group_box, "选择一层", dlu_rect{7, 7, 160, 32}},
    {dlg::id_layer, control_kind::combo, "", dlu_rect{14, 19, 146, 14}},
    {id_name_frame, control_kind::group_box, "结果层名", dlu_rect{7, 44, 160, 32}},
    {dlg::id_name, control_kind::edit, "", dlu_rect{14, 56, 146, 14}},
    {dlg::id_numbers_frame, control_kind::group_box, "扩张距离", dlu_rect{7, 81, 160, 50}},
    {id_x_label, control_kind::static_text, "X", dlu_rect{14, 95, 10, 8}},
    {dlg::id_x, control_kind::edit, "", dlu_rect{26, 93, 52, 14}},
    {id_y_label, control_kind::static_text, "Y", dlu_rect{90, 95, 10, 8}},
    {dlg::id_y, control_kind::edit, "", dlu_rect{102, 93, 52, 14}},
    {dlg::id_by_factors, control_kind::radio, "倍数缩放", dlu_rect{14, 114, 66, 10}, group_mode},
    {dlg::id_by_distances, control_kind::radio, "拉伸距离", dlu_rect{90, 114, 66, 10}, group_mode},
    {1, control_kind::push, "确定", dlu_rect{59, 138, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{117, 138, 50, 14}},
};
constexpr ui::dialog_template resize_template{dlg::template_id, "层整理焊盘", {0, 0, 174, 159}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

QComboBox& combo(const dlg& d) { return *qobject_cast<QComboBox*>(d.item(dlg::id_layer)); }

}  // namespace

C_Dialog_zoom_layer::C_Dialog_zoom_layer(layer_resize_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(resize_template, parent), edit_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, section, lookup_);
    QComboBox& layers = combo(*this);
    // The names must be in the combo before load() runs, because an index cannot be selected in an
    // empty list.
    for (const std::u16string& name : edit_.layer_names()) layers.addItem(q(name));
    load();
}

void C_Dialog_zoom_layer::load() {
    set_checked(edit_.stretch ? id_by_distances : id_by_factors, true);  // the group unchecks the other
    combo(*this).setCurrentIndex(edit_.layer);
    set_text(id_name, q(edit_.result_name));
    set_text(id_x, q(edit_.x_text));
    set_text(id_y, q(edit_.y_text));
}

void C_Dialog_zoom_layer::store() {
    // One button is enough to read, as the two exclude each other.
    edit_.stretch = checked(id_by_distances);
    edit_.layer = cur_sel(id_layer);
    edit_.result_name = text(id_name).toStdU16String();
    edit_.x_text = text(id_x).toStdU16String();
    edit_.y_text = text(id_y).toStdU16String();
}

void C_Dialog_zoom_layer::report(const resize_outcome& refusal) {
    // X is the default; only y and name replace it. A y field with layer_too_small gives the Y
    // label, ": " and the reason, and the focus goes to the Y box.
    int label = id_x_label, focus = id_x;
    if (refusal.field == resize_field::y) label = id_y_label, focus = id_y;
    if (refusal.field == resize_field::name) label = id_name_frame, focus = id_name;
    std::u16string why;
    switch (refusal.problem) {
    case resize_problem::not_a_number: why = LookupText(lookup_, section, u"NOT_A_NUMBER", u"is not a number"); break;
    case resize_problem::factor_near_zero:
        why = LookupText(lookup_, section, u"NEAR_ZERO", u"gives a scale too near zero");
        break;
    case resize_problem::layer_too_small:
        why = LookupText(lookup_, section, u"TOO_SMALL", u"the layer is too small to stretch");
        break;
    case resize_problem::no_name: why = LookupText(lookup_, section, u"NO_NAME", u"is empty"); break;
    // Returns before the message box, so an outcome without a problem shows nothing and leaves the
    // focus alone.
    case resize_problem::none: return;
    }
    ui::current_message_box().show(this, text(label) + QStringLiteral(": ") + q(why), windowTitle(),
                                   ui::box_buttons::ok);
    item(focus)->setFocus();
}

void C_Dialog_zoom_layer::OnConfirm() {
    // apply() works on the stored values, not on the controls, so they have to be stored first.
    // After a refusal edit_ keeps the refused input and the controls keep what was typed.
    store();
    const resize_outcome outcome = edit_.apply();
    if (outcome.problem != resize_problem::none) {
        report(outcome);
        return;
    }
    done(ui::id_ok);
}

// The base handler is not called: OnConfirm closes the dialog itself, and only after the copy has
// succeeded.
void C_Dialog_zoom_layer::on_ok() { OnConfirm(); }
