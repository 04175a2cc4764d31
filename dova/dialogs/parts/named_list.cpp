/*
 * Runs two dialogs: a list of named objects with preview, rename, delete and clear, and a plain
 * chooser of one name. In the first, the selected row is copied into a preview index that may live
 * outside the dialog, and Delete works on that index rather than on the list's current row. Delete
 * and clear go through _select_Named and then reread the whole list, while a rename changes the
 * row's text in place. The chooser gets its names and returns its choice through Qt properties.
 */
#include "dialogs/parts/named_list.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

#include <string>

#include "dialogs/parts/library_windows.h"
#include "services/gbk_text.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;

// _select_Named's operations.
constexpr int32_t named_list_op = 2;
constexpr int32_t named_delete_op = 5;
constexpr int32_t named_rename_op = 101;
constexpr int32_t named_delete_all_op = -1;
// Names a list may hold: more is no list boardcore made.
constexpr int64_t most_names = 1 << 20;
constexpr int editor_extra_height = 5;  // [px]

#define U8(s) reinterpret_cast<const char*>(u8##s)
const ui::control_row table_rows[] = {
    {CDialog_Named_table::id_list, control_kind::list, "", dlu_rect{7, 7, 110, 170}},
    {CDialog_Named_table::id_preview, control_kind::static_text, "", dlu_rect{124, 7, 120, 120}},
    {CDialog_Named_table::id_rename, control_kind::edit, "", dlu_rect{0, 0, 100, 12}, 0, true},
    {CDialog_Named_table::id_delete, control_kind::push, U8("删除"), dlu_rect{124, 140, 58, 14}},
    {CDialog_Named_table::id_clear, control_kind::push, U8("清空"), dlu_rect{186, 140, 58, 14}},
    {1, control_kind::push, U8("确定"), dlu_rect{186, 163, 58, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{124, 163, 58, 14}, 0, true},
};
const ui::dialog_template table_template{CDialog_Named_table::template_id, U8("已命名列表"), {0, 0, 251, 184},
                                         table_rows};

const ui::control_row choice_rows[] = {
    {CDialog_sel_aname_only::id_names, control_kind::combo, "", dlu_rect{7, 7, 150, 13}},
    {1, control_kind::push, U8("确定"), dlu_rect{60, 28, 46, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{111, 28, 46, 14}},
};
const ui::dialog_template choice_template{CDialog_sel_aname_only::template_id, U8("选择"), {0, 0, 164, 49},
                                          choice_rows};
#undef U8

}  // namespace

CDialog_Named_table::CDialog_Named_table(named_list_links links, QWidget* parent)
    : dlg_base(table_template, parent), links_(std::move(links)) {
    TranslateDialogTextsBy(*this, u"CDialog_Named_table", links_.lookup);
    preview_ = ReplaceFrameWithPreview(*this, id_preview, links_.make_preview);

    // As a child of the viewport the editor shares the coordinates of visualItemRect, which later
    // places it over a row.
    rename_edit().setParent(list().viewport());
    rename_edit().hide();
    rename_row_ = -1;
    connect(&list(), &QListWidget::currentRowChanged, this, [this] { OnLbnSelchangeList(); });
    fill_list();
    list().setCurrentRow(list().count() > 0 ? 0 : -1);
    // Set by hand as well, because an empty list sends no row change and an outside index could
    // keep its earlier value.
    set_preview_index(list().currentRow());
    paint_preview();
}

QListWidget& CDialog_Named_table::list() const { return *qobject_cast<QListWidget*>(item(id_list)); }
QLineEdit& CDialog_Named_table::rename_edit() const { return *qobject_cast<QLineEdit*>(item(id_rename)); }
void* CDialog_Named_table::work() const { return links_.work ? links_.work() : nullptr; }

// Reads the outside index when one is linked, else the dialog's own; set_preview_index chooses the
// same way, so the two stay in step.
int32_t CDialog_Named_table::preview_index() const {
    return links_.preview_index != nullptr ? *links_.preview_index : own_index_;
}

void CDialog_Named_table::set_preview_index(int32_t index) {
    (links_.preview_index != nullptr ? *links_.preview_index : own_index_) = index;
}

void CDialog_Named_table::paint_preview() {
    if (preview_ != nullptr) preview_->repaint();
}

// Appends to the list without clearing it, so a refill must clear first.
void CDialog_Named_table::fill_list() {
    if (links_.core == nullptr) return;
    const char** names = nullptr;
    const int64_t n = links_.core->_select_Named(work(), named_list_op, 0, 0, 0, nullptr, reinterpret_cast<void**>(&names));
    // A count of zero or less, one above 1048576 or a null array adds no rows.
    if (n <= 0 || n > most_names || names == nullptr) return;
    // A null name still gets an empty row, so that row numbers stay equal to the core's entry
    // numbers.
    for (int64_t i = 0; i < n; ++i)
        list().addItem(QString::fromStdU16String(GbkToWide(names[i] != nullptr ? names[i] : "")));
}

void CDialog_Named_table::refill_and_select() {
    QListWidget& l = list();
    // Clearing the list changes its current row; unblocked, that would run OnLbnSelchangeList and
    // overwrite the preview index before it is read below.
    l.blockSignals(true);
    l.clear();
    fill_list();
    // Selects the entry above the old one: index 3 gives row 2, while index 0 gives -1 and is
    // raised to 0 if entries remain. After a clear from index 5, row 4 is not below the count of
    // 0, so nothing is selected.
    int32_t row = preview_index() - 1;
    if (row < 0 && l.count() > 0) row = 0;
    l.setCurrentRow(row < l.count() ? row : -1);
    l.blockSignals(false);
    l.repaint();
    // The slot did not run while signals were blocked, so the index is brought up to date here.
    set_preview_index(l.currentRow());
    paint_preview();
}

void CDialog_Named_table::OnLbnSelchangeList() {
    set_preview_index(list().currentRow());
    paint_preview();
}

void CDialog_Named_table::OnBnClickedDelete() {
    if (preview_index() < 0 || links_.core == nullptr) return;
    links_.core->_select_Named(work(), named_delete_op, preview_index(), 0, 0, nullptr, nullptr);
    refill_and_select();
}

void CDialog_Named_table::OnBnClickedClear() {
    const std::u16string question =
        LookupText(links_.lookup, u"DOVA_NEW", u"delUnrecoverable", u"Delete all? Unrecoverable!!");
    // Any answer but yes leaves the entries alone.
    if (ui::current_message_box().show(this, QString::fromStdU16String(question), QStringLiteral("info"),
                                       ui::box_buttons::yes_no) != ui::id_yes)
        return;
    if (preview_index() < 0 || links_.core == nullptr) return;
    links_.core->_select_Named(work(), named_delete_all_op, 0, 0, 0, nullptr, nullptr);
    refill_and_select();
}

void CDialog_Named_table::CommitRename() {
    QLineEdit& editor = rename_edit();
    QListWidget& l = list();
    // Commits only while the editor is open and its row is still the current one, so a text is not
    // stored under another entry.
    if (!editor.isVisible() || l.currentRow() != rename_row_) return;
    const QString name = editor.text();
    // An empty text renames nothing, but the editor still closes and the list moves on.
    if (!name.isEmpty()) {
        l.blockSignals(true);
        l.item(rename_row_)->setText(name);
        l.blockSignals(false);
        // Held in a variable because the call below gets a bare pointer into it.
        const std::string gbk = WideToGbk(name.toStdU16String());
        // For a rename the last argument is the name itself, whereas the list operation passes the
        // address of a pointer to be filled.
        if (links_.core != nullptr)
            links_.core->_select_Named(work(), named_rename_op, rename_row_, 0, 0, nullptr,
                                       reinterpret_cast<void**>(const_cast<char*>(gbk.c_str())));
    }
    editor.hide();
    // The row below becomes current in the list; the preview and Delete
    // keep the edited entry until the user picks a row.
    if (rename_row_ + 1 < l.count()) {
        l.blockSignals(true);
        l.setCurrentRow(rename_row_ + 1);
        l.blockSignals(false);
    }
}

void CDialog_Named_table::on_command(int id) {
    switch (id) {
    case id_delete: OnBnClickedDelete(); break;
    case id_clear: OnBnClickedClear(); break;
    case 1: done(1); break;
    default: break;
    }
}

void CDialog_Named_table::on_cancel() { done(2); }

bool CDialog_Named_table::pre_translate(QEvent* event) {
    const int k = ReleasedWindowKey(event);
    if (k == 0) return dlg_base::pre_translate(event);
    if (k < 0) return true;
    QWidget* focus = focusWidget();
    QLineEdit& editor = rename_edit();
    QListWidget& l = list();
    if (k == Qt::Key_Escape) {
        // Esc drops an open edit without storing it; elsewhere it is consumed without effect, so
        // it does not close the dialog.
        if (focus == &editor) editor.hide();
    } else if (focus == &l && l.currentRow() >= 0) {
        // The first Enter opens the editor over the row and remembers which row it belongs to, for
        // CommitRename to compare.
        rename_row_ = l.currentRow();
        editor.setText(l.item(rename_row_)->text());
        editor.setGeometry(l.visualItemRect(l.item(rename_row_)).adjusted(0, 0, 0, editor_extra_height));
        editor.show();
        editor.setFocus();
        editor.selectAll();
    } else if (focus == &editor) {
        CommitRename();
        // CommitRename returns early when the current row has changed, so the editor is hidden
        // here in any case.
        editor.hide();
    }
    return true;
}

CDialog_sel_aname_only::CDialog_sel_aname_only(const text_lookup& lookup, QWidget* parent)
    : dlg_base(choice_template, parent) {
    TranslateDialogTextsBy(*this, u"CDialog_sel_aname_only", lookup);
    // Stands for no choice, and remains so if the dialog ends without OK.
    setProperty("chosen_index", -1);
}

void CDialog_sel_aname_only::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A dialog can be shown more than once; without the flag the names would be added again and
    // the selection reset.
    if (filled_) return;
    filled_ = true;
    auto* box = qobject_cast<QComboBox*>(item(id_names));
    box->addItems(property("names").toStringList());
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    setProperty("chosen_index", -1);
}

void CDialog_sel_aname_only::on_ok() {
    // Stored before done, so the choice is ready when the modal run returns.
    setProperty("chosen_index", cur_sel(id_names));
    done(1);
}
