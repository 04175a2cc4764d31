/*
 * Shows the size of a drawing that has been read and lets the user read it again with another
 * factor. The state lives in edit_: load copies it into the controls, store copies the controls
 * back, and a re-import runs store, reread, load and report in that order. The first show may
 * trigger a re-read by itself. OK and Cancel both end the import and differ only in the result
 * code they close with.
 */
#include "dialogs/layers/dxf_unit.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = C_Dialog_dxf_set_unit;

constexpr char16_t section[] = u"C_Dialog_dxf_set_unit";

// The frames have no ids of their own; distinct ones keep them apart for
// the helpers that find texts by id.
constexpr int id_size_frame = -2;
constexpr int id_unit_frame = -3;

constexpr ui::control_row rows[] = {
    {id_size_frame, control_kind::group_box, "Size", dlu_rect{7, 7, 172, 28}},
    {dlg::id_size, control_kind::static_text, "1111.0000 X 1111.0000", dlu_rect{14, 19, 158, 10}},
    {id_unit_frame, control_kind::group_box, "Unit", dlu_rect{7, 40, 110, 34}},
    {dlg::id_factor, control_kind::edit, "", dlu_rect{14, 53, 50, 14}},
    {dlg::id_import_texts, control_kind::check, "导入文字", dlu_rect{70, 55, 44, 10}},
    {dlg::id_reimport, control_kind::push, "重置导入", dlu_rect{125, 44, 54, 14}},
    {1, control_kind::push, "确定", dlu_rect{125, 62, 54, 14}},
    {2, control_kind::push, "取消", dlu_rect{125, 80, 54, 14}},
};
constexpr ui::dialog_template unit_template{dlg::template_id, "dxf unit", {0, 0, 186, 101}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

C_Dialog_dxf_set_unit::C_Dialog_dxf_set_unit(dxf_unit_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(unit_template, parent), edit_(std::move(links)), lookup_(lookup) {
    // Translation comes before load, so the live size and factor are the last texts written.
    TranslateDialogTextsBy(*this, section, lookup_);
    load();
}

// The edit object ends the import if no way out has.
C_Dialog_dxf_set_unit::~C_Dialog_dxf_set_unit() = default;

void C_Dialog_dxf_set_unit::load() {
    set_text(id_factor, q(edit_.factor_text));
    set_checked(id_import_texts, edit_.import_texts);
    set_text(id_size, QString::fromStdString(edit_.size_text()));
}

// The size is not copied back, since edit_ measures it from the layers at each load.
void C_Dialog_dxf_set_unit::store() {
    edit_.factor_text = text(id_factor).toStdU16String();
    edit_.import_texts = checked(id_import_texts);
}

QString C_Dialog_dxf_set_unit::text_of(std::u16string_view key, std::u16string_view def) const {
    return q(LookupText(lookup_, section, key, def));
}

void C_Dialog_dxf_set_unit::report(dxf_reread_result result) {
    switch (result) {
    case dxf_reread_result::done: break;
    case dxf_reread_result::bad_factor: {
        // The frame's caption names the field, so untranslated texts give "Unit: must be a number
        // above 0.00001". A bad factor is refused before any layer is removed, so the drawing is
        // still as it was.
        const QString field = text(id_unit_frame);
        const QString why = text_of(u"BAD_FACTOR", u"must be a number above 0.00001");
        ui::current_message_box().show(this, field + QStringLiteral(": ") + why, windowTitle(), ui::box_buttons::ok);
        item(id_factor)->setFocus();
        break;
    }
    case dxf_reread_result::read_failed:
        ui::current_message_box().show(nullptr, QStringLiteral("Open file(dxf) error."), QStringLiteral("ERROR"),
                                       ui::box_buttons::ok);
        break;
    }
}

void C_Dialog_dxf_set_unit::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A window gets a show event each time it is shown again; centring and the automatic check
    // belong to the first one only.
    if (shown_) return;
    shown_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // For a window, move() places the frame's corner, so the rectangle to centre is the one
        // with the frame.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    // An empty result means that no re-read was tried. Otherwise the factor text and the size may
    // both have changed, so load runs before any message box opens.
    const std::optional<dxf_reread_result> checked = edit_.first_show();
    load();
    if (checked) report(*checked);
}

void C_Dialog_dxf_set_unit::OnReimport() {
    // reread takes the factor and the text option from edit_, not from the controls, so what was
    // typed must be stored first.
    store();
    const dxf_reread_result result = edit_.reread();
    load();
    report(result);
}

void C_Dialog_dxf_set_unit::OnConfirm() {
    // end() acts only once, so the call from the edit object's destructor later does nothing more.
    edit_.end();
    done(ui::id_ok);
}

void C_Dialog_dxf_set_unit::OnCancelButton() {
    edit_.end();
    done(ui::id_cancel);
}

void C_Dialog_dxf_set_unit::on_command(int id) {
    if (id == id_reimport) OnReimport();
    else dlg_base::on_command(id);
}

// OK and Cancel are overridden so that both end the import before the dialog closes.
void C_Dialog_dxf_set_unit::on_ok() { OnConfirm(); }

void C_Dialog_dxf_set_unit::on_cancel() { OnCancelButton(); }
