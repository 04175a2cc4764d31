/*
 * Connects the aperture check's dialog controls with edit_, which holds the input values and
 * carries out the check. The constructor copies the values into the controls, and OnBnClickedOk
 * copies them back, stores them, has them checked and then either reports the refusal or runs the
 * check. Apart from translation and the filling of the layer boxes, the window adds no rules of
 * its own. The control ids in the table are the link between the two directions, so both must use
 * the same id for a value.
 */
#include "dialogs/checks/aperture_check.h"

#include <QComboBox>

#include "dialogs/checks/clearance_checks.h"
#include "services/number_edit.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cform_check_pad_stile;

// Used for the dialog's own texts and again for the refusal messages, so both come from the same
// section.
constexpr char16_t section[] = u"cform_check_pad_stile";

// The lower and upper fields are the two ends of one percentage range, and check box 1006 shares
// its line with the distance field. The three number fields are custom controls made by cEdit_setx
// and are still read and written as plain text.
constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text, "\xe5\xbc\x80\xe5\xad\x94\xe5\xb1\x82", dlu_rect{7, 9, 50, 8}},
    {dlg::id_apertures, control_kind::combo, "", dlu_rect{60, 7, 150, 14}},
    {-1, control_kind::static_text, "\xe8\xb4\xb4\xe7\x89\x87\xe5\xb1\x82", dlu_rect{7, 27, 50, 8}},
    {dlg::id_pads, control_kind::combo, "", dlu_rect{60, 25, 150, 14}},
    {1001, control_kind::check,
     "\xe5\xa4\x9a\xe5\xad\x94 (\xe5\x8e\x9f\xe5\xa7\x8b\xe5\xb1\x82\xe6\xb2\xa1\xe6\x9c\x89\xe8\x80\x8c\xe5\xbc\x80\xe5"
     "\xad\x94\xe5\xb1\x82\xe6\x9c\x89)",
     dlu_rect{7, 45, 220, 10}},
    {1002, control_kind::check,
     "\xe5\xb0\x91\xe5\xad\x94 (\xe5\x8e\x9f\xe5\xa7\x8b\xe5\xb1\x82\xe6\x9c\x89\xe8\x80\x8c\xe5\xbc\x80\xe5\xad\x94\xe5"
     "\xb1\x82\xe6\xb2\xa1\xe6\x9c\x89)",
     dlu_rect{7, 58, 220, 10}},
    {1003, control_kind::check,
     "\xe5\x88\x86\xe5\xbc\x80\xe5\xbc\x80\xe5\xad\x94  (\xe5\x8e\x9f\xe5\xa7\x8b\xe5\xb1\x82\xe7\x9a\x84\xe4\xb8\x80\xe4"
     "\xb8\xaa\xe7\x84\x8a\xe7\x9b\x98\xe4\xb8\x8a\xe5\x9c\xa8\xe5\xbc\x80\xe5\xad\x94\xe5\xb1\x82\xe4\xb8\x8a\xe6\x9c\x89"
     "\xe5\x87\xa0\xe4\xb8\xaa\xef\xbc\x88\xe6\x8e\xa5\xe5\x9c\xb0?\xef\xbc\x89)",
     dlu_rect{7, 71, 220, 10}},
    {1004, control_kind::check,
     "\xe5\x90\x88\xe5\xb9\xb6\xe5\xbc\x80\xe5\xad\x94 (\xe5\x8e\x9f\xe5\xa7\x8b\xe5\xb1\x82\xe4\xb8\x8a\xe7\x9a\x84\xe5"
     "\xa4\x9a\xe4\xb8\xaa\xe7\x84\x8a\xe7\x9b\x98\xe5\x9c\xa8\xe5\xbc\x80\xe5\xad\x94\xe5\xb1\x82\xe4\xb8\x8a\xe5\x8f\xaa"
     "\xe6\x9c\x89\xe4\xb8\x80\xe4\xb8\xaa)",
     dlu_rect{7, 84, 220, 10}},
    {1005, control_kind::check,
     "\xe5\xad\x94\xe5\x81\x8f\xe7\xa7\xbb (\xe5\x8e\x9f\xe5\xa7\x8b\xe5\xb1\x82\xe5\x92\x8c\xe5\xbc\x80\xe5\xad\x94\xe5"
     "\xb1\x82\xe7\x9a\x84\xe6\xaf\x94\xe4\xbe\x8b\xe8\xb6\x85\xe5\x87\xba\xe8\x8c\x83\xe5\x9b\xb4)",
     dlu_rect{7, 97, 220, 10}},
    {-1, control_kind::static_text,
     "\xe5\xbc\x80\xe5\xad\x94\xe5\xa4\xa7\xe5\xb0\x8f\xe6\xaf\x94\xe4\xbe\x8b\xe8\x8c\x83\xe5\x9b\xb4",
     dlu_rect{17, 113, 70, 8}},
    {dlg::id_lower, control_kind::custom, "", dlu_rect{90, 111, 40, 14}, 0, false, cEdit_setx::make},
    {-1, control_kind::static_text, "%  --", dlu_rect{133, 113, 20, 8}},
    {dlg::id_upper, control_kind::custom, "", dlu_rect{155, 111, 40, 14}, 0, false, cEdit_setx::make},
    {-1, control_kind::static_text, "%", dlu_rect{198, 113, 10, 8}},
    {1006, control_kind::check, "\xe5\xbc\x80\xe5\xad\x94\xe5\xae\x89\xe5\x85\xa8\xe8\xb7\x9d\xe7\xa6\xbb",
     dlu_rect{7, 131, 80, 10}},
    {dlg::id_distance, control_kind::custom, "", dlu_rect{90, 129, 60, 14}, 0, false, cEdit_setx::make},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{110, 150, 47, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{163, 150, 47, 14}},
};
constexpr ui::dialog_template aperture_template{
    dlg::template_id, "\xe8\xb4\xb4\xe7\x89\x87\xe5\xbc\x80\xe5\xad\x94\xe6\xa3\x80\xe6\x9f\xa5", {0, 0, 230, 171}, rows};

// Dereferences the cast unchecked, so it may be called only with ids whose row in the table is a
// combo.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

cform_check_pad_stile::cform_check_pad_stile(check_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(aperture_template, parent), edit_(std::move(links)), lookup_(lookup) {
    // Runs before the values are set, so that the translation pass does not meet the user's
    // entries.
    TranslateDialogTextsBy(*this, section, lookup_);
    set_text(id_lower, QString::fromStdU16String(edit_.lower));
    set_text(id_upper, QString::fromStdU16String(edit_.upper));
    set_text(id_distance, QString::fromStdU16String(edit_.distance));
    // Both boxes offer the same list of layer names and differ only in the layer selected.
    FillLayerBox(combo(*this, id_apertures), edit_.layer_names, edit_.apertures);
    FillLayerBox(combo(*this, id_pads), edit_.layer_names, edit_.pads);
    // Box and kind are matched by position: kind k belongs to id_first_kind + k. The ids of these
    // boxes must therefore stay consecutive and in the order of edit_.kinds, here and when they
    // are read back.
    for (std::size_t k = 0; k < edit_.kinds.size(); ++k)
        set_checked(id_first_kind + static_cast<int>(k), edit_.kinds[k]);
}

// Every control is read into edit_ before anything else happens, because store, check and run take
// no arguments and work on its fields.
void cform_check_pad_stile::OnBnClickedOk() {
    for (std::size_t k = 0; k < edit_.kinds.size(); ++k) edit_.kinds[k] = checked(id_first_kind + static_cast<int>(k));
    // The number fields are handed over as typed; nothing is converted or limited here.
    edit_.distance = text(id_distance).toStdU16String();
    edit_.lower = text(id_lower).toStdU16String();
    edit_.upper = text(id_upper).toStdU16String();
    // The selection's index is kept, not the layer's name, so it has meaning only together with
    // edit_.layer_names.
    edit_.apertures = cur_sel(id_apertures);
    edit_.pads = cur_sel(id_pads);
    // Comes before the check, so the entries are passed to store even when they are then refused.
    edit_.store();
    if (const check_refusal why = edit_.check(); why != check_refusal::none) {
        ShowCheckRefusal(this, why, section, lookup_);
        // A refusal closes the dialog with the cancel result instead of leaving it open for
        // correction, and the return keeps run from being reached.
        done(ui::id_cancel);
        return;
    }
    // Runs while the dialog is still open; id_ok is reported only once run has returned.
    edit_.run();
    done(ui::id_ok);
}
