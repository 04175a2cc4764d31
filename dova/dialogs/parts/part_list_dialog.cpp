/*
 * Shows the part list in a tree and turns clicks, keys and buttons into calls on the model edit_,
 * which holds the data. A command closes the in-place editor, calls the model and then copies the
 * model's cells back into the tree, either all rows or just the column that changed. Tree row r
 * stands for model row r, because show_rows fills the tree in model order. edit_row_ and
 * edit_column_ say which cell is being edited, and filling_ mutes the selection handler during a
 * refill.
 */
#include "dialogs/parts/part_list_dialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>

#include "fs/fs.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_get_pn_list;

constexpr char16_t section[] = u"CDialog_get_pn_list";

// list() casts the control with id_list to report_list and dereferences it unchecked, so this
// factory has to create exactly that type.
QWidget* make_list(QWidget* parent) { return new ui::report_list(parent); }

// Template texts, UTF-8.
#define U8(s) reinterpret_cast<const char*>(u8##s)
// Labels carry the id -1 because no code addresses them. Rectangles are left, top, width, height:
// the list spans 7 to 207, and the right-hand controls span 212 to 323 (284 + 39, 269 + 54).
const ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 200, 246}, 0, false, make_list},
    {-1, control_kind::static_text, U8("封装"), dlu_rect{212, 9, 22, 8}},
    {dlg::id_package, control_kind::combo, "", dlu_rect{235, 7, 88, 14}},
    {-1, control_kind::static_text, U8("类型"), dlu_rect{212, 25, 22, 8}},
    {dlg::id_mount, control_kind::combo, "", dlu_rect{235, 23, 45, 14}},
    {dlg::id_set_mount, control_kind::push, U8("设置"), dlu_rect{284, 22, 39, 14}},
    {dlg::id_layer, control_kind::combo, "", dlu_rect{212, 41, 68, 14}},
    {dlg::id_tht_by_layer, control_kind::push, U8("设置THT"), dlu_rect{284, 40, 39, 14}},
    {-1, control_kind::static_text, U8("位号"), dlu_rect{212, 60, 22, 8}},
    {dlg::id_pattern, control_kind::edit, "", dlu_rect{235, 58, 45, 14}},
    {dlg::id_find, control_kind::push, U8("查找"), dlu_rect{284, 58, 39, 14}},
    {-1, control_kind::static_text, "*(All)  #(Num)", dlu_rect{235, 75, 88, 8}},
    {-1, control_kind::static_text, U8("角度"), dlu_rect{212, 90, 22, 8}},
    {dlg::id_angle, control_kind::edit, "", dlu_rect{235, 88, 45, 14}},
    {dlg::id_add_angle, control_kind::push, "+", dlu_rect{212, 106, 33, 14}},
    {dlg::id_set_angle, control_kind::push, U8("设置"), dlu_rect{249, 106, 35, 14}},
    {dlg::id_modulo_180, control_kind::push, "180%", dlu_rect{288, 106, 35, 14}},
    {-1, control_kind::static_text, U8("精度"), dlu_rect{212, 127, 22, 8}},
    {dlg::id_precision, control_kind::edit, "", dlu_rect{235, 125, 45, 14}},
    {dlg::id_find_again, control_kind::push, U8("再查找"), dlu_rect{284, 125, 39, 14}},
    {dlg::id_check, control_kind::push, U8("检查"), dlu_rect{212, 145, 54, 14}},
    {dlg::id_write_csv, control_kind::push, U8("输出"), dlu_rect{269, 145, 54, 14}},
    {dlg::id_auto_name, control_kind::push, U8("自动命名"), dlu_rect{212, 163, 54, 14}},
    {dlg::id_break_apart, control_kind::push, U8("打散"), dlu_rect{269, 163, 54, 14}},
    {-1, control_kind::static_text, U8("前缀"), dlu_rect{212, 184, 22, 8}},
    {dlg::id_prefix, control_kind::edit, "", dlu_rect{235, 182, 45, 14}},
    {dlg::id_batch_name, control_kind::push, U8("批量命名"), dlu_rect{284, 182, 39, 14}},
    {dlg::id_part_layout, control_kind::push, U8("排版"), dlu_rect{212, 239, 54, 14}},
    {dlg::id_close, control_kind::push, U8("关闭"), dlu_rect{269, 239, 54, 14}},
    // Placed over a cell while it is edited.
    {dlg::id_cell_editor, control_kind::edit, "", std::nullopt, 0, true},
};
#undef U8
// The size leaves a margin of 7 around the rows: 323 + 7 = 330 across and 7 + 246 + 7 = 260 down.
const ui::dialog_template list_template{dlg::template_id, "PNs", {0, 0, 330, 260}, rows};

struct column {
    const char16_t* heading;
    int width;  // [px]
};
// An entry's position is the column number passed to part_list_edit::cell, so the order here must
// follow the col_ constants. A larger column_count needs a new entry too: a missing one is
// zero-filled, and its null heading would be turned into a string.
constexpr column columns[part_list_edit::column_count] = {
    {u" ", 0}, {u"ID", 32}, {u"PN", 50}, {u"R", 42}, {u"X", 48}, {u"Y", 48}, {u"type", 38}, {u"pkg", 46},
};

// The editor sits this far right and down of the cell's label, one pixel taller.
constexpr int editor_inset = 2;

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// The base class builds the controls from list_template first, so item() can be used throughout
// the body. The list itself stays empty until the first RefreshPartList.
CDialog_get_pn_list::CDialog_get_pn_list(part_list_links links,
                                         std::function<std::vector<std::u16string>()> layer_names,
                                         const text_lookup& lookup, QWidget* parent)
    : dlg_base(list_template, parent), edit_(std::move(links)), layer_names_(std::move(layer_names)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup);
    // Kept without the counts, because show_caption builds the window title from it anew after
    // each refill.
    title_ = LookupText(lookup, u"form_parts", u"title", u"PNs");
    setWindowTitle(QString::fromStdU16String(title_));
    set_text(id_precision, QString::fromStdU16String(GbkToWide(edit_.precision_text())));
    auto* mount = qobject_cast<QComboBox*>(item(id_mount));
    // The index is the value SetMountType stores: 0 for SMT, 1 for THT.
    mount->addItems({QStringLiteral("SMT"), QStringLiteral("THT")});
    // Qt selects the first item added to an empty box. With -1 nothing is preset, and SetMountType
    // ignores that value if the button is pressed before a choice is made.
    mount->setCurrentIndex(-1);
    set_text(id_angle, QStringLiteral("180"));
    set_text(id_pattern, QStringLiteral("*"));
    set_text(id_prefix, QStringLiteral("LED-"));

    ui::report_list& l = list();
    QStringList headings;
    for (const column& c : columns) headings << QString::fromStdU16String(c.heading);
    l.setColumnCount(part_list_edit::column_count);
    l.setHeaderLabels(headings);
    for (int i = 0; i < part_list_edit::column_count; ++i) l.setColumnWidth(i, columns[i].width);
    // Dragging a heading changes only the visual order. The code addresses cells by logical
    // column, so the col_ constants still fit.
    l.header()->setSectionsMovable(true);
    l.setUniformRowHeights(true);
    connect(&l, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { OnListClick(index.row(), index.column()); });
    connect(&l, &QTreeWidget::itemSelectionChanged, this, [this] { on_selection_changed(); });
    // The editor is placed once, in dialog coordinates, and does not travel with the list. After a
    // scroll it would cover some other cell, so it is closed.
    connect(l.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hide_editor(); });
    connect(l.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { hide_editor(); });
    // activated fires on a user's choice only. Refilling the box in show_rows therefore does not
    // come back here.
    connect(qobject_cast<QComboBox*>(item(id_package)), &QComboBox::activated, this, [this](int choice) {
        hide_editor();
        edit_.OnPackageChanged(choice);
        show_rows();
    });
    cell_editor().hide();
    cell_editor().setEnabled(false);
    fill_layers();
}

ui::report_list& CDialog_get_pn_list::list() const { return *qobject_cast<ui::report_list*>(item(id_list)); }
QLineEdit& CDialog_get_pn_list::cell_editor() const { return *qobject_cast<QLineEdit*>(item(id_cell_editor)); }

// Keeps the choice by position, not by name: with index 5 chosen and only 4 layers left, the box
// ends up with -1, which ThroughHoleByLayer ignores. An unset choice stays -1, although adding the
// first item makes Qt select it.
void CDialog_get_pn_list::fill_layers() {
    if (!layer_names_) return;
    auto* layers = qobject_cast<QComboBox*>(item(id_layer));
    const int chosen = layers->currentIndex();
    layers->clear();
    for (const std::u16string& name : layer_names_()) layers->addItem(QString::fromStdU16String(name));
    layers->setCurrentIndex(chosen < layers->count() ? chosen : -1);
}

// Drops whatever was typed; storing it is left to commit_cell. The row of -1 is what tells
// commit_cell and pre_translate that no edit is open.
void CDialog_get_pn_list::hide_editor() {
    edit_row_ = edit_column_ = -1;
    QLineEdit& e = cell_editor();
    e.hide();
    e.setEnabled(false);
}

// Starts at column 1 because column 0 is blank in each row.
void CDialog_get_pn_list::show_row(int row) {
    QTreeWidgetItem* it = list().topLevelItem(row);
    if (it == nullptr) return;
    for (int c = 1; c < part_list_edit::column_count; ++c)
        it->setText(c, QString::fromStdU16String(edit_.cell(static_cast<std::size_t>(row), c)));
}

void CDialog_get_pn_list::show_rows() {
    ui::report_list& l = list();
    // While this is set, on_selection_changed returns at once, so rebuilding the rows does not
    // select a part on the board.
    filling_ = true;
    l.setUpdatesEnabled(false);
    l.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(edit_.row_count()));
    for (std::size_t r = 0; r < edit_.row_count(); ++r) {
        QStringList cells;
        for (int c = 0; c < part_list_edit::column_count; ++c) cells << QString::fromStdU16String(edit_.cell(r, c));
        items.push_back(new QTreeWidgetItem(cells));
    }
    // The tree takes ownership of the items here, and the clear() of the next refill deletes them.
    l.addTopLevelItems(items);
    l.setUpdatesEnabled(true);
    filling_ = false;

    auto* packages = qobject_cast<QComboBox*>(item(id_package));
    packages->clear();
    for (const std::u16string& p : edit_.package_choices()) packages->addItem(QString::fromStdU16String(p));
    // Set after the filling, since the first added item gets selected by Qt. A choice of -1 leaves
    // the box blank, as after a search.
    packages->setCurrentIndex(edit_.package_choice());
    show_caption();
}

// Rewrites one column in place, so selection and scroll position survive, which a call to
// show_rows would lose. This is enough because setting the type neither adds nor reorders rows.
void CDialog_get_pn_list::show_mount_column() {
    for (int r = 0; r < static_cast<int>(edit_.row_count()); ++r)
        if (QTreeWidgetItem* it = list().topLevelItem(r))
            it->setText(part_list_edit::col_mount,
                        QString::fromStdU16String(edit_.cell(static_cast<std::size_t>(r), part_list_edit::col_mount)));
}

// As with the type column, only the texts change; a rotation change leaves the set of rows alone.
void CDialog_get_pn_list::show_rotation_column() {
    for (int r = 0; r < static_cast<int>(edit_.row_count()); ++r)
        if (QTreeWidgetItem* it = list().topLevelItem(r))
            it->setText(part_list_edit::col_rotation, QString::fromStdU16String(
                                                          edit_.cell(static_cast<std::size_t>(r), part_list_edit::col_rotation)));
}

void CDialog_get_pn_list::show_caption() { setWindowTitle(QString::fromStdU16String(edit_.caption(title_))); }

void CDialog_get_pn_list::RefreshPartList(int mode) {
    // The edited row number may mean another part after the reload, so the edit ends first.
    hide_editor();
    fill_layers();
    edit_.RefreshPartList(mode);
    show_rows();
}

// RowOfPart gives -1 for a part that is not listed; topLevelItem then returns null and nothing
// happens. If the selection changes, on_selection_changed runs as for a click and the board
// follows.
void CDialog_get_pn_list::SelectPart(int part) {
    const int row = edit_.RowOfPart(part);
    QTreeWidgetItem* it = list().topLevelItem(row);
    if (it == nullptr) return;
    list().setCurrentItem(it);
    list().scrollToItem(it);
}

void CDialog_get_pn_list::on_selection_changed() {
    if (filling_) return;
    const QList<QTreeWidgetItem*> selected = list().selectedItems();
    if (selected.isEmpty()) return;
    // selectedItems() promises no row order, so the smallest index is searched for: with rows 7, 3
    // and 5 selected, row 3 is shown on the board.
    int first = list().indexOfTopLevelItem(selected.front());
    for (QTreeWidgetItem* it : selected) first = std::min(first, list().indexOfTopLevelItem(it));
    edit_.SelectRow(first);
}

void CDialog_get_pn_list::OnListClick(int row, int column) {
    if (row < 0 || row >= static_cast<int>(edit_.row_count()) || column <= part_list_edit::col_blank) return;
    BeginCellEdit(row, column == part_list_edit::col_rotation ? part_list_edit::col_rotation : part_list_edit::col_name);
}

// Opens the editor on a name or rotation cell, or moves an open one there. A row or column outside
// that range returns false and changes nothing, which editor_key uses to detect the ends of the
// list.
bool CDialog_get_pn_list::BeginCellEdit(int row, int column) {
    if ((column != part_list_edit::col_name && column != part_list_edit::col_rotation) || row < 0 ||
        row >= static_cast<int>(edit_.row_count()))
        return false;
    ui::report_list& l = list();
    QTreeWidgetItem* it = l.topLevelItem(row);
    l.setCurrentItem(it);
    // Scrolling comes before the two assignments below, because a moving scroll bar calls
    // hide_editor, which resets both to -1. It also comes before cell_rect, so that the rectangle
    // is the final one.
    l.scrollToItem(it);
    edit_row_ = row;
    edit_column_ = column;
    const QRect cell = l.cell_rect(row, column);
    // The cell is measured in the viewport, while the editor is placed in the dialog. A 42 by 18
    // cell at (40, 60) in the dialog gives an editor at (42, 62) of 40 by 19.
    const QPoint at = l.viewport()->mapTo(this, cell.topLeft()) + QPoint(editor_inset, editor_inset);
    QLineEdit& e = cell_editor();
    e.setGeometry(at.x(), at.y(), cell.width() - editor_inset, cell.height() + 1);
    e.setText(it->text(column));
    // The list occupies the same area, so the editor must be on top of it to be seen.
    e.raise();
    e.show();
    // A disabled widget cannot take the focus, so this precedes setFocus.
    e.setEnabled(true);
    e.setFocus(Qt::OtherFocusReason);
    e.selectAll();
    return true;
}

void CDialog_get_pn_list::commit_cell() {
    if (edit_row_ < 0) return;
    const std::u16string text = cell_editor().text().toStdU16String();
    if (edit_column_ == part_list_edit::col_rotation) edit_.CommitRotation(edit_row_, text);
    else edit_.CommitName(edit_row_, text);
    // Read back from the model, so the cell shows what was stored and not what was typed: 12.34
    // appears as 12.3, and an overlong name appears cut.
    show_row(edit_row_);
}

// Enter and Tab store the text, while Up and Down move on without storing it. Tab goes from the
// name in row 4 to the rotation in row 4, then to the name in row 5.
void CDialog_get_pn_list::editor_key(int key) {
    const int row = edit_row_;
    const int column = edit_column_;
    int next_row = row;
    int next_column = column;
    if (is_enter(key)) {
        commit_cell();
        ++next_row;
    } else if (key == Qt::Key_Tab) {
        commit_cell();
        if (column == part_list_edit::col_name) next_column = part_list_edit::col_rotation;
        else {
            next_column = part_list_edit::col_name;
            ++next_row;
        }
    } else if (key == Qt::Key_Up) {
        --next_row;
    } else if (key == Qt::Key_Down) {
        ++next_row;
    }
    // Up from row 0 asks for row -1, and Down from the last row asks for one past the end. Both
    // are refused, and the editor closes.
    if (!BeginCellEdit(next_row, next_column)) hide_editor();
    // The model's commit functions pass the change to boardcore but do not redraw.
    edit_.RedrawBoard();
}

void CDialog_get_pn_list::write_csv() {
    static const ui::file_filter csv_filter[] = {{u"csv Files(*.csv)", u"*.csv"}};
    QWidget* owner = ui::main_window() != nullptr ? ui::main_window() : this;
    std::string chosen;
    ShowSaveFileDialog(owner, "Save csv", edit_.csv_folder(), csv_filter, chosen);
    // Stored as the dialog returned it, before an extension is added. After a cancel the text is
    // empty and the stored value stays.
    edit_.store_csv_folder(chosen);
    if (chosen.empty()) return;
    // A name such as "board" becomes "board.csv" here, which is the case the question below is
    // for.
    const std::string path = CsvPathOf(chosen);
    const std::filesystem::path file = dova::platform::path_from_gbk(path);
    ui::message_box& box = ui::current_message_box();
    // The save dialog asked about the name chosen, not about the one extended.
    if (path != chosen && std::filesystem::exists(file) &&
        box.show(this, QString::fromStdU16String(GbkToWide(path)) + QStringLiteral(" already exists.\nReplace it?"),
                 QStringLiteral("Save csv"), ui::box_buttons::yes_no) != ui::id_yes)
        return;
    // open_failed also stands for a failed write or commit, and a board without parts ends with no
    // message.
    switch (edit_.WriteCsv(file)) {
    case part_list_edit::csv_result::open_failed:
        box.show(this, QStringLiteral("open file error"), QStringLiteral("error"), ui::box_buttons::ok);
        break;
    case part_list_edit::csv_result::written:
        box.show(this, QStringLiteral("CSV file saved."), QStringLiteral("OK"), ui::box_buttons::ok);
        break;
    case part_list_edit::csv_result::no_parts:
        break;
    }
}

void CDialog_get_pn_list::on_command(int id) {
    using change = part_list_edit::rotation_change;
    // Any button may change or replace the rows under an open editor, so the edit ends first and
    // its text is dropped.
    hide_editor();
    switch (id) {
    case id_find:
        edit_.Find(text(id_pattern).toStdU16String());
        show_rows();
        break;
    case id_find_again:
        edit_.FindAgain(text(id_precision).toStdU16String());
        show_rows();
        break;
    case id_set_mount:
        edit_.SetMountType(cur_sel(id_mount));
        show_mount_column();
        break;
    // The three buttons share the angle box and differ only in the change passed on. They act on
    // all listed rows, whatever is selected.
    case id_add_angle:
    case id_set_angle:
    case id_modulo_180:
        edit_.ChangeRotation(id == id_add_angle ? change::add : id == id_set_angle ? change::set : change::modulo_180,
                             text(id_angle).toStdU16String());
        show_rotation_column();
        break;
    case id_check:
        edit_.Check();
        show_rows();
        break;
    case id_tht_by_layer:
        edit_.ThroughHoleByLayer(cur_sel(id_layer));
        show_rows();
        break;
    case id_write_csv: write_csv(); break;
    case id_auto_name:
        edit_.AutoName();
        show_rows();
        break;
    case id_break_apart:
        edit_.BreakApart();
        show_rows();
        break;
    case id_batch_name:
        edit_.BatchName(text(id_prefix).toStdU16String());
        show_rows();
        break;
    case id_part_layout:
        edit_.PartLayout();
        show_rows();
        break;
    case id_close: hide(); break;
    default: dlg_base::on_command(id); break;
    }
}

// Returning true swallows the event. For the editor's own keys that covers both press and release,
// so Tab does not also move the focus to the next control. Auto-repeat releases are ignored, so a
// held key moves the editor once.
bool CDialog_get_pn_list::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return dlg_base::pre_translate(event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool in_editor = edit_row_ >= 0 && cell_editor().hasFocus();
    if (in_editor && (is_enter(k) || k == Qt::Key_Tab || k == Qt::Key_Up || k == Qt::Key_Down)) {
        // Acted on at the release, so the press that began an edit elsewhere
        // does not also end it.
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) editor_key(k);
        return true;
    }
    // In a Qt dialog these presses could trigger the default button, close the window or push the
    // focused button, so they stop here.
    if (event->type() == QEvent::KeyPress && (is_enter(k) || k == Qt::Key_Escape || k == Qt::Key_Space)) return true;
    return dlg_base::pre_translate(event);
}
