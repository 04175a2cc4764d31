/*
 * Shows the one-layer and two-layer clearance checks, and supplies the layer box filling and
 * refusal message that check dialogs share. Each constructor translates the template's texts and
 * copies the edit object's values into the controls; OK copies the controls back before anything
 * is checked. The one-layer dialog then leaves its result in Qt properties for the caller, while
 * the two-layer dialog calls boardcore itself.
 */
#include "dialogs/checks/clearance_checks.h"

#include <QComboBox>

#include "services/number_edit.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;

// Sections for the text lookup, which takes UTF-16; the edit classes hold char names for the
// settings.
constexpr char16_t one_section[] = u"cform_checkdis_fun";
constexpr char16_t two_section[] = u"cform_checkdis_fun_all";
// Texts outside ASCII are written as byte escapes, so the encoding assumed for the source cannot
// change them.
constexpr char one_caption[] = "\xe5\xae\x89\xe5\x85\xa8\xe6\xa3\x80\xe6\x9f\xa5";
constexpr char two_caption[] = "\xe4\xb8\xa4\xe5\xb1\x82\xe5\xae\x89\xe5\x85\xa8\xe6\xa3\x80\xe6\x9f\xa5";
constexpr char gap_label[] = "\xe5\xae\x89\xe5\x85\xa8\xe8\xb7\x9d\xe7\xa6\xbb";
constexpr char shield[] = "+\xe5\xb1\x8f\xe8\x94\xbd";
constexpr char ok_text[] = "\xe7\xa1\xae\xe5\xae\x9a";
constexpr char cancel_text[] = "\xe5\x8f\x96\xe6\xb6\x88";

using one = cform_checkdis_fun;
// Rows with id -1 are plain labels that no code addresses. The distance box is a custom control
// built by cEdit_setx::make.
constexpr ui::control_row one_rows[] = {
    {one::id_layer, control_kind::combo, "", dlu_rect{7, 7, 150, 14}},
    {-1, control_kind::static_text, gap_label, dlu_rect{7, 27, 50, 8}},
    {one::id_distance, control_kind::custom, "", dlu_rect{60, 25, 97, 14}, 0, false, cEdit_setx::make},
    {one::id_part_to_part, control_kind::check, "readyPads( part to part )", dlu_rect{7, 44, 150, 10}},
    {1, control_kind::push, ok_text, dlu_rect{56, 60, 47, 14}},
    {2, control_kind::push, cancel_text, dlu_rect{110, 60, 47, 14}},
};
constexpr ui::dialog_template one_template{one::template_id, one_caption, {0, 0, 164, 81}, one_rows};

using two = cform_checkdis_fun_all;
constexpr ui::control_row two_rows[] = {
    {two::id_first, control_kind::combo, "", dlu_rect{7, 7, 120, 14}},
    {two::id_first_flag, control_kind::check, shield, dlu_rect{132, 9, 40, 10}},
    {two::id_second, control_kind::combo, "", dlu_rect{7, 25, 120, 14}},
    {two::id_second_flag, control_kind::check, shield, dlu_rect{132, 27, 40, 10}},
    {-1, control_kind::static_text, gap_label, dlu_rect{7, 45, 50, 8}},
    {two::id_distance, control_kind::custom, "", dlu_rect{60, 43, 67, 14}, 0, false, cEdit_setx::make},
    {1, control_kind::push, ok_text, dlu_rect{70, 62, 47, 14}},
    {2, control_kind::push, cancel_text, dlu_rect{124, 62, 47, 14}},
};
constexpr ui::dialog_template two_template{two::template_id, two_caption, {0, 0, 178, 83}, two_rows};

// Only for ids whose row is a combo: for another control the cast gives null and there is nothing
// to refer to.
QComboBox& combo(const ui::dlg_base& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

// The row is set last because Qt selects the first item added to an empty box; without that, a
// chosen row of -1 would show layer 0.
void FillLayerBox(QComboBox& box, const std::vector<std::u16string>& names, int32_t chosen) {
    box.clear();
    for (const std::u16string& n : names) box.addItem(QString::fromStdU16String(n));
    box.setCurrentIndex(chosen);
}

// A missing first and a missing second layer share one text, as both are cured the same way. For
// none it returns before a box is shown.
void ShowCheckRefusal(QWidget* parent, check_refusal why, std::u16string_view section, const text_lookup& lookup) {
    std::u16string text;
    switch (why) {
    case check_refusal::no_layer: text = LookupText(lookup, section, u"NO_LAYER", u"Choose a layer"); break;
    case check_refusal::no_first:
    case check_refusal::no_second:
        text = LookupText(lookup, section, u"NO_LAYERS", u"Choose a layer in both boxes: nothing was checked.");
        break;
    case check_refusal::same_layer:
        text = LookupText(lookup, section, u"SAME_LAYER", u"Both boxes name one layer: nothing was checked.");
        break;
    case check_refusal::none: return;
    }
    // The box borrows the title of the dialog it belongs to; without a parent the title is empty.
    ui::current_message_box().show(parent, QString::fromStdU16String(text),
                                   parent ? parent->windowTitle() : QString(), ui::box_buttons::ok);
}

// --- One layer ---

cform_checkdis_fun::cform_checkdis_fun(check_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(one_template, parent), edit_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, one_section, lookup_);
    FillLayerBox(combo(*this, id_layer), edit_.layer_names, edit_.layer);
    set_text(id_distance, QString::fromStdU16String(edit_.distance));
    set_checked(id_part_to_part, false);
}

// Checks before storing, unlike the two-layer dialog: a refusal leaves the window open and the
// settings untouched, so the user can pick a layer and press OK again.
void cform_checkdis_fun::OnBnClickedOk() {
    edit_.part_to_part = checked(id_part_to_part);
    edit_.layer = cur_sel(id_layer);
    edit_.distance = text(id_distance).toStdU16String();
    if (const check_refusal why = edit_.check(); why != check_refusal::none) {
        ShowCheckRefusal(this, why, one_section, lookup_);
        return;
    }
    // The properties are set before done(), so they are in place when the modal run returns.
    // store() both writes the distance and yields it in inches, whatever unit was typed.
    setProperty("variant", edit_.part_to_part ? 1 : 0);
    setProperty("check_kind", edit_.layer);
    setProperty("distance", edit_.store());
    done(ui::id_ok);
}

// --- Two layers ---

cform_checkdis_fun_all::cform_checkdis_fun_all(check_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(two_template, parent), edit_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, two_section, lookup_);
    set_text(id_distance, QString::fromStdU16String(edit_.distance));
    FillLayerBox(combo(*this, id_first), edit_.layer_names, edit_.first);
    FillLayerBox(combo(*this, id_second), edit_.layer_names, edit_.second);
    set_checked(id_first_flag, edit_.cut1);
    set_checked(id_second_flag, edit_.cut2);
}

// The controls are copied first because store(), check() and run() read only edit_.
void cform_checkdis_fun_all::OnBnClickedOk() {
    edit_.distance = text(id_distance).toStdU16String();
    edit_.cut1 = checked(id_first_flag);
    edit_.cut2 = checked(id_second_flag);
    edit_.first = cur_sel(id_first);
    edit_.second = cur_sel(id_second);
    edit_.store();
    if (const check_refusal why = edit_.check(); why != check_refusal::none) {
        ShowCheckRefusal(this, why, two_section, lookup_);
        // The rows are not among the stored values, so the next opening shows the kept distance
        // and flags but starts again on the first two visible layers.
        done(ui::id_cancel);
        return;
    }
    // Runs while the dialog is still open, and the dialog ends with OK whatever number boardcore
    // answers.
    edit_.run();
    done(ui::id_ok);
}
