/*
 * Lets the user tick layers, rename them in place and choose a folder; an edit object holds the
 * checks and names, and the list mirrors them. A selection change, by mouse or from the editor's
 * keys, hands the open editor's text to the edit object, reloads the rows and lays the editor over
 * the new row. Confirming passes the same text, the folder and the caller's form to the edit
 * object, and only its success stores the folder and closes the dialog.
 */
#include "dialogs/layers/layer_export.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "dialogs/layers/gerber_format.h"
#include "dialogs/layers/rename_editor.h"
#include "services/gbk_text.h"
#include "text/text.h"
#include "ui/check_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CForm_expert_sel_lay_path;

constexpr char16_t section[] = u"CForm_expert_sel_lay_path";
constexpr int row_height_px = 16;
// The editor is this much taller than the row it covers.
constexpr int editor_extra_height_px = 2;

QWidget* make_list(QWidget* parent) { return new ui::check_list(row_height_px, parent); }

QWidget* make_editor(QWidget* parent) {
    auto* e = new rename_editor(parent);
    e->hide();  // shown over a row once a row is in edit
    return e;
}

// The editor has no rectangle here, because open_editor() places it over whichever row is in edit.
constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 172, 150}, 0, false, make_list},
    {dlg::id_editor, control_kind::custom, "", std::nullopt, 0, true, make_editor},
    {dlg::id_select_all, control_kind::push, "Select All", dlu_rect{187, 7, 66, 14}},
    {dlg::id_clear_all, control_kind::push, "Clear All", dlu_rect{187, 25, 66, 14}},
    {dlg::id_format, control_kind::push, "274x Format", dlu_rect{187, 43, 66, 14}},
    {-1, control_kind::static_text, "Output folder:", dlu_rect{7, 163, 120, 8}},
    {dlg::id_folder, control_kind::edit, "", dlu_rect{7, 174, 220, 14}},
    {dlg::id_browse, control_kind::push, "...", dlu_rect{231, 174, 22, 14}},
    {1, control_kind::push, "OK", dlu_rect{145, 196, 50, 14}},
    {2, control_kind::push, "Cancel", dlu_rect{203, 196, 50, 14}},
};
constexpr ui::dialog_template export_template{dlg::template_id, "Export layers to Gerber", {0, 0, 260, 217}, rows};

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Keeps order and count, since list row i stands for name i.
std::vector<std::u16string> wide_names(const std::vector<std::string>& names) {
    std::vector<std::u16string> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.push_back(GbkToWide(n));
    return out;
}

}  // namespace

CForm_expert_sel_lay_path::CForm_expert_sel_lay_path(layer_export_form& form,
                                                     const std::vector<std::string>& layer_names, links l,
                                                     QWidget* parent)
    : dlg_base(export_template, parent), form_(form), links_(std::move(l)), edit_(wide_names(layer_names)) {
    TranslateDialogTextsBy(*this, section, links_.lookup);
    ui::check_list& box = list();
    // The editor lives in the list, so that it sits over a row and scrolls
    // with the rows.
    auto& e = static_cast<rename_editor&>(editor());
    e.setParent(box.viewport());
    e.hide();
    e.keys = [this](QEvent* event) { return EditorKey(event); };
    {
        const QSignalBlocker quiet(&box);
        for (const std::u16string& name : edit_.names()) box.addItem(q(name));
        // Starts without a current row, so no editor opens until the user picks one.
        box.setCurrentRow(-1);
    }
    // Comes before check_changed is connected, so the starting checks are not reported back as the
    // user's changes.
    load_rows();
    set_text(id_folder, q(GbkToWide(links_.last_save_folder)));

    // After the selection moved: the current row changes before it is selected.
    connect(&box, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    connect(&box, &ui::check_list::check_changed, this, [this](int row) { edit_.set_checked(row, list().is_checked(row)); });
}

ui::check_list& CForm_expert_sel_lay_path::list() const { return *qobject_cast<ui::check_list*>(item(id_list)); }

QLineEdit& CForm_expert_sel_lay_path::editor() const { return *qobject_cast<QLineEdit*>(item(id_editor)); }

int CForm_expert_sel_lay_path::selected_row() const {
    const ui::check_list& l = list();
    const QListWidgetItem* current = l.currentItem();
    // Qt can keep a current item that is no longer selected; such a row counts as none.
    return current && current->isSelected() ? l.currentRow() : -1;
}

void CForm_expert_sel_lay_path::load_rows() {
    ui::check_list& l = list();
    // Stops at the shorter of the two, so neither side is read past its end.
    for (int i = 0; i < edit_.row_count() && i < l.count(); ++i) {
        l.set_checked(i, edit_.checked(i));
        const QString name = q(edit_.names()[static_cast<std::size_t>(i)]);
        if (l.item(i)->text() != name) l.item(i)->setText(name);
    }
}

void CForm_expert_sel_lay_path::OnSelectAll() {
    edit_.set_all(true);
    load_rows();
}

void CForm_expert_sel_lay_path::OnClearAll() {
    edit_.set_all(false);
    load_rows();
}

void CForm_expert_sel_lay_path::OnSelChange() {
    const int row = selected_row();
    // Must come before open_editor(), which overwrites the editor's text: at this point it still
    // holds what was typed for the previous row.
    edit_.select(row, editor().text().toStdU16String());
    load_rows();
    open_editor(edit_.edit_row());
}

void CForm_expert_sel_lay_path::open_editor(int row) {
    QLineEdit& e = editor();
    // A negative row means that nothing is in edit.
    if (row < 0) {
        e.hide();
        return;
    }
    ui::check_list& l = list();
    // Scrolling comes first, because it moves the row and the rectangle is read afterwards.
    l.scrollToItem(l.item(row));
    const QRect r = l.item_rect(row);
    // Right of the row's check box, a little taller than the row.
    const int left = r.left() + r.height() + 1;
    // For a row at x 0, 150 wide and 16 high, left is 17 and the width 149 + 1 - 17 = 133, which
    // ends exactly at the row's right edge; the height is 18.
    e.setGeometry(left, r.top(), r.right() + 1 - left, r.height() + editor_extra_height_px);
    e.setText(q(edit_.names()[static_cast<std::size_t>(row)]));
    e.show();
    // Focus lets the next keystroke go to the name, and with all of it selected, typing replaces
    // the old one.
    e.setFocus();
    e.selectAll();
}

void CForm_expert_sel_lay_path::select_row(int row) {
    ui::check_list& l = list();
    // Silences itemSelectionChanged, so that OnSelChange() runs once, from the caller, and not a
    // second time through the signal.
    const QSignalBlocker quiet(&l);
    if (row >= 0 && row < l.count()) {
        l.setCurrentRow(row);
        return;
    }
    l.setCurrentRow(-1);
    l.clearSelection();
}

bool CForm_expert_sel_lay_path::EditorKey(QEvent* event) {
    if (event->type() != QEvent::KeyRelease) return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    // One move per stroke: a key held down moves once, when let go.
    if (k->isAutoRepeat()) return false;
    rename_key key;
    if (is_enter(k->key()) || k->key() == Qt::Key_Down) key = rename_key::down;
    else if (k->key() == Qt::Key_Up) key = rename_key::up;
    else return false;
    // Enter and Down move the same way; the edit object decides which row follows, also at the
    // ends of the list.
    select_row(edit_.row_after(key, selected_row()));
    OnSelChange();
    return true;
}

bool CForm_expert_sel_lay_path::pre_translate(QEvent* event) {
    // Enter and Esc would end the dialog: typing a name ends with Enter.
    if (event->type() != QEvent::KeyPress) return false;
    // Only the press is taken here. The release still gets to EditorKey(), where Enter commits the
    // name and moves on.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return is_enter(key) || key == Qt::Key_Escape;
}

void CForm_expert_sel_lay_path::store_folder(const QString& folder) {
    if (!links_.settings) return;
    // A folder code page 936 cannot hold is not stored as another name.
    if (const auto gbk = dova::platform::utf16_to_gbk_exact(folder.toStdU16String()))
        links_.settings->WriteString("DOVA_EXP", "gbr_path", *gbk);
}

void CForm_expert_sel_lay_path::OnBrowseFolder() {
    const QString title = q(LookupText(links_.lookup, u"DOVA_EXP", u"sel_path", u"Select Folder"));
    const std::optional<QString> chosen = ui::current_file_dialogs().choose_folder(this, title, text(id_folder));
    // A cancelled choice falls back to the folder already in the field, which is then stored like
    // a chosen one.
    const QString folder = chosen ? *chosen : text(id_folder);
    set_text(id_folder, folder);
    store_folder(folder);
    raise();
    activateWindow();
}

void CForm_expert_sel_lay_path::OnGerberFormat() {
    // The format form is built on the settings file, so without one the button does nothing.
    if (!links_.settings) return;
    CGBR_Out_fmt_form format(*links_.settings, links_.lookup, this);
    ui::current_modal_runner().run(format);
}

void CForm_expert_sel_lay_path::OnConfirm() {
    const QString folder = text(id_folder);
    // A rename still open has not been committed by a selection change, so its text goes along
    // here.
    const bool ok = edit_.confirm(editor().text().toStdU16String(), folder.toStdU16String(), form_);
    // Also runs when confirming fails, so the list shows the names as the edit object left them.
    load_rows();
    if (!ok) {
        ui::current_message_box().show(this, QStringLiteral("path does not exist "), QStringLiteral("ERROR"),
                                       ui::box_buttons::ok);
        return;
    }
    store_folder(folder);
    done(ui::id_ok);
}

void CForm_expert_sel_lay_path::on_command(int id) {
    switch (id) {
    case id_select_all: OnSelectAll(); break;
    case id_clear_all: OnClearAll(); break;
    case id_browse: OnBrowseFolder(); break;
    case id_format: OnGerberFormat(); break;
    default: dlg_base::on_command(id);
    }
}

// The base handler is not called, so the dialog stays open unless OnConfirm() ends it.
void CForm_expert_sel_lay_path::on_ok() { OnConfirm(); }
