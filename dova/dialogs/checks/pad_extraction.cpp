/*
 * Binds the pad extraction window to a pad_extraction_edit, which holds the choices and does the
 * work. InitLayerChoices carries that object's state into the controls, and RunExtraction carries
 * the controls back before the search starts. A combo row number doubles as a layer index, so the
 * lists have to be refilled whenever the board's layers change.
 */
#include "dialogs/checks/pad_extraction.h"

#include <QComboBox>

#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cform_auto_get_pads;

constexpr char16_t section[] = u"cform_auto_get_pads";

// The silk label and the combine box share the position 7, 63, so only one of them can be on view
// at a time.
constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text, "signal", dlu_rect{7, 9, 40, 8}},
    {dlg::id_signal, control_kind::combo, "", dlu_rect{50, 7, 110, 14}},
    {-1, control_kind::static_text, "mask", dlu_rect{7, 27, 40, 8}},
    {dlg::id_mask, control_kind::combo, "", dlu_rect{50, 25, 110, 14}},
    {-1, control_kind::static_text, "drill", dlu_rect{7, 45, 40, 8}},
    {dlg::id_drill, control_kind::combo, "", dlu_rect{50, 43, 110, 14}},
    {-1, control_kind::static_text, "silk", dlu_rect{7, 63, 40, 8}, 0, true},
    {dlg::id_silk, control_kind::combo, "", dlu_rect{50, 61, 110, 14}, 0, true},
    {dlg::id_combine, control_kind::check, "\xe7\xbb\x84\xe5\x90\x88pad", dlu_rect{7, 63, 80, 10}},
    {-1, control_kind::static_text, "\xe5\xad\x94\xe7\x9b\xb4\xe5\xbe\x84>", dlu_rect{7, 81, 40, 8}},
    {dlg::id_hole_limit, control_kind::custom, "", dlu_rect{50, 79, 60, 14}, 0, false, cEdit_setx::make},
    {-1, control_kind::static_text, "\xe9\x98\xbb\xe7\x84\x8a\xe6\x94\xbe\xe5\xa4\xa7", dlu_rect{7, 99, 40, 8}},
    {dlg::id_mask_add, control_kind::custom, "", dlu_rect{50, 97, 60, 14}, 0, false, cEdit_setx::make},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{113, 118, 47, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{62, 118, 47, 14}, 0, true},
};
constexpr ui::dialog_template extraction_template{dlg::template_id, "\xe6\x8f\x90\xe5\x8f\x96PAD", {0, 0, 167, 139}, rows};

// The cast gives null for anything but a combo box, so id must be one of the four combo ids in the
// rows above.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

cform_auto_get_pads::cform_auto_get_pads(pad_extraction_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(extraction_template, parent), edit_(std::move(links)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup);
    // activated fires on a user's pick and not on setCurrentIndex, so blanking a box from the
    // handler does not call it again. Silk is left out because its list gets no "NULL NULL" row.
    for (int id : {id_signal, id_mask, id_drill})
        connect(&combo(*this, id), &QComboBox::activated, this, [this, id](int) { ClearNullChoice(id); });
}

void cform_auto_get_pads::InitLayerChoices() {
    // Comes first: the names and the preselected rows used below are made by this call.
    edit_.InitLayerChoices();
    for (int id : {id_signal, id_mask, id_silk, id_drill}) {
        QComboBox& c = combo(*this, id);
        c.clear();
        for (const std::u16string& name : edit_.layer_names()) c.addItem(QString::fromStdU16String(name));
        // Added after the names, so its row equals the layer count: with 5 layers they take rows 0
        // to 4 and "NULL NULL" is row 5, which ClearNullChoice turns into -1.
        if (id != id_silk) c.addItem(QString::fromLatin1(pad_extraction_edit::null_row));
    }
    combo(*this, id_signal).setCurrentIndex(edit_.signal);
    combo(*this, id_mask).setCurrentIndex(edit_.mask);
    combo(*this, id_drill).setCurrentIndex(edit_.drill_layer);
    combo(*this, id_silk).setCurrentIndex(-1);
    set_text(id_hole_limit, QString::fromStdU16String(edit_.hole_limit));
    set_text(id_mask_add, QString::fromStdU16String(edit_.mask_add));
}

void cform_auto_get_pads::ClearNullChoice(int id) {
    QComboBox& c = combo(*this, id);
    if (edit_.ClearNullChoice(c.currentIndex()) < 0) c.setCurrentIndex(-1);
}

bool cform_auto_get_pads::RunExtraction() {
    edit_.signal = cur_sel(id_signal);
    edit_.mask = cur_sel(id_mask);
    edit_.silk = cur_sel(id_silk);
    edit_.drill_layer = cur_sel(id_drill);
    // A row past the layers stands for none, however it was chosen.
    for (int32_t* choice : {&edit_.signal, &edit_.mask, &edit_.silk, &edit_.drill_layer})
        *choice = edit_.ClearNullChoice(*choice);
    edit_.combine = checked(id_combine);
    edit_.hole_limit = text(id_hole_limit).toStdU16String();
    // Both lengths go over as typed; they are parsed, with the display unit of that moment, inside
    // the extraction.
    edit_.mask_add = text(id_mask_add).toStdU16String();
    showMinimized();
    const bool found = edit_.RunExtraction();
    hide();
    // Shown again by the command, it comes back at its size.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    return found;
}

// The result is dropped because the window hides whether or not pads were found.
void cform_auto_get_pads::on_ok() { RunExtraction(); }

void cform_auto_get_pads::on_cancel() { hide(); }
