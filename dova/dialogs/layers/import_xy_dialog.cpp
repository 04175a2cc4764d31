/*
 * Runs the placement import window as a thin shell around edit_, which holds the text, the cut
 * cells, the column roles and the settings. The handlers that load or cut text follow one path:
 * store() takes the settings from the controls, edit_ cuts the text, fill_list() rebuilds the list
 * and tell_dropped_columns() reports columns that did not fit. Import checks the settings, parses
 * the rows and passes the result to the links_.import callback. The role names sit in a list
 * shared outside the dialog, which has to be filled before titles are drawn.
 */
#include "dialogs/layers/import_xy_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <iterator>

#include "dialogs/layers/xy_import_text.h"
#include "fs/fs.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "services/xy_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CImportXYDialog;

constexpr char16_t section[] = u"CImportXYDialog";
constexpr int number_column_px = 35;
// The list's data columns are this fraction of its width each.
constexpr int column_width_parts = 10;
// Role names are read from keys 1 up to this one at most.
constexpr int max_role_names = 20;
// Serves both as the end mark in the language texts and as the fallback for a missing key, so a
// gap in the numbering ends the list too.
constexpr char16_t no_more_names[] = u"0";

enum radio_group : int { group_side = 1 };

// Builds the control behind id_list; list() relies on this type for its static_cast. Extended
// selection lets several rows be deleted at once, and uniform row heights spare Qt from measuring
// each row of a long list.
QWidget* make_list(QWidget* parent) {
    auto* list = new CxyListCtrl(parent);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformRowHeights(true);
    return list;
}

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 506, 214}, 0, false, make_list},
    {-1, control_kind::static_text, "分割符", dlu_rect{7, 230, 40, 8}},
    {dlg::id_separator, control_kind::combo, "", dlu_rect{49, 228, 44, 14}},
    {-1, control_kind::static_text, "X/Y单位", dlu_rect{99, 230, 38, 8}},
    {dlg::id_unit, control_kind::combo, "", dlu_rect{139, 228, 44, 14}},
    {-1, control_kind::static_text, "倍数", dlu_rect{189, 230, 38, 8}},
    {dlg::id_xy_multiplier, control_kind::edit, "", dlu_rect{229, 228, 36, 14}},
    {-1, control_kind::static_text, "R单位", dlu_rect{273, 230, 42, 8}},
    {dlg::id_angle_unit, control_kind::combo, "", dlu_rect{317, 228, 52, 14}},
    {-1, control_kind::static_text, "倍数", dlu_rect{375, 230, 38, 8}},
    {dlg::id_angle_multiplier, control_kind::edit, "", dlu_rect{415, 228, 36, 14}},
    {dlg::id_top, control_kind::radio, "Top", dlu_rect{7, 248, 40, 10}, group_side},
    {dlg::id_bottom, control_kind::radio, "Bottom", dlu_rect{51, 248, 50, 10}, group_side},
    {dlg::id_save_defaults, control_kind::check, "默认设置", dlu_rect{111, 248, 90, 10}},
    {dlg::id_file, control_kind::push, "文件", dlu_rect{7, 266, 50, 14}},
    {dlg::id_paste, control_kind::push, "粘贴", dlu_rect{62, 266, 50, 14}},
    {dlg::id_delete, control_kind::push, "删除", dlu_rect{117, 266, 50, 14}},
    {dlg::id_split_by_spaces, control_kind::push, "空格宽度识别", dlu_rect{172, 266, 100, 14}},
    {dlg::id_import, control_kind::push, "导入", dlu_rect{400, 266, 50, 14}},
    {dlg::id_exit, control_kind::push, "退出", dlu_rect{463, 266, 50, 14}},
};
constexpr ui::dialog_template xy_template{dlg::template_id, "对话框", {0, 0, 520, 287}, rows};

// The position in this array is the value kept in edit_.separator, so the order must match what
// the edit object expects. The first entry displays a backslash and a t, not a tab.
constexpr const char* separator_texts[xy_import_edit::separator_items] = {"\\t", ",", "|", "space"};
constexpr const char* unit_texts[] = {"mm", "micro", "inch", "mil"};
// A unit's combo index is also its index into mm_per_unit, so both tables need the same length and
// order; the assertion can check just the length.
static_assert(std::size(unit_texts) == xy_import_edit::mm_per_unit.size());

QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

QString q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

bool is_swallowed_key(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The wait cursor while an import runs.
struct wait_cursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it on every way out of the scope, and copying is deleted because a copy would restore
    // twice.
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

}  // namespace

void LoadXyColumnRoleNames(const text_lookup& lookup) {
    std::vector<std::u16string>& names = xy_column_role_names();
    // A list that is already filled is left alone, so a later call with another lookup changes
    // nothing.
    if (!names.empty()) return;
    for (int n = 1; n <= max_role_names; ++n) {
        const std::u16string key = u"xycoltype" + QString::number(n).toStdU16String();
        std::u16string name = LookupText(lookup, section, key, no_more_names);
        if (name == no_more_names) break;
        names.push_back(std::move(name));
    }
}

CImportXYDialog::CImportXYDialog(links l, QWidget* parent) : dlg_base(xy_template, parent), links_(std::move(l)) {
    TranslateDialogTextsBy(*this, section, links_.lookup);
    for (const char* text : separator_texts) combo(*this, id_separator).addItem(QString::fromLatin1(text));
    for (const char* text : unit_texts) combo(*this, id_unit).addItem(QString::fromLatin1(text));
    combo(*this, id_angle_unit).addItem(q(text_of(u"CComboBox11", u"角度")));
    combo(*this, id_angle_unit).addItem(q(text_of(u"CComboBox12", u"弧度")));

    CxyListCtrl& box = list();
    // The width is taken once, from the list's size at opening, and reused for columns added
    // later: a list 800 pixels wide gives columns of 80.
    column_width_px_ = box.width() / column_width_parts;
    // Column 0 shows the row number, so data column c of the edit object is list column c, counted
    // from 1.
    box.setColumnCount(1 + edit_.data_columns());
    box.setColumnWidth(0, number_column_px);
    for (int c = 1; c <= edit_.data_columns(); ++c) box.setColumnWidth(c, column_width_px_);
    // The names must be there before load(), which ends in show_titles() and reads them.
    LoadXyColumnRoleNames(links_.lookup);

    // This count is not updated after an import; OnImport compares against it to tell whether
    // layers have changed since the dialog opened.
    layers_at_opening_ = links_.layer_count ? links_.layer_count() : 0;
    edit_.LoadDefaults(links_.defaults_file);
    load();

    // QComboBox::activated is sent for a user's choice and not for setCurrentIndex, so load()
    // cannot set off a refill.
    connect(&combo(*this, id_separator), &QComboBox::activated, this, [this] { OnSeparatorChange(); });
    connect(&box, &CxyListCtrl::role_command, this, [this](int command) { OnRoleCommand(command); });
}

CxyListCtrl& CImportXYDialog::list() const { return *static_cast<CxyListCtrl*>(item(id_list)); }

std::u16string CImportXYDialog::text_of(const char16_t* key, const char16_t* fallback) const {
    return LookupText(links_.lookup, section, key, fallback);
}

void CImportXYDialog::box(const std::u16string& text) {
    ui::current_message_box().show(this, q(text), q(text_of(u"info", u"提示")), ui::box_buttons::ok);
}

void CImportXYDialog::load() {
    combo(*this, id_separator).setCurrentIndex(edit_.separator);
    combo(*this, id_unit).setCurrentIndex(edit_.unit);
    combo(*this, id_angle_unit).setCurrentIndex(edit_.angle_unit);
    set_text(id_xy_multiplier, q(edit_.xy_multiplier));
    set_text(id_angle_multiplier, q(edit_.angle_multiplier));
    set_checked(edit_.side == 1 ? id_bottom : id_top, true);  // the group unchecks the other
    set_checked(id_save_defaults, edit_.save_as_defaults);
    show_titles();
}

// Has to run before edit_ cuts, checks or parses anything, because edit_ sees the controls'
// current values only through this copy.
void CImportXYDialog::store() {
    edit_.separator = cur_sel(id_separator);
    edit_.unit = cur_sel(id_unit);
    edit_.angle_unit = cur_sel(id_angle_unit);
    edit_.xy_multiplier = text(id_xy_multiplier).toStdU16String();
    edit_.angle_multiplier = text(id_angle_multiplier).toStdU16String();
    edit_.side = checked(id_bottom) ? 1 : 0;
    edit_.save_as_defaults = checked(id_save_defaults);
}

void CImportXYDialog::show_titles() {
    CxyListCtrl& box = list();
    const std::vector<std::u16string>& names = xy_column_role_names();
    // The last name stands for no role and titles nothing.
    const auto named_roles = static_cast<int32_t>(names.empty() ? 0 : names.size() - 1);
    QTreeWidgetItem* head = box.headerItem();
    head->setText(0, QStringLiteral(" "));
    for (int c = 1; c < box.columnCount(); ++c) {
        const int32_t role = edit_.role(c);
        head->setText(c, role >= 0 && role < named_roles ? q(names[static_cast<std::size_t>(role)]) : QString());
    }
    // The list control keeps its own copy of the roles, refreshed here for all list_columns
    // entries and not just for the columns now shown.
    for (int c = 0; c < xy_import_edit::list_columns; ++c) box.column_roles[static_cast<std::size_t>(c)] = edit_.role(c);
    const bool radios = edit_.side_radios_shown();
    item(id_top)->setVisible(radios);
    item(id_bottom)->setVisible(radios);
}

// Rebuilds the list from the edit object's cells, one item per row. Painting is off during the
// rebuild so that the half-filled list is not drawn, and it has to be switched on again at the
// end.
void CImportXYDialog::fill_list() {
    CxyListCtrl& box = list();
    box.setUpdatesEnabled(false);
    box.clear();
    const int before = box.columnCount();
    const int columns = 1 + edit_.data_columns();
    box.setColumnCount(columns);
    // Only columns that are new get the default width, so widths the user has dragged survive.
    // Going from 11 to 14 columns sets 11, 12 and 13; with fewer columns the loop does not run.
    for (int c = before; c < columns; ++c) box.setColumnWidth(c, column_width_px_);
    QList<QTreeWidgetItem*> items;
    items.reserve(edit_.row_count());
    for (int r = 0; r < edit_.row_count(); ++r) {
        // numbers() and cells() are parallel: index r means the same row in both, and the number
        // goes in front as column 0.
        QStringList texts{QString::number(edit_.numbers()[static_cast<std::size_t>(r)])};
        for (const std::u16string& field : edit_.cells()[static_cast<std::size_t>(r)]) texts.push_back(q(field));
        items.push_back(new QTreeWidgetItem(texts));
    }
    box.addTopLevelItems(items);
    show_titles();
    box.setUpdatesEnabled(true);
}

void CImportXYDialog::tell_dropped_columns() {
    if (edit_.dropped_columns() <= 0) return;
    box(q(text_of(u"info_xycols_cut", u"%1 列超出第 127 列，未显示")).arg(edit_.dropped_columns()).toStdU16String());
}

void CImportXYDialog::OnOpenFile() {
    static const ui::file_filter all_files[] = {{u"All Files", u"*.*"}};
    std::string path;
    if (ShowOpenFileDialog(this, "Open X/Y ", links_.read_folder, all_files, path) == 1) LoadXyFile(path);
}

void CImportXYDialog::LoadXyFile(const std::string& path) {
    std::string bytes;
    switch (dova::platform::read_file_bounded(dova::platform::path_from_gbk(path), max_file_bytes, bytes)) {
    case dova::platform::bounded_read::too_large:
        box(text_of(u"info_xyfile_big", u"文件太大（超过 16 MiB）：") + GbkToWide(path));
        return;
    case dova::platform::bounded_read::cannot_read:
        box(text_of(u"info_xyfile_bad", u"无法读取文件：") + GbkToWide(path));
        return;
    case dova::platform::bounded_read::ok:
        break;
    }
    // A file of one byte or none holds no list: the rows stay.
    if (bytes.size() <= 1) return;
    // The settings are taken over only once the file is known to be usable. After that the order
    // is fixed: load_text() replaces the text, refill() cuts it and fill_list() shows the cells.
    store();
    edit_.load_text(DecodeXyText(bytes));
    edit_.refill();
    fill_list();
    tell_dropped_columns();
}

void CImportXYDialog::OnPaste() {
    std::u16string text = QGuiApplication::clipboard()->text().toStdU16String();
    // A leading byte order mark would otherwise become part of the first cell. If nothing else was
    // on the clipboard, the text is now empty and the rows stay.
    if (text.starts_with(u'\xFEFF')) text.erase(0, 1);
    if (text.empty()) return;
    store();
    edit_.load_text(std::move(text));
    edit_.refill();
    fill_list();
    tell_dropped_columns();
}

void CImportXYDialog::OnSeparatorChange() {
    store();
    // There is no load_text() here: refill() works on the text edit_ already has, now with the
    // separator just stored.
    edit_.refill();
    fill_list();
    tell_dropped_columns();
}

void CImportXYDialog::OnSplitBySpaces() {
    store();
    // Takes the place of refill() in the usual sequence, so the columns come from the spacing and
    // not from the chosen separator.
    edit_.split_by_spaces();
    fill_list();
    tell_dropped_columns();
}

void CImportXYDialog::OnDeleteRows() {
    CxyListCtrl& box = list();
    std::vector<int> selected;
    for (QTreeWidgetItem* i : box.selectedItems()) selected.push_back(box.indexOfTopLevelItem(i));
    // selectedItems() promises no row order, while the removal below depends on ascending indexes.
    std::sort(selected.begin(), selected.end());
    edit_.delete_rows(selected);
    // Rows are taken from the bottom up so that the remaining indexes stay valid: with rows 2 and
    // 5 selected, taking 2 first would turn row 5 into row 4. takeTopLevelItem hands over
    // ownership, hence the delete. The other items are not rebuilt, so they keep the numbers they
    // show.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) delete box.takeTopLevelItem(*it);
}

void CImportXYDialog::OnRoleCommand(int command_id) {
    const auto names = static_cast<int>(xy_column_role_names().size());
    // Menu commands are numbered upward from role_command_first, so the difference is the role's
    // zero-based index: the third entry gives 2. The count of names goes along, since the last
    // name means no role.
    edit_.choose_role(list().clicked_column, command_id - CxyListCtrl::role_command_first, names);
    show_titles();
}

// Runs one import. Nothing is written or parsed until check() has passed or the user has agreed to
// go on without a package column; an answer other than yes ends the import.
void CImportXYDialog::OnImport() {
    store();
    switch (edit_.check()) {
    case xy_import_check::missing_roles:
        box(text_of(u"info_xyps", u"必须完整设置 位号，x，y，外形 所在列"));
        return;
    case xy_import_check::bad_xy_multiplier:
        box(text_of(u"info_xyscale_bad", u"X/Y 倍数必须是大于 0 的数：") + edit_.xy_multiplier);
        return;
    case xy_import_check::bad_angle_multiplier:
        box(text_of(u"info_rscale_bad", u"R 倍数必须是大于 0 的数：") + edit_.angle_multiplier);
        return;
    case xy_import_check::no_package_column:
        if (ui::current_message_box().show(this, q(text_of(u"info_xyps_s", u"没有选择 外形 所在列，继续导入？ ")),
                                           q(text_of(u"info", u"提示")), ui::box_buttons::yes_no) != ui::id_yes)
            return;
        break;
    case xy_import_check::ok:
        break;
    }
    // Created after the switch, so the message boxes above appear with the normal cursor.
    const wait_cursor waiting;
    dova::platform::save_file_atomically(links_.report_file, {});
    // The defaults are saved before parsing, so they are kept even when rows are then rejected,
    // but not when a check stopped the import.
    if (edit_.save_as_defaults) edit_.SaveDefaults(links_.defaults_file);
    // Parsing comes before the rejected numbers and placement rows are fetched, as both are its
    // results.
    edit_.ParseRows(links_.bom);
    const std::vector<int32_t> rejected = edit_.rejected_numbers();
    // If the board had 6 layers at opening and the first import made it 8, the next import passes
    // 1. A count equal to the one at opening passes 0, as does a missing layer_count callback.
    const int32_t reuse = links_.layer_count && links_.layer_count() != layers_at_opening_ ? 1 : 0;
    if (links_.import) links_.import(edit_.placement_rows(), reuse, rejected, edit_.row_count());
    list().viewport()->update();
}

bool CImportXYDialog::pre_translate(QEvent* event) {
    // Both press and release are swallowed before the base class sees them, so Enter cannot start
    // an import and Esc cannot close the window.
    if (is_swallowed_key(event)) return true;
    return dlg_base::pre_translate(event);
}

void CImportXYDialog::on_command(int id) {
    switch (id) {
    case id_file: OnOpenFile(); break;
    case id_paste: OnPaste(); break;
    case id_delete: OnDeleteRows(); break;
    case id_split_by_spaces: OnSplitBySpaces(); break;
    // Import has no case here because it arrives through on_ok(); the separator combo is connected
    // directly in the constructor.
    default: dlg_base::on_command(id); break;
    }
}

// The base version is not called, so the dialog stays open for another import.
void CImportXYDialog::on_ok() { OnImport(); }
