/*
 * Shows one set of opening parameters in a Qt dialog and leaves the stored sets, the checks and
 * the boardcore call to edit_. load() copies edit_.values into the controls and store() copies the
 * controls back, so edit_ knows what was typed only after a store(). OK stores, keeps the set,
 * checks, asks or refuses, and then sends. The layer choices travel as list indexes, not names, so
 * the item order built here must agree with the way edit_ turns an index into a layer.
 */
#include "dialogs/pads/pad_openings.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

#include "services/number_edit.h"
#include "services/window_pos.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_form_laybigpad_holes_expdrill;

constexpr char16_t section[] = u"CDialog_form_laybigpad_holes_expdrill";
constexpr char place_name[] = "CDialog_form_laybigpad_holes_expdrill";

// Labels stand at x 7 and their fields at x 60, with 18 dialog units from one pair to the next.
// Another pair therefore means moving the buttons at y 208 down and raising the template's height
// of 229.
constexpr ui::control_row rows[] = {
    {1277, control_kind::static_text, "\xe5\xbc\x80\xe5\xad\x94\xe7\xb1\xbb\xe5\x9e\x8b", dlu_rect{7, 9, 50, 8}},
    {dlg::id_kind, control_kind::combo, "", dlu_rect{60, 7, 70, 14}},
    {1288, control_kind::static_text, "\xe5\xbc\x80\xe5\xad\x94\xe5\xae\xbd\xe5\xba\xa6", dlu_rect{7, 27, 50, 8}},
    {dlg::id_width, control_kind::custom, "", dlu_rect{60, 25, 70, 14}, 0, false, cEdit_setx::make},
    {1289, control_kind::static_text, "\xe5\xbc\x80\xe5\xad\x94\xe9\x97\xb4\xe8\xb7\x9d", dlu_rect{7, 45, 50, 8}},
    {dlg::id_gap, control_kind::custom, "", dlu_rect{60, 43, 70, 14}, 0, false, cEdit_setx::make},
    {1292, control_kind::static_text, "\xe9\x81\xbf\xe5\xad\x94\xe5\xb1\x82", dlu_rect{7, 63, 50, 8}},
    {dlg::id_keepout, control_kind::combo, "", dlu_rect{60, 61, 70, 14}},
    {1293, control_kind::static_text, "\xe9\x81\xbf\xe5\xad\x94\xe9\x97\xb4\xe8\xb7\x9d", dlu_rect{7, 81, 50, 8}},
    {dlg::id_keepout_gap, control_kind::custom, "", dlu_rect{60, 79, 70, 14}, 0, false, cEdit_setx::make},
    {1295, control_kind::static_text, "\xe5\x88\x87\xe5\xad\x94\xe5\xae\xbd\xe5\xba\xa6", dlu_rect{7, 99, 50, 8}},
    {dlg::id_cut_width, control_kind::custom, "", dlu_rect{60, 97, 70, 14}, 0, false, cEdit_setx::make},
    {1297, control_kind::static_text, "\xe7\x84\x8a\xe7\x9b\x98\xe5\xb1\x82", dlu_rect{7, 117, 50, 8}},
    {dlg::id_pad_layer, control_kind::combo, "", dlu_rect{60, 115, 70, 14}},
    {1298, control_kind::static_text, "\xe5\xa4\xa7\xe7\x84\x8a\xe7\x9b\x98\xe9\x9d\xa2\xe7\xa7\xaf", dlu_rect{7, 135, 50, 8}},
    {dlg::id_area, control_kind::custom, "", dlu_rect{60, 133, 70, 14}, 0, false, cEdit_setx::make},
    {1300, control_kind::static_text, "\xe6\x96\xb0\xe5\xb1\x82\xe5\x90\x8d", dlu_rect{7, 153, 50, 8}},
    {dlg::id_name, control_kind::edit, "", dlu_rect{60, 151, 70, 14}},
    {dlg::id_auto_angle, control_kind::check, "\xe8\x87\xaa\xe9\x80\x82\xe5\xba\x94\xe6\x97\x8b\xe8\xbd\xac", dlu_rect{7, 170, 80, 10}},
    {1302, control_kind::static_text, "\xe5\xbf\xbd\xe7\x95\xa5\xe5\xb0\x8f\xe5\xad\x94", dlu_rect{7, 189, 50, 8}},
    {dlg::id_min_hole, control_kind::custom, "", dlu_rect{60, 187, 70, 14}, 0, false, cEdit_setx::make},
    {dlg::id_set, control_kind::push, "1", dlu_rect{7, 208, 20, 14}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{32, 208, 47, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{83, 208, 47, 14}},
};
constexpr ui::dialog_template openings_template{
    dlg::template_id, "\xe9\x98\xb5\xe5\x88\x97\xe5\xbc\x80\xe5\xad\x94", {0, 0, 137, 229}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string w(const QString& s) { return s.toStdU16String(); }

// The id must belong to a combo row: qobject_cast yields null for another widget type, and the
// result is dereferenced at once.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

CDialog_form_laybigpad_holes_expdrill::CDialog_form_laybigpad_holes_expdrill(pad_openings_links links,
                                                                             const text_lookup& lookup,
                                                                             QWidget* parent)
    : dlg_base(openings_template, parent), edit_(links), links_(links), lookup_(lookup) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup_);
    QComboBox& kinds = combo(*this, id_kind);
    // The item order is the meaning of opening_set::kind, 0 for none up to 3, and that index is
    // also what the settings file keeps. A new type belongs at the end, or stored sets change
    // their meaning.
    kinds.addItem(QStringLiteral("NULL"));
    kinds.addItem(q(LookupText(lookup_, section, u"tp1", u"\u5706\u5f62")));
    kinds.addItem(q(LookupText(lookup_, section, u"tp2", u"\u6b63\u65b9\u5f62")));
    kinds.addItem(q(LookupText(lookup_, section, u"tp3", u"\u516d\u8fb9\u5f62")));
    // The first showing refills the lists; until then neither has a choice.
    for (int id : {id_keepout, id_pad_layer})
        for (const std::u16string& name : edit_.layer_names()) combo(*this, id).addItem(q(name));
    // Qt makes the first item added to an empty combo the current one, so the choice has to be
    // cleared after filling.
    for (int id : {id_keepout, id_pad_layer}) combo(*this, id).setCurrentIndex(-1);
    load();
}

// The layer choices are not part of a set, so changing sets leaves both layer combos as they are.
void CDialog_form_laybigpad_holes_expdrill::load() {
    const opening_set& v = edit_.values;
    set_text(id_set, QString::number(edit_.set_number));
    set_text(id_width, q(v.width));
    set_text(id_gap, q(v.gap));
    set_text(id_keepout_gap, q(v.keepout_gap));
    set_text(id_cut_width, q(v.cut_width));
    set_text(id_area, q(v.area));
    set_text(id_name, q(v.name));
    set_text(id_min_hole, q(v.min_hole));
    set_checked(id_auto_angle, v.auto_angle);
    combo(*this, id_kind).setCurrentIndex(v.kind);
}

void CDialog_form_laybigpad_holes_expdrill::store() {
    opening_set& v = edit_.values;
    v.width = w(text(id_width));
    v.gap = w(text(id_gap));
    v.keepout_gap = w(text(id_keepout_gap));
    v.cut_width = w(text(id_cut_width));
    v.area = w(text(id_area));
    v.name = w(text(id_name));
    v.min_hole = w(text(id_min_hole));
    v.auto_angle = checked(id_auto_angle);
    v.kind = cur_sel(id_kind);
    edit_.keepout_index = cur_sel(id_keepout);
    edit_.pad_layer_index = cur_sel(id_pad_layer);
}

void CDialog_form_laybigpad_holes_expdrill::RefreshLayerCombos() {
    // Read before clear(), which drops the selection.
    const int keep = cur_sel(id_keepout);
    edit_.read_layers();
    QComboBox& keepout = combo(*this, id_keepout);
    QComboBox& pads = combo(*this, id_pad_layer);
    keepout.clear();
    pads.clear();
    keepout.addItem(QStringLiteral("[NULL]"));
    for (const std::u16string& name : edit_.layer_names()) {
        keepout.addItem(q(name));
        pads.addItem(q(name));
    }
    // Being last, this item's index less keepout_list_offset equals the number of names: with 4
    // layers it is item 5 and gives 4.
    keepout.addItem(QStringLiteral("[Same Layer]"));
    // The index is kept, not the name. With 4 layers the list has 6 items and index 5 stays valid;
    // after a change to 3 layers it has 5, so index 5 falls back to -1.
    keepout.setCurrentIndex(keep < keepout.count() ? keep : -1);
    // The pad layer has to be chosen anew after each refill.
    pads.setCurrentIndex(-1);
}

void CDialog_form_laybigpad_holes_expdrill::OnNextSet() {
    // No store() comes first, so texts typed since the last OK give way to the next set's stored
    // values.
    edit_.next_set();
    load();
}

void CDialog_form_laybigpad_holes_expdrill::report(openings_check problem) {
    std::u16string why;
    switch (problem) {
    case openings_check::bad_width:
        why = LookupText(lookup_, section, u"BAD_WIDTH", u"The opening width must be above 0.");
        break;
    case openings_check::bad_gap:
        why = LookupText(lookup_, section, u"BAD_GAP", u"The opening spacing must not be below 0.");
        break;
    case openings_check::not_finite:
        why = LookupText(lookup_, section, u"NOT_FINITE", u"A value is too large to be a length.");
        break;
    case openings_check::too_many: {
        char count[64];
        // A refused estimate has no upper bound; snprintf keeps a longer number within the buffer.
        std::snprintf(count, sizeof count, "%.0f", edit_.estimate());
        why = LookupText(lookup_, section, u"TOO_MANY", u"These values would make too many openings:") + u" " +
              w(QString::fromLatin1(count));
        break;
    }
    // ok needs no box, and OnApply handles many itself because that one is a question.
    default: return;
    }
    ui::current_message_box().show(this, q(why), windowTitle(), ui::box_buttons::ok);
}

void CDialog_form_laybigpad_holes_expdrill::OnApply() {
    // store() must come first, since both store_set() and check() work on edit_.values. The set is
    // kept before the check, so refused values are still there when the set is shown again.
    store();
    edit_.store_set();
    const openings_check c = edit_.check();
    if (c == openings_check::many) {
        char count[64];
        std::snprintf(count, sizeof count, "%.0f", edit_.estimate());
        const std::u16string ask =
            LookupText(lookup_, section, u"MANY", u"These values make about this many openings per pad:") + u" " +
            w(QString::fromLatin1(count)) + u". " + LookupText(lookup_, section, u"GO_ON", u"Go on?");
        // Any answer but yes ends here: the set is already kept, but nothing is cut.
        if (ui::current_message_box().show(this, q(ask), windowTitle(), ui::box_buttons::yes_no) != ui::id_yes) return;
    } else if (c != openings_check::ok) {
        report(c);
        return;
    }
    // Qt stacks override cursors, so each set needs its matching restore; a return added between
    // the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    edit_.send();
    QApplication::restoreOverrideCursor();
    if (links_.settings) SaveWindowPos(*this, place_name, *links_.settings);
}

void CDialog_form_laybigpad_holes_expdrill::on_command(int id) {
    if (id == id_set) OnNextSet();
    else dlg_base::on_command(id);
}

void CDialog_form_laybigpad_holes_expdrill::on_ok() { OnApply(); }

void CDialog_form_laybigpad_holes_expdrill::on_cancel() {
    // Neither store() nor load() runs here, so the position is saved but the typed texts merely
    // stay in the controls.
    if (links_.settings) SaveWindowPos(*this, place_name, *links_.settings);
    hide();
}

void CDialog_form_laybigpad_holes_expdrill::showEvent(QShowEvent* event) {
    // The saved position is applied before the base class handles the show event.
    if (links_.settings) RestoreWindowPos(*this, place_name, *links_.settings);
    dlg_base::showEvent(event);
}
