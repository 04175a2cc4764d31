/*
 * Edits layer names in place by laying one line editor over the selected row of a list. Each
 * selection change goes through OnLbnSelchangeList, which passes the current layer and changed
 * visibility on to the board and then calls BeginEdit; that stores the previous row's text before
 * it moves the editor. The editor's keys are caught by EditorKey and lead into the same path.
 * Names are written to the caller's vector and visibility to the board as the user goes, so Cancel
 * takes neither back.
 */
#include "dialogs/layers/layer_rename.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "dialogs/layers/view_box.h"
#include "dialogs/layers/rename_editor.h"
#include "services/gbk_text.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = LayerNamesChange2;

constexpr char16_t section[] = u"LayerNamesChange2";
constexpr int row_height_px = 16;

QWidget* make_list(QWidget* parent) { return new CVIEWBOX(row_height_px, parent); }

QWidget* make_editor(QWidget* parent) {
    auto* e = new rename_editor(parent);
    e->setFrame(false);
    // Shown over a row once a row is in edit.
    e->hide();
    return e;
}

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 186, 186}, 0, false, make_list},
    {dlg::id_edit, control_kind::custom, "", std::nullopt, 0, false, make_editor},
    {1, control_kind::push, "确定", dlu_rect{87, 200, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{143, 200, 50, 14}},
};
constexpr ui::dialog_template rename_template{dlg::template_id, "ReName", {0, 0, 200, 221}, rows};

// The dialog whose list a left-button release in a rename list reaches.
QPointer<LayerNamesChange2>& open_dialog() {
    // QPointer turns null by itself when the dialog is destroyed, so a later release finds no
    // dialog instead of a dangling pointer.
    static QPointer<LayerNamesChange2> open;
    return open;
}

bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

LayerNamesChange2::LayerNamesChange2(std::vector<std::string>& working_names, links l, QWidget* parent)
    : dlg_base(rename_template, parent), names_(working_names), links_(std::move(l)) {
    CVIEWBOX& box = list();
    CVIEWBOX::links view;
    view.working_names = &names_;
    view.record = [this](int row) { return links_.record ? links_.record(row) : nullptr; };
    view.layer_count = [this] { return layer_rows(); };
    view.right_click = [this](int row) { RightClick(row); };
    // Clicking the row that is already selected changes no selection, so the release itself puts
    // that row into edit.
    view.left_up = [](QPoint) {
        LayerNamesChange2* d = OpenDialog();
        if (d && d->selected_row() >= 0) d->BeginEdit(d->selected_row());
    };
    box.set_links(std::move(view));
    connect(&box, &CVIEWBOX::sel_change, this, [this] { OnLbnSelchangeList(); });
    box.set_double_click_hook([this](QPoint pos) { OnLbnDblclkList(pos); });

    // The editor lives in the list, so that it can sit over a row and
    // scrolls with the rows.
    auto& edit = static_cast<rename_editor&>(editor());
    edit.setParent(box.viewport());
    // An explicitly hidden child does not appear together with its parent; BeginEdit shows it once
    // a row has been chosen.
    edit.hide();
    edit.keys = [this](QEvent* event) { return EditorKey(event); };
}

LayerNamesChange2* LayerNamesChange2::OpenDialog() { return open_dialog().data(); }

CVIEWBOX& LayerNamesChange2::list() const { return *qobject_cast<CVIEWBOX*>(item(id_list)); }

QLineEdit& LayerNamesChange2::editor() const { return *qobject_cast<QLineEdit*>(item(id_edit)); }

int LayerNamesChange2::selected_row() const {
    const CVIEWBOX& l = list();
    const QListWidgetItem* current = l.currentItem();
    // Qt keeps the current item and the selection apart, so a current row counts only while it is
    // also selected.
    return current && current->isSelected() ? l.currentRow() : -1;
}

int LayerNamesChange2::layer_rows() const {
    const int layers = links_.layer_count ? links_.layer_count() : 0;
    // The names and the board's layers can differ in number; the smaller count keeps row loops
    // from asking the links for a layer that does not exist.
    return std::min(layers, list().count());
}

void LayerNamesChange2::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        TranslateDialogTextsBy(*this, section, lookup);
        open_dialog() = this;
    }
    CVIEWBOX& l = list();
    // A later show keeps the rows, their checks and the row in edit.
    if (l.count() > 0) return;
    {
        // No selection or check signal may reach the board while the rows are still being built
        // from its state.
        const QSignalBlocker quiet(&l);
        const int layers = links_.layer_count ? links_.layer_count() : 0;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            l.addItem(QString::fromStdU16String(GbkToWide(names_[i])));
            const int layer = static_cast<int>(i);
            l.set_checked(layer, layer < layers && links_.get_layer_draw && links_.get_layer_draw(layer) != 0);
        }
    }
    const int main_row = links_.selected_row ? links_.selected_row() : -1;
    // A main window row past the end of the list counts as no selection.
    SelectRow(main_row < l.count() ? main_row : -1);
    OnLbnSelchangeList();
}

void LayerNamesChange2::SelectRow(int row) {
    CVIEWBOX& l = list();
    if (row >= 0 && row < l.count()) {
        l.setCurrentRow(row);
        return;
    }
    l.setCurrentRow(-1);
    l.clearSelection();
}

void LayerNamesChange2::BeginEdit(int row) {
    // Must come first: the lines below overwrite both m_editRow and the text that belongs to the
    // old row.
    CommitEdit();
    const CVIEWBOX& l = list();
    if (row < 0 || row >= l.count() || static_cast<std::size_t>(row) >= names_.size()) return;
    m_editRow = row;
    const QRect r = l.item_rect(row);
    const int h = r.height();
    QLineEdit& edit = editor();
    edit.setText(QString::fromStdU16String(GbkToWide(names_[static_cast<std::size_t>(row)])));
    // Leaves the row's first 2h+2 pixels uncovered and ends at its right edge. A row at left 0,
    // 200 wide and 16 high gives an editor at x 34, 166 wide and 17 high.
    edit.setGeometry(r.left() + 2 * h + 2, r.top(), r.width() - 2 * h - 2, h + 1);
    edit.show();
    edit.setFocus();
    edit.selectAll();
}

void LayerNamesChange2::CommitEdit() {
    // Before the first edit m_editRow is -1 and there is nothing to store. It is not reset
    // afterwards, so a repeated commit just writes the editor's text to the same row again.
    if (m_editRow < 0 || static_cast<std::size_t>(m_editRow) >= names_.size()) return;
    names_[static_cast<std::size_t>(m_editRow)] = WideToGbk(editor().text().toStdU16String());
    list().viewport()->update();  // the row shows the working name
}

void LayerNamesChange2::OnLbnSelchangeList() {
    const int now = selected_row();
    // Has to be worked out before set_selected_row makes the two rows equal.
    bool changed = now != (links_.selected_row ? links_.selected_row() : -1);
    if (links_.set_selected_row) links_.set_selected_row(now);
    if (links_.set_cur_layer) links_.set_cur_layer(now);
    const CVIEWBOX& l = list();
    for (int i = 0; i < layer_rows(); ++i) {
        const layer_para_ex* record = links_.record ? links_.record(i) : nullptr;
        const bool on = l.is_checked(i);
        // Only layers whose visible flag differs from the check are written, so a plain move
        // between rows changes no visibility, and the board is redrawn once at most.
        if (!record || (record->visible != 0) == on) continue;
        if (links_.set_layer_draw) links_.set_layer_draw(i, on ? 1 : 0);
        changed = true;
    }
    if (changed && links_.redraw_board) links_.redraw_board();
    // With no row selected the editor stays over its old row and m_editRow keeps pointing there.
    if (now >= 0) BeginEdit(now);
}

void LayerNamesChange2::OnLbnDblclkList(QPoint pos) {
    const int sel = selected_row();
    if (sel < 0) return;
    CVIEWBOX& l = list();
    const QRect r = l.item_rect(sel);
    // For a row at left 0, 200 wide and 16 high this is 18 pixels: a double click at x 181 shows
    // the one layer alone, one at x 182 only redraws.
    const int right_end_px = r.height() + 2;  // the row's last pixels keep every layer's visibility
    if (pos.x() < r.left() + r.width() - right_end_px) {
        for (int i = 0; i < l.count(); ++i) l.set_checked(i, i == sel);
        for (int i = 0; i < layer_rows(); ++i)
            if (links_.set_layer_draw) links_.set_layer_draw(i, i == sel ? 1 : 0);
    }
    if (links_.redraw_board) links_.redraw_board();
}

void LayerNamesChange2::RightClick(int row) {
    if (links_.set_layer_draw) links_.set_layer_draw(row, 1);
    if (links_.redraw_board) links_.redraw_board();
}

bool LayerNamesChange2::EditorKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    const int key = k->key();
    if (event->type() == QEvent::KeyPress) {
        // Enter and Esc would end the dialog and Tab would move the focus:
        // these keys act on their release.
        return is_enter(key) || key == Qt::Key_Escape || key == Qt::Key_Tab;
    }
    // One action per stroke: a key held down acts once, when let go.
    if (k->isAutoRepeat()) return false;
    CVIEWBOX& l = list();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Down: {
        const int sel = selected_row();
        if (sel < 0) return true;
        // Stored here because a move past the last row selects nothing, and then no BeginEdit
        // follows to do it.
        CommitEdit();
        // There is no wrap-around: after the last row nothing is selected, and further Tab or Down
        // strokes stop at the test above.
        SelectRow(sel + 1 < l.count() ? sel + 1 : -1);
        OnLbnSelchangeList();
        return true;
    }
    case Qt::Key_Up: {
        CommitEdit();
        const int sel = selected_row();
        // From row 0, or with nothing selected, Up leaves no row selected.
        SelectRow(sel > 0 ? sel - 1 : -1);
        OnLbnSelchangeList();
        return false;
    }
    // Both halves of the stroke are consumed, so Esc pressed in the editor does not close the
    // dialog.
    case Qt::Key_Escape: return true;
    default:
        if (!is_enter(key)) return false;
        on_ok();
        return true;
    }
}

void LayerNamesChange2::on_ok() {
    // A row stays in edit after Up, Down or Tab left no row selected; what
    // was typed there is kept too.
    CommitEdit();
    dlg_base::on_ok();
}
