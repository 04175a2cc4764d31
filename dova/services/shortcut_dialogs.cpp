/*
 * Lists the built-in shortcuts and the user's own on two tab pages in a frame dialog, and lets the
 * user add and clear the latter. The frame creates both pages when it is first shown; each page
 * fills its list in its constructor. Create and Clear change the shortcut tables at once, not at
 * OK. Rows of the user list stand in the order of MenuCommandList, so a row number is used
 * directly as an index into it.
 */
#include "services/shortcut_dialogs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>

#include "services/gbk_text.h"
#include "services/language_table.h"
#include "services/shortcut_capture.h"
#include "services/tab_pages.h"
#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;

constexpr char16_t column_section[] = u"CDialog_form_shortcur_sys";
constexpr char16_t user_section[] = u"CDialog_form_shortcut_user";
constexpr char16_t frame_section[] = u"CDialog_form_shortcut";
constexpr int system_widths[3] = {34, 100, 340};  // [px]
constexpr int user_widths[3] = {34, 180, 340};    // [px]

// Makes the widget for the custom list rows below. The static_casts of item(id_list) to
// report_list are valid only because of this.
QWidget* make_report_list(QWidget* parent) { return new ui::report_list(parent); }
QWidget* make_tabs(QWidget* parent) { return new CSheetPageTabCtrl(parent); }

constexpr ui::control_row system_rows[] = {
    {CDialog_form_shortcur_sys::id_list, control_kind::custom, "", dlu_rect{0, 0, 332, 250}, 0, false,
     make_report_list},
    {1, control_kind::push, "OK", dlu_rect{0, 0, 50, 14}, 0, true},
    {2, control_kind::push, "Cancel", dlu_rect{0, 0, 50, 14}, 0, true},
};
constexpr ui::dialog_template system_template{CDialog_form_shortcur_sys::template_id, "", {0, 0, 332, 250},
                                              system_rows};

using user = CDialog_form_shortcut_user;
// The positions of these controls hold only until the first resizeEvent, which lays the page out
// in pixels. It finds the group box by its id -1, so no second control here should have that id.
constexpr ui::control_row user_rows[] = {
    {user::id_list, control_kind::custom, "", dlu_rect{0, 0, 332, 159}, 0, false, make_report_list},
    {-1, control_kind::group_box, "Keys", dlu_rect{0, 162, 332, 90}},
    {user::id_create, control_kind::push, "Create", dlu_rect{8, 176, 60, 14}},
    {user::id_clear, control_kind::push, "Clear", dlu_rect{8, 196, 60, 14}},
    {user::id_keys, control_kind::list, "", dlu_rect{76, 174, 248, 72}},
};
constexpr ui::dialog_template user_template{user::template_id, "", {0, 0, 332, 254}, user_rows};

constexpr ui::control_row frame_rows[] = {
    {1, control_kind::push, "OK", dlu_rect{286, 266, 50, 14}},
    {2, control_kind::push, "Cancel", dlu_rect{230, 266, 50, 14}, 0, true},
    {CDialog_form_shortcut::id_tabs, control_kind::custom, "", dlu_rect{7, 7, 329, 254}, 0, false, make_tabs},
};
constexpr ui::dialog_template frame_template{CDialog_form_shortcut::template_id, "Shortcut keys", {0, 0, 343, 287},
                                             frame_rows};

// The user page below its command list [px from the page's bottom].
constexpr int group_top_px = 150;
constexpr int button_left_px = 12, button_width_px = 90, button_height_px = 24;
// Distances up from the bottom, so the larger number lies higher: in a page 400 px high Create
// starts at 272 and Clear at 304.
constexpr int create_top_px = 128, clear_top_px = 96;
constexpr int keys_left_px = 112, keys_top_px = 132, keys_bottom_px = 12;

QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

std::u16string decimal(int value) {
    const std::string s = std::to_string(value);
    return {s.begin(), s.end()};
}

// The separator goes only between keys, as in "Ctrl+A / F5"; a command without keys gives an empty
// text.
std::u16string joined_keys(const std::vector<ShortcutKey>& keys) {
    std::u16string text;
    for (const ShortcutKey& key : keys) {
        if (!text.empty()) text += u" / ";
        text += ShortcutKeyText(key);
    }
    return text;
}

// Texts come from the language table unless the caller looks them up.
shortcut_dialog_sources with_lookup(shortcut_dialog_sources sources) {
    // Sources that the frame has already completed pass through unchanged when a page's
    // constructor calls this again.
    if (!sources.lookup) {
        // The function keeps a reference to the language table, not a copy, so the table must
        // outlive every dialog that uses it.
        sources.lookup = [&languages = sources.languages](std::u16string_view s, std::u16string_view k,
                                                          std::u16string_view d) {
            return languages.GetString(s, k, d);
        };
    }
    return sources;
}

}  // namespace

shortcut_page::shortcut_page(const ui::dialog_template& tmpl, const shortcut_dialog_sources& sources,
                             QWidget* parent)
    : dlg_base(tmpl, parent), sources_(with_lookup(sources)) {
    // Makes the page a plain child widget, so it can sit inside a tab instead of opening as a
    // window of its own.
    setWindowFlags(Qt::Widget);
}

// Qt hands an ignored key event on to the parent widget. That way Enter and Escape get past the
// page and act on the whole dialog.
void shortcut_page::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->ignore(); return;  // the frame's
    default: dlg_base::keyPressEvent(event);
    }
}

// Serves both pages but finds the list by the system page's id, so id_list must have the same
// value in both classes. The column headings come from column_section on either page; page_section
// covers only the page's other texts.
void shortcut_page::set_up_list(std::u16string_view page_section, const int (&widths)[3]) {
    TranslateDialogTexts(*this, page_section, sources_.lookup);
    auto& list = *static_cast<ui::report_list*>(item(CDialog_form_shortcur_sys::id_list));
    list.setColumnCount(3);
    list.setHeaderLabels({q(sources_.lookup(column_section, u"LIST_1", u"ID")),
                          q(sources_.lookup(column_section, u"LIST_2", u"Key")),
                          q(sources_.lookup(column_section, u"LIST_3", u"Action"))});
    for (int column = 0; column < 3; ++column) list.setColumnWidth(column, widths[column]);
}

CDialog_form_shortcur_sys::CDialog_form_shortcur_sys(const shortcut_dialog_sources& sources, QWidget* parent)
    : shortcut_page(system_template, sources, parent) {
    set_up_list(column_section, system_widths);
    // Must run before the loop, because each display_text is copied into its row once and not
    // refreshed later.
    sources_.tables.TranslateSystemShortcuts(sources_.languages);
    int number = 0;
    for (const ShortcutKey& row : sources_.tables.SystemShortcutTable()) {
        list().addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::number(++number), q(GbkToWide(row.key_name)), q(row.display_text)}));
    }
}

ui::report_list& CDialog_form_shortcur_sys::list() const { return *static_cast<ui::report_list*>(item(id_list)); }

void CDialog_form_shortcur_sys::resizeEvent(QResizeEvent* event) {
    shortcut_page::resizeEvent(event);
    list().setGeometry(rect());
}

// The order of the table calls matters: the command list is built before rows are made from it,
// marks are cleared before the first collecting call, and pruning waits until the keys of every
// listed command have been collected.
CDialog_form_shortcut_user::CDialog_form_shortcut_user(const shortcut_dialog_sources& sources, QWidget* parent)
    : shortcut_page(user_template, sources, parent) {
    set_up_list(user_section, user_widths);
    shortcut_tables& tables = sources_.tables;
    tables.BuildMenuCommandList(sources_.menu, sources_.languages, sources_.item_label);
    tables.ClearMarks();
    int number = 0;
    for (const ShortcutKey& command : tables.MenuCommandList()) {
        std::vector<ShortcutKey> keys;
        tables.CollectCommandShortcuts(keys, command.command_id);
        list().addTopLevelItem(
            new QTreeWidgetItem(QStringList{q(decimal(++number)), q(joined_keys(keys)), q(command.display_text)}));
    }
    tables.PruneUnlistedShortcuts();

    // Two signals are needed: currentItemChanged also covers moves by keyboard, while itemClicked
    // covers a click on the row that is already current. They are connected after the list is
    // filled, so adding rows does not set them off.
    connect(&list(), &QTreeWidget::currentItemChanged, this, [this] { RefreshCommandRow(marked_row()); });
    connect(&list(), &QTreeWidget::itemClicked, this, [this] { RefreshCommandRow(marked_row()); });
}

ui::report_list& CDialog_form_shortcut_user::list() const { return *static_cast<ui::report_list*>(item(id_list)); }

// Gives -1 when no row is current; RefreshCommandRow and the two button handlers test for that.
int CDialog_form_shortcut_user::marked_row() const {
    QTreeWidgetItem* current = list().currentItem();
    return current ? list().indexOfTopLevelItem(current) : -1;
}

// Rebuilds both views of one command's keys, the key box and the row's second column, from the
// tables. The key box is overwritten even when the row is not the marked one, so whoever refreshes
// several rows must do the marked one last. A row outside the command list, -1 included, changes
// nothing.
void CDialog_form_shortcut_user::RefreshCommandRow(int row) {
    shortcut_tables& tables = sources_.tables;
    if (row < 0 || row >= static_cast<int>(tables.MenuCommandList().size())) return;
    auto* keys_box = static_cast<QListWidget*>(item(id_keys));
    keys_box->clear();
    std::vector<ShortcutKey> keys;
    tables.CollectCommandShortcuts(keys, tables.MenuCommandList()[static_cast<std::size_t>(row)].command_id);
    for (const ShortcutKey& key : keys) keys_box->addItem(q(ShortcutKeyText(key)));
    if (QTreeWidgetItem* line = list().topLevelItem(row)) line->setText(1, q(joined_keys(keys)));
}

void CDialog_form_shortcut_user::on_command(int id) {
    if (id == id_create) OnCreateShortcut();
    else if (id == id_clear) OnClearShortcuts();
    else shortcut_page::on_command(id);
}

void CDialog_form_shortcut_user::OnCreateShortcut() {
    const int row = marked_row();
    if (row < 0) return;
    shortcut_tables& tables = sources_.tables;
    const std::int32_t command = tables.MenuCommandList()[static_cast<std::size_t>(row)].command_id;
    Dialog_form_shortcuts_usr_cr capture(tables, this);
    capture.title = tables.CommandPathText(command);
    capture.lookup = sources_.lookup;
    // Two ways to end without a binding: the user cancelled, or pressed OK while no usable key was
    // captured.
    if (ui::current_modal_runner().run(capture) != ui::id_ok || capture.key_code == 0) return;
    // Takes alt, ctrl, shift in that order, as LookupShortcut does. When the tables refuse the
    // binding, the rows stay as they are.
    if (!tables.BindShortcut(capture.alt, capture.ctrl, capture.shift, capture.key_code, command)) return;
    // The combination may have left another command's row.
    for (int i = 0; i < list().topLevelItemCount(); ++i) RefreshCommandRow(i);
    // The loop leaves the keys of the last row in the key box; this brings back those of the
    // marked command.
    RefreshCommandRow(row);
}

void CDialog_form_shortcut_user::OnClearShortcuts() {
    const int row = marked_row();
    if (row < 0) return;
    shortcut_tables& tables = sources_.tables;
    const std::int32_t command = tables.MenuCommandList()[static_cast<std::size_t>(row)].command_id;
    // The call in the condition does the removing, so the body is empty; it repeats until the
    // tables report nothing more to remove for this command.
    while (tables.RemoveShortcut(command)) {
    }
    // One row is enough here, unlike after a new binding, because only this command's keys were
    // asked to go.
    RefreshCommandRow(row);
}

// Everything below the list keeps its distance from the bottom edge, and the list takes the height
// that is left. In a page of 600 by 400 px the group box runs from 250 to 396, and the key box
// starts at 112, 268 and is 476 wide (600 - 112 - 12) and 120 high (132 - 12), its right margin
// being button_left_px.
void CDialog_form_shortcut_user::resizeEvent(QResizeEvent* event) {
    shortcut_page::resizeEvent(event);
    const int w = width();
    const int h = height();
    list().setGeometry(0, 0, w, h - below_list_px);
    item(-1)->setGeometry(0, h - group_top_px, w, group_top_px - 4);
    item(id_create)->setGeometry(button_left_px, h - create_top_px, button_width_px, button_height_px);
    item(id_clear)->setGeometry(button_left_px, h - clear_top_px, button_width_px, button_height_px);
    item(id_keys)->setGeometry(keys_left_px, h - keys_top_px, w - keys_left_px - button_left_px,
                               keys_top_px - keys_bottom_px);
}

// Completes the lookup before storing the sources, so the frame and both pages take their texts
// from the same function.
CDialog_form_shortcut::CDialog_form_shortcut(shortcut_dialog_sources sources, QWidget* parent)
    : dlg_base(frame_template, parent), sources_(with_lookup(std::move(sources))) {}

CSheetPageTabCtrl& CDialog_form_shortcut::tabs() const { return *static_cast<CSheetPageTabCtrl*>(item(id_tabs)); }

void CDialog_form_shortcut::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // system_ doubles as the mark that the pages exist; without this test a second show would add
    // them again.
    if (system_) return;
    TranslateDialogTexts(*this, frame_section, sources_.lookup);
    system_ = new CDialog_form_shortcur_sys(sources_, this);
    tabs().AddPage(system_, QStringLiteral("System"));
    user_ = new CDialog_form_shortcut_user(sources_, this);
    tabs().AddPage(user_, QStringLiteral("User"));
    tabs().SetActivePage(0);
    tabs().LayoutPages(1);
    // Set after the first page is activated, so that the opening selection does not call it.
    tabs().set_selection_callback([this] { OnShortcutTabChanged(); });
}

// repaint() draws at once, where update() would only queue the drawing.
void CDialog_form_shortcut::OnShortcutTabChanged() { repaint(); }
