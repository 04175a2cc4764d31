/*
 * Lays out the Gerber format dialog and moves values between its controls and an edit object that
 * enforces the digit rules. A click on a unit or a choice of integer digits stores the controls
 * into the edit object and loads them back, so a number the rules raised shows at once. The
 * decimal list has no handler; its choice is picked up by the next store. The settings are read in
 * the constructor and the chosen format is written on OK.
 */
#include "dialogs/layers/gerber_format.h"

#include <QComboBox>
#include <QRadioButton>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CGBR_Out_fmt_form;

constexpr char16_t section[] = u"CGBR_Out_fmt_form";

// The frames have no ids of their own; distinct ones keep them apart for
// the helpers that find texts by id.
constexpr int id_type_frame = -2;
constexpr int id_units_frame = -3;
constexpr int id_digits_frame = -4;
constexpr int id_zero_frame = -5;

// Type, units and zeros need separate groups: in a shared one, checking "Inch" would uncheck
// "Absolute".
enum radio_group : int { group_type = 1, group_units = 2, group_zero = 3 };

constexpr ui::control_row rows[] = {
    {id_type_frame, control_kind::group_box, "Type", dlu_rect{7, 7, 90, 44}},
    {dlg::id_absolute, control_kind::radio, "Absolute", dlu_rect{14, 20, 70, 10}, group_type},
    {dlg::id_incremental, control_kind::radio, "Incremental", dlu_rect{14, 35, 70, 10}, group_type},
    {id_units_frame, control_kind::group_box, "Units", dlu_rect{103, 7, 90, 44}},
    {dlg::id_inch, control_kind::radio, "Inch", dlu_rect{110, 20, 40, 10}, group_units},
    {dlg::id_metric, control_kind::radio, "Metric", dlu_rect{110, 35, 40, 10}, group_units},
    {id_digits_frame, control_kind::group_box, "Digits", dlu_rect{7, 56, 90, 52}},
    {dlg::id_int_digits, control_kind::combo, "", dlu_rect{50, 68, 40, 14}},
    {dlg::id_dec_digits, control_kind::combo, "", dlu_rect{50, 87, 40, 14}},
    {id_zero_frame, control_kind::group_box, "Zero", dlu_rect{103, 56, 90, 52}},
    {dlg::id_leading, control_kind::radio, "Leading", dlu_rect{110, 67, 70, 10}, group_zero},
    {dlg::id_trailing, control_kind::radio, "Trailing", dlu_rect{110, 80, 70, 10}, group_zero},
    {dlg::id_no_zeros, control_kind::radio, "None", dlu_rect{110, 93, 70, 10}, group_zero},
    {1, control_kind::push, "OK", dlu_rect{85, 116, 50, 14}},
    {dlg::id_cancel_button, control_kind::push, "CANCEL", dlu_rect{143, 116, 50, 14}},
    {-1, control_kind::static_text, "Integer:", dlu_rect{14, 71, 34, 8}},
    {-1, control_kind::static_text, "Decimal:", dlu_rect{14, 90, 34, 8}},
};
constexpr ui::dialog_template format_template{dlg::template_id, "Gerber Format", {0, 0, 200, 137}, rows};

// For ids of combo rows: any other id would give a null pointer to dereference.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

// Items start at "1", so an item's index is its digits less one, as the edit object counts them.
void fill_digits(QComboBox& box, int items) {
    for (int n = 1; n <= items; ++n) box.addItem(QString::number(n));
}

}  // namespace

// The order matters: the lists must be filled before load() can select an item in them, and the
// edit object must hold the settings' values before load() shows them.
CGBR_Out_fmt_form::CGBR_Out_fmt_form(CIni& settings, const text_lookup& lookup, QWidget* parent)
    : dlg_base(format_template, parent), settings_(settings) {
    TranslateDialogTextsBy(*this, section, lookup);
    set_checked(id_absolute, true);
    set_checked(id_no_zeros, true);
    for (int id : {id_absolute, id_incremental, id_leading, id_trailing, id_no_zeros}) item(id)->setEnabled(false);
    fill_digits(combo(*this, id_int_digits), gerber_format_edit::int_items);
    fill_digits(combo(*this, id_dec_digits), gerber_format_edit::dec_items);
    edit_.load(settings_);
    load();

    // clicked and activated come from the user, not from setChecked or setCurrentIndex, so the
    // load() inside a handler does not start the handlers again.
    connect(qobject_cast<QRadioButton*>(item(id_inch)), &QRadioButton::clicked, this, [this] { OnInch(); });
    connect(qobject_cast<QRadioButton*>(item(id_metric)), &QRadioButton::clicked, this, [this] { OnMetric(); });
    connect(&combo(*this, id_int_digits), &QComboBox::activated, this, [this] { OnIntDigitsChange(); });
}

void CGBR_Out_fmt_form::load() {
    set_checked(edit_.inch() ? id_inch : id_metric, true);  // the group unchecks the other
    combo(*this, id_int_digits).setCurrentIndex(edit_.int_index());
    combo(*this, id_dec_digits).setCurrentIndex(edit_.dec_index());
}

void CGBR_Out_fmt_form::store() {
    // The digits first: a unit chosen raises the integer digits it holds.
    edit_.choose_dec_index(cur_sel(id_dec_digits));
    // Read before the unit is set and applied after it, so the clamp uses the new unit's minimum.
    // With "2" shown under Inch, a click on Metric passes index 1, which is raised to 2, and the
    // list shows "3".
    const int int_index = cur_sel(id_int_digits);
    edit_.choose_unit(checked(id_inch) ? gerber_format_keys::inch_unit : gerber_format_keys::metric_unit);
    edit_.choose_int_index(int_index);
}

// Inch has the lower minimum, so digits raised for Metric stay as they are on the way back.
void CGBR_Out_fmt_form::OnInch() {
    store();
    load();
}

void CGBR_Out_fmt_form::OnMetric() {
    store();
    load();
}

// Choosing "1" under Inch passes index 0, is raised to 1 and springs back to "2".
void CGBR_Out_fmt_form::OnIntDigitsChange() {
    store();
    load();
}

void CGBR_Out_fmt_form::OnConfirm() {
    // Needed here as well, since a decimal choice made after the last handler ran is still in the
    // control alone.
    store();
    edit_.store(settings_);
    done(ui::id_ok);
}

void CGBR_Out_fmt_form::OnCancelButton() { done(ui::id_cancel); }

// CANCEL has its own id and is caught here; other commands go to the base class.
void CGBR_Out_fmt_form::on_command(int id) {
    if (id == id_cancel_button) OnCancelButton();
    else dlg_base::on_command(id);
}

void CGBR_Out_fmt_form::on_ok() { OnConfirm(); }
