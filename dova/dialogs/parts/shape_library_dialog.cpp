/*
 * Runs the window that keeps shape libraries: library files on the left, the templates of the
 * chosen one on the right, and commands that add, rename, delete and match them against the board.
 * Data flows from the library folder to library_rows_, from the current library through boardcore
 * to entries_, and from there to the list, where row r shows entries_[r]. Almost every command
 * goes through _select_Named_Part, told apart by its code. Code that refills or reselects rows
 * sets programmatic_ to silence the list signals, then updates the preview itself. Parts built by
 * adding a template are remembered in built_groups_ and broken apart when the window closes.
 */
#include "dialogs/parts/shape_library_dialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "common/layer_para_ex.h"
#include "common/part_list_record.h"
#include "dialogs/pads/shape_libraries.h"
#include "dialogs/pads/shape_library_names.h"
#include "dialogs/parts/library_merge.h"
#include "dialogs/parts/library_windows.h"
#include "fs/fs.h"
#include "services/edited_library.h"
#include "services/gbk_text.h"
#include "services/image_pack.h"
#include "services/number_edit.h"
#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_LibShape_table;

// Key under which the translated texts are looked up. The settings calls spell the same name again
// as a narrow string, so a change here does not move the stored filter.
constexpr char16_t section[] = u"CDialog_LibShape_table";

// _select_Named_Part's codes.
namespace codes {
constexpr int32_t list = 2;
constexpr int32_t edit = 5;
constexpr int32_t match = 6;
// Takes the new name as the first text and the library file as the second; code 5 takes them the
// other way round.
constexpr int32_t store = 11;
constexpr int32_t open_editor = 31;
// These two bracket the loop of FindReplaceAll. A match of the current template alone is sent
// without them.
constexpr int32_t batch_begin = 601;
constexpr int32_t batch_end = 602;
// Sent after both kinds of matching run, so that the next run starts without the pattern of this
// one.
constexpr int32_t release_extra = 6001;
}  // namespace codes
// Operations of code 5.
constexpr int32_t edit_remove = 0;
constexpr int32_t edit_rename = 10;
// Results of code 11 that stored nothing.
constexpr int64_t store_refused = 0;
// These two results get a message each, 0 ends the command silently, and OnBnClickedAddSelection
// takes every other value as stored.
constexpr int64_t store_no_ready_pads = 1;
constexpr int64_t store_no_pads = 2;
// The part builder's steps (_s_gbr_to_cad) and the tolerance's operation.
constexpr int32_t build_parts = 5001;
// Takes a list of part record indexes ended by -1, as BreakAllParts builds it.
constexpr int32_t break_parts = 5009;
// Goes to _givePsName_single with part -1 and a pointer to a double, not to _s_gbr_to_cad as the
// two steps above do.
constexpr int32_t store_tolerance = 102;
// While parts are built here only pins and outline are drawn.
constexpr std::array<int32_t, 6> building_flags{1, 0, 1, 0, 0, 0};
// The layers below are the two pads layers, never an auxiliary one.
constexpr int first_auxiliary_layer = 2;
// Texts are read up to these lengths [characters].
constexpr int max_filter_chars = 1020;
// Holds for the name of an added template, both as the edit's limit and as a cut when the text is
// read.
constexpr int max_name_chars = 120;
// Templates a summary may hold: more is no list boardcore made.
constexpr int64_t most_templates = 1 << 20;
// The in-place editors stand this much taller than the row [px].
constexpr int editor_extra_height = 5;

// Several rows can be selected, but the commands and the preview work on the topmost selected row,
// see first_selected_row.
QWidget* make_templates(QWidget* parent) {
    auto* l = new ui::report_list(parent);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setRootIsDecorated(false);
    return l;
}

// In C++20 a u8 literal is an array of char8_t, which does not convert to const char*; the cast
// lets the table hold the UTF-8 texts. Undefined again right after the table.
#define U8(s) reinterpret_cast<const char*>(u8##s)
// Rectangles are in dialog units. The constructor shows the precision controls and two of the find
// buttons itself, and begin_rename shows the two rename editors, which is why their rectangles
// here are only placeholders. Id 1 is the OK button that on_command handles.
const ui::control_row rows[] = {
    {dlg::id_libraries, control_kind::list, "", dlu_rect{7, 22, 108, 168}},
    {-1, control_kind::static_text, U8("元件库"), dlu_rect{7, 8, 28, 10}},
    {dlg::id_library_filter, control_kind::edit, "", dlu_rect{36, 6, 79, 13}},
    {dlg::id_new_library, control_kind::push, U8("新建"), dlu_rect{7, 194, 34, 14}},
    {dlg::id_delete_library, control_kind::push, U8("删除"), dlu_rect{44, 194, 34, 14}},
    {dlg::id_merge, control_kind::push, U8("合并到"), dlu_rect{81, 194, 34, 14}},
    {dlg::id_templates, control_kind::custom, "", dlu_rect{122, 22, 190, 168}, 0, false, make_templates},
    {-1, control_kind::static_text, U8("查找"), dlu_rect{122, 8, 22, 10}},
    {dlg::id_template_filter, control_kind::edit, "", dlu_rect{146, 6, 100, 13}},
    {dlg::id_delete_template, control_kind::push, U8("删除"), dlu_rect{122, 194, 22, 14}},
    {dlg::id_preview, control_kind::static_text, "", dlu_rect{318, 22, 120, 118}},
    {-1, control_kind::static_text, U8("新加名称:"), dlu_rect{148, 196, 38, 10}},
    {dlg::id_new_name, control_kind::edit, "", dlu_rect{188, 194, 58, 13}},
    {dlg::id_add_selection, control_kind::push, U8("选择新建添加"), dlu_rect{249, 194, 63, 14}},
    {dlg::id_edit, control_kind::push, U8("编辑"), dlu_rect{318, 212, 58, 14}},
    {1, control_kind::push, U8("确定"), dlu_rect{380, 212, 58, 14}},
    {dlg::id_layer_box, control_kind::combo, "", dlu_rect{318, 144, 120, 13}},
    {dlg::id_precision_label, control_kind::static_text, U8("查找精度:"), dlu_rect{318, 162, 40, 10}, 0, true},
    {dlg::id_precision, control_kind::custom, "", dlu_rect{360, 160, 78, 13}, 0, true, cEdit_setx::make},
    {dlg::id_find_all, control_kind::push, U8("查找替换"), dlu_rect{318, 176, 58, 14}, 0, true},
    {dlg::id_find_current, control_kind::push, U8("查找替换当前"), dlu_rect{380, 176, 58, 14}},
    {dlg::id_find_all_2, control_kind::push, U8("查找替换2"), dlu_rect{318, 193, 58, 14}},
    {dlg::id_find_current_2, control_kind::push, U8("查找替换当前2"), dlu_rect{380, 193, 58, 14}},
    {1274, control_kind::push, "^", dlu_rect{300, 6, 12, 12}, 0, true},
    {1275, control_kind::push, "V", dlu_rect{286, 6, 12, 12}, 0, true},
    {1276, control_kind::push, "^", dlu_rect{272, 6, 12, 12}, 0, true},
    {1277, control_kind::push, "^", dlu_rect{258, 6, 12, 12}, 0, true},
    {1322, control_kind::list, "", dlu_rect{7, 22, 10, 10}, 0, true},
    {dlg::id_library_rename, control_kind::edit, "", dlu_rect{0, 0, 60, 12}, 0, true},
    {dlg::id_template_rename, control_kind::edit, "", dlu_rect{0, 0, 60, 12}, 0, true},
};
const ui::dialog_template library_template{dlg::template_id, "f", {0, 0, 445, 232}, rows};
#undef U8

QString q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }
QString from_gbk(const std::string& s) { return QString::fromStdU16String(GbkToWide(s)); }

void tell(QWidget* parent, const QString& text) {
    ui::current_message_box().show(parent, text, QStringLiteral("info"), ui::box_buttons::ok);
}

}  // namespace

// The order matters: the columns, the preview, the editors and the signal connections are set up
// first, and RefillLibraries comes last because it reads the filter edits and fills both lists,
// the layer box and the preview.
CDialog_LibShape_table::CDialog_LibShape_table(shape_library_links links, QWidget* parent)
    : dlg_base(library_template, parent), links_(std::move(links)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, links_.lookup);

    ui::report_list& list = templates();
    list.setColumnCount(column_count);
    list.setHeaderLabels({QStringLiteral("id"), QStringLiteral("N"), QStringLiteral("PN"), QStringLiteral("F")});
    const int w = list.width();
    // The shares add up to 285, so the columns fill the list: at 570 pixels they get 60, 120, 280
    // and 110. The integer division rounds down, so the sum does not exceed the width.
    for (const auto& [c, share] : {std::pair{0, 30}, {1, 60}, {2, 140}, {3, 55}}) list.setColumnWidth(c, w * share / 285);
    list.header()->setSectionsClickable(true);
    connect(list.header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
    // Selections made by code are skipped here; each such path calls UpdatePreview once its rows
    // are final, instead of repainting for every step in between.
    connect(&list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!programmatic_) UpdatePreview();
    });

    // The preview takes the frame's place, with its rectangle and id.
    preview_ = ReplaceFrameWithPreview(*this, id_preview, links_.make_preview);

    for (int id : {id_find_all, id_find_current, id_precision_label, id_precision}) item(id)->show();
    // The tolerance is kept in mils and shown in display units, f of them per inch. With 2 mils, f
    // = 1000 gives 2.00 and f = 25.4 gives 0.0508; the larger the unit, the more decimals are
    // needed to keep the value. precision_inches reverses this.
    const double f = links_.unit_factor ? links_.unit_factor() : 1000.0;
    const double value = links_.find_tolerance_mils * f * 0.001;
    char text[64];
    std::snprintf(text, sizeof text, f > 100 ? "%.02f" : (f > 10 ? "%.04f" : "%.05f"), value);
    set_text(id_precision, QString::fromLatin1(text));

    // The caption is dropped only when the image could be loaded, so the button keeps its text
    // otherwise.
    if (auto* b = qobject_cast<QPushButton*>(item(id_delete_template))) {
        const QImage sub = LoadPackImage("sub_1.bmp");
        if (!sub.isNull()) {
            b->setIcon(QIcon(QPixmap::fromImage(sub)));
            b->setText({});
        }
    }

    // The in-place editors ride on their lists.
    item(id_library_rename)->setParent(libraries().viewport());
    item(id_template_rename)->setParent(list.viewport());
    for (int id : {id_library_filter, id_template_filter})
        qobject_cast<QLineEdit*>(item(id))->setMaxLength(max_filter_chars);
    qobject_cast<QLineEdit*>(item(id_new_name))->setMaxLength(max_name_chars);
    // textChanged also fires when code sets a different text. showEvent relies on that to refill
    // the lists by setting the stored filter.
    connect(qobject_cast<QLineEdit*>(item(id_library_filter)), &QLineEdit::textChanged, this,
            [this] { RefillLibraries(); });
    connect(qobject_cast<QLineEdit*>(item(id_template_filter)), &QLineEdit::textChanged, this, [this] {
        FillTemplateList();
        UpdatePreview();
    });
    connect(&libraries(), &QListWidget::currentRowChanged, this, [this] {
        if (!programmatic_) OnLbnSelchangeLibraries();
    });
    auto* layer_box = qobject_cast<QComboBox*>(item(id_layer_box));
    // activated fires for a choice by the user, not for setCurrentIndex, so fill_layer_box can
    // empty and refill the box without losing the remembered choice.
    connect(layer_box, qOverload<int>(&QComboBox::activated), this, [this](int i) { setProperty("category", i); });
    for (int id : {id_library_rename, id_template_rename})
        qobject_cast<QLineEdit*>(item(id))->installEventFilter(this);

    match_mode_ = 0;
    RefillLibraries();
}

CDialog_LibShape_table::~CDialog_LibShape_table() = default;

QListWidget& CDialog_LibShape_table::libraries() const { return *qobject_cast<QListWidget*>(item(id_libraries)); }

ui::report_list& CDialog_LibShape_table::templates() const {
    return *qobject_cast<ui::report_list*>(item(id_templates));
}

// Asked again for every call to boardcore: the window is not modal, so the current board can
// change while it is open.
void* CDialog_LibShape_table::work() const { return links_.work ? links_.work() : nullptr; }

std::u16string CDialog_LibShape_table::text_of(std::u16string_view key, std::u16string_view def) const {
    return LookupText(links_.lookup, section, key, def);
}

// Read from library_rows_, which runs parallel to the list rows. An empty result means that no
// library is chosen, and the commands return on it.
std::u16string CDialog_LibShape_table::current_library() const {
    const int row = libraries().currentRow();
    return row >= 0 && row < static_cast<int>(library_rows_.size()) ? library_rows_[static_cast<std::size_t>(row)]
                                                                     : std::u16string();
}

// The path as code page 936 bytes, the form boardcore is given. Empty when there is no library
// store or the store knows no path for the name.
std::string CDialog_LibShape_table::library_file(const std::u16string& name) const {
    if (links_.libraries == nullptr) return {};
    const std::optional<std::filesystem::path> path = links_.libraries->LibraryPath(name);
    return path ? dova::platform::gbk_from_path(*path) : std::string();
}

void CDialog_LibShape_table::hide_editors() {
    item(id_library_rename)->hide();
    item(id_template_rename)->hide();
}

// Puts library_rows_ into the list without reading any templates. The caller has to call
// OnLbnSelchangeLibraries afterwards if the chosen library changed, because the guard holds back
// the signal that would do it.
void CDialog_LibShape_table::show_library_rows(int select) {
    QListWidget& l = libraries();
    programmatic_ = true;
    l.clear();
    for (const std::u16string& name : library_rows_) l.addItem(q(name));
    // A row outside the list becomes -1, Qt's value for no current row; this also covers an empty
    // list, where row 0 does not exist.
    l.setCurrentRow(select >= 0 && select < l.count() ? select : -1);
    programmatic_ = false;
}

// Reads the folder again, keeps the names that pass the filter and chooses the first one, so an
// earlier choice of library is not kept. Editors are hidden first, since the row they lie over may
// go away.
void CDialog_LibShape_table::RefillLibraries() {
    hide_editors();
    if (links_.libraries != nullptr) {
        links_.libraries->Reset();
        links_.libraries->ListShapeLibraries();
        library_rows_ = NamesMatchingFilter(links_.libraries->names(), text(id_library_filter).toStdU16String());
    }
    show_library_rows(0);
    OnLbnSelchangeLibraries();
    fill_layer_box();
}

// Rebuilds the layer names and puts the remembered choice back. Box index and layer index are the
// same number, with "NULL" added after the last layer.
void CDialog_LibShape_table::fill_layer_box() {
    auto* box = qobject_cast<QComboBox*>(item(id_layer_box));
    box->clear();
    int32_t layers = 0;
    if (links_.core != nullptr) {
        // The same record p is handed to every call until one returns 0, and layers counts the
        // calls that gave a layer.
        for (layer_para_ex p; links_.core->_getLayerParaEx(work(), &p) != 0; ++layers)
            box->addItem(from_gbk(p.name != nullptr ? p.name : ""));
    }
    box->addItem(QStringLiteral("NULL"));
    const int choice = property("category").isValid() ? property("category").toInt() : -1;
    // With three layers the valid choices are 0 to 2; 3 would be the "NULL" entry and leaves the
    // box without a current entry, as does a choice left over from a board with more layers.
    box->setCurrentIndex(choice >= 0 && choice < layers ? choice : -1);
}

void CDialog_LibShape_table::OnLbnSelchangeLibraries() {
    if (libraries().currentRow() < 0) return;
    FillTemplateList();
    select_template_row(0);
    UpdatePreview();
}

// Asks boardcore for the templates of the current library, filters and sorts them and selects the
// first row. The preview is left alone, so callers follow up with UpdatePreview. With no library
// chosen the old rows stay.
void CDialog_LibShape_table::FillTemplateList() {
    const std::u16string library = current_library();
    if (library.empty()) return;
    const std::string file = library_file(library);
    entries_.clear();
    if (links_.core != nullptr && !file.empty()) {
        void* out = nullptr;
        const int64_t n = links_.core->_select_Named_Part(work(), codes::list, 0, 0, 0, 0, 0, &out, file.c_str(),
                                                          nullptr, nullptr, nullptr);
        const auto* summary = static_cast<const PartTemplateSummary*>(out);
        // A missing array, a count of zero or less, or one above 1048576 leaves the list empty
        // instead of being used as the length of the array.
        if (summary != nullptr && n > 0 && n <= most_templates)
            entries_ = TemplateEntries({summary, static_cast<std::size_t>(n)}, text(id_template_filter).toStdU16String());
    }
    SortShapeTemplates(entries_, ShapeTableSortKey());
    show_template_rows();
    select_template_row(0);
}

// Sets up the rule the other methods count on: row r of the list shows entries_[r]. All items are
// built first and added in one call with updates off, so a long list is laid out once.
void CDialog_LibShape_table::show_template_rows() {
    ui::report_list& l = templates();
    item(id_template_rename)->hide();
    programmatic_ = true;
    l.setUpdatesEnabled(false);
    l.clear();
    QList<QTreeWidgetItem*> items;
    for (const ShapeTemplateEntry& e : entries_) {
        QStringList cells;
        for (int c = 0; c < column_count; ++c) cells << from_gbk(TemplateCell(e, c));
        items.push_back(new QTreeWidgetItem(cells));
    }
    l.addTopLevelItems(items);
    l.setUpdatesEnabled(true);
    programmatic_ = false;
}

// Writes new texts into the existing rows after a sort, when the number of entries is unchanged.
// The selection stays on the row number and not on the template, so the caller has to move it.
void CDialog_LibShape_table::rewrite_template_rows() {
    ui::report_list& l = templates();
    item(id_template_rename)->hide();
    programmatic_ = true;
    for (int r = 0; r < l.topLevelItemCount() && r < static_cast<int>(entries_.size()); ++r)
        for (int c = 0; c < column_count; ++c)
            l.topLevelItem(r)->setText(c, from_gbk(TemplateCell(entries_[static_cast<std::size_t>(r)], c)));
    programmatic_ = false;
}

// Drops the whole selection, then selects one row. For -1 or a row past the end Qt returns no
// item, so the call just clears the selection. The preview is not updated here.
void CDialog_LibShape_table::select_template_row(int row) {
    ui::report_list& l = templates();
    programmatic_ = true;
    l.clearSelection();
    if (QTreeWidgetItem* it = l.topLevelItem(row)) {
        l.setCurrentItem(it);
        it->setSelected(true);
        l.scrollToItem(it);
    }
    programmatic_ = false;
}

// Searched from the top in display order, so of several selected rows the topmost counts,
// whichever was clicked last.
int CDialog_LibShape_table::first_selected_row() const {
    const ui::report_list& l = templates();
    for (int r = 0; r < l.topLevelItemCount(); ++r)
        if (l.topLevelItem(r)->isSelected()) return r;
    return -1;
}

// Publishes the boardcore index of the selected template through preview_index, -1 for none, and
// only then repaints. The index is the template's own number, not its row, because sorting and
// filtering change the rows.
void CDialog_LibShape_table::UpdatePreview() {
    const int row = first_selected_row();
    const int32_t index = row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(row)].index : -1;
    if (links_.preview_index != nullptr) *links_.preview_index = index;
    // A list with no row left shows no picture, not the last one.
    if (preview_ != nullptr) preview_->repaint();
}

void CDialog_LibShape_table::OnColumnClick(int column) {
    if (column < 0 || column >= column_count) return;
    // Done before the check for an empty list, so that the next fill uses the order chosen now.
    ToggleShapeTableSortKey(column);
    if (entries_.empty()) return;
    // The selection stays on the template it was on, wherever it goes.
    const int row = first_selected_row();
    const int32_t kept = row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(row)].index : -1;
    SortShapeTemplates(entries_, ShapeTableSortKey());
    rewrite_template_rows();
    if (kept < 0) return;
    const auto at = std::find_if(entries_.begin(), entries_.end(), [kept](const ShapeTemplateEntry& e) { return e.index == kept; });
    // The sort only reorders entries_, so the kept index is found again. A template that moves
    // from row 0 to row 7 is selected there and scrolled into view.
    select_template_row(static_cast<int>(at - entries_.begin()));
    UpdatePreview();
}

void CDialog_LibShape_table::OnBnClickedNewLibrary() {
    if (!links_.ask_library_name || links_.libraries == nullptr) return;
    // Offered as the starting text; ask_library_name writes the typed name back into it.
    std::u16string name = u"newLib";
    const std::u16string caption = LookupText(links_.lookup, u"cform_auto_get_pads", u"addshapelibrary", u"Add a LibraryName");
    if (!links_.ask_library_name(caption, name) || name.empty()) return;
    // A name that would leave the folder or cannot be a file name is told
    // and refused; no file is made.
    if (!CheckLibraryNameOrTell(this, name)) return;
    // The result is a row in the full list of names. library_rows_ therefore takes all names
    // without the filter, which keeps the row right and shows the new library even if the filter
    // text would have hidden it.
    const int i = links_.libraries->AddShapeLibrary(name);
    if (i < 0) return;
    library_rows_ = links_.libraries->names();
    show_library_rows(i);
    OnLbnSelchangeLibraries();
}

void CDialog_LibShape_table::OnBnClickedDeleteLibrary() {
    const std::u16string library = current_library();
    if (library.empty() || links_.libraries == nullptr) return;
    const std::u16string question =
        text_of(u"del_info2", u"\u786e\u8ba4\u5220\u9664\u5e93\uff1a") + library +
        text_of(u"del_info3", u"  \uff01\u4e0d\u53ef\u64a4\u6d88\uff01\uff01");
    if (ui::current_message_box().show(this, q(question), q(text_of(u"del_info", u"Delete ?")),
                                       ui::box_buttons::yes_no) != ui::id_yes)
        return;
    if (const std::optional<std::filesystem::path> path = links_.libraries->LibraryPath(library)) {
        // With an error code remove does not throw. The refill below reads the folder again, so a
        // file that could not be deleted turns up in the list once more.
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
    RefillLibraries();
}

void CDialog_LibShape_table::OnBnClickedMerge() {
    CDialog_LibShape_table_comp merge({links_.core, links_.work, links_.libraries, links_.lookup}, this);
    ui::current_modal_runner().run(merge);
    // Refilled however the merge window was left, because it works on the same library store and
    // may have changed template files.
    RefillLibraries();
}

void CDialog_LibShape_table::OnBnClickedDeleteTemplate() {
    const std::u16string library = current_library();
    const int row = first_selected_row();
    if (library.empty() || row < 0 || row >= static_cast<int>(entries_.size())) return;
    // This reference ends with FillTemplateList, which empties entries_. After that call only the
    // row number may be used.
    const ShapeTemplateEntry& e = entries_[static_cast<std::size_t>(row)];
    if (e.index < 0 || links_.core == nullptr) return;
    // A deleted template is gone from the file: asked first, by name.
    const QString question = QStringLiteral("%1 %2").arg(q(text_of(u"del_info", u"Delete ?")), from_gbk(e.name));
    if (ui::current_message_box().show(this, question, q(text_of(u"del_info", u"Delete ?")), ui::box_buttons::yes_no) !=
        ui::id_yes)
        return;
    const std::string file = library_file(library);
    links_.core->_select_Named_Part(work(), codes::edit, e.index, 0, 0, 0, edit_remove, const_cast<char*>(file.c_str()), "",
                                    nullptr, nullptr, nullptr);
    FillTemplateList();
    // The next template has moved up into the same row. After deleting row 4 of five, four rows
    // are left and 4 is out of range, so nothing stays selected.
    select_template_row(row < static_cast<int>(entries_.size()) ? row : -1);
    UpdatePreview();
}

// Does nothing while the window is hidden, as no library is open to the user then.
void CDialog_LibShape_table::AddSelectionToOpenLibrary() {
    if (isVisible()) OnBnClickedAddSelection();
}

// The group number of every part, at the position of its record. BreakAllParts uses these
// positions as record indexes, so the order must be kept. The numbers are copied at once, since
// boardcore hands out a new array at each listing.
std::vector<int32_t> CDialog_LibShape_table::part_groups() const {
    std::vector<int32_t> groups;
    if (links_.core == nullptr) return groups;
    int32_t n = 0;
    const part_list_record* parts = links_.core->_getPtocs(work(), &n);
    for (int32_t i = 0; parts != nullptr && i < n; ++i) groups.push_back(parts[i].group);
    return groups;
}

// Typed display units divided by units per inch: 0.0508 at 25.4 gives 0.002. A factor of zero is
// replaced by 1 to avoid the division by zero.
double CDialog_LibShape_table::precision_inches() const {
    const double f = links_.unit_factor ? links_.unit_factor() : 1000.0;
    return GetWindowNumber(item(id_precision)) / (f != 0.0 ? f : 1.0);
}

// Stores the board's selection as a template of the current library, shows it in the list, then
// has boardcore build parts with it and notes which groups are new. Each failed check returns
// before the display settings or the parts are touched.
void CDialog_LibShape_table::OnBnClickedAddSelection() {
    // A filter left standing could hide the template about to be added. Clearing a non-empty one
    // also refills the list through its textChanged signal.
    set_text(id_template_filter, {});
    const std::u16string library = current_library();
    if (library.empty()) return;
    const QString name = text(id_new_name).left(max_name_chars);
    if (name.isEmpty()) {
        tell(this, QStringLiteral("give a name pls"));
        return;
    }
    if (links_.core == nullptr) return;
    const std::string gbk = WideToGbk(name.toStdU16String());
    const std::string file = library_file(library);
    const int64_t r = links_.core->_select_Named_Part(work(), codes::store, 0, 0, 0, 0, 0, const_cast<char*>(gbk.c_str()),
                                                      file.c_str(), nullptr, nullptr, nullptr);
    if (r == store_refused) return;
    if (r == store_no_ready_pads) {
        tell(this, QStringLiteral("select objs in ReadyPads layer"));
        return;
    }
    if (r == store_no_pads) {
        tell(this, QStringLiteral("select objs in PADS layer"));
        return;
    }
    FillTemplateList();
    select_template_row(0);
    UpdatePreview();

    // Pins and outline only while the window builds parts; the close puts
    // the user's set back.
    part_display_settings fallback;
    // Without shared settings a local set is used, so the drawing call still gets its flags and
    // colours.
    part_display_settings& display = links_.display != nullptr ? *links_.display : fallback;
    // This overwrites the user's flags in the shared settings. OnBnClickedOk and OnClose load them
    // again through load_part_display_settings.
    display.show_flags = building_flags;
    std::array<int32_t, 6> flags = display.show_flags;
    // Always three doubles go to the drawing call, whatever the size of the settings' own array;
    // entries it does not fill stay 0, and the assertion keeps the copy within bounds.
    std::array<double, 3> colours{};
    static_assert(sizeof colours >= sizeof display.colours);
    std::memcpy(colours.data(), display.colours.data(), sizeof display.colours);
    links_.core->_all_funs_type(nullptr, part_view_operation, flags.data(), colours.data(), nullptr);

    double precision = precision_inches();
    // Sent ahead of the build, with -1 in place of a part index because the value belongs to no
    // single part.
    links_.core->_givePsName_single(work(), -1, &precision, store_tolerance);
    // The groups the build adds are this window's parts.
    const std::vector<int32_t> before = part_groups();
    // The groups have to be listed before the build, as the new ones are found by comparison: 3
    // and 4 before, 3, 4 and 7 after, so 7 is added to the set. Several additions gather in the
    // same set until the window closes.
    std::array<int32_t, 64> zeroed{};
    links_.core->_s_gbr_to_cad(work(), build_parts, zeroed.data());
    for (int32_t g : part_groups())
        if (std::find(before.begin(), before.end(), g) == before.end()) built_groups_.insert(g);
    if (links_.redraw_board) links_.redraw_board();
    // Puts a following name into the edit, so the next selection can be added without typing one.
    set_text(id_new_name, from_gbk(NextTemplateName(gbk)));
}

void CDialog_LibShape_table::OnBnClickedEdit() {
    if (links_.edit_centre_open && links_.edit_centre_open()) {
        ui::current_message_box().show(
            this, q(text_of(u"ineditcenter", u"\u8bf7\u5148\u9000\u51fa\u7f16\u8f91\u4e2d\u5fc3")),
            QString(), ui::box_buttons::ok);
        return;
    }
    // Cleared before the checks, so that a command that ends early does not leave the path of an
    // earlier edit behind.
    EditedLibraryPath().clear();
    const std::u16string library = current_library();
    const int row = first_selected_row();
    if (library.empty() || row < 0 || row >= static_cast<int>(entries_.size()) || links_.libraries == nullptr) return;
    const std::optional<std::filesystem::path> path = links_.libraries->LibraryPath(library);
    if (!path) return;
    EditedLibraryPath() = path->u16string();
    hide();
    // Makes the next showEvent keep the lists and the selection as they are now. It has to be set
    // before the window is shown again.
    back_from_edit_ = true;
    const int64_t r = links_.core != nullptr
                          ? links_.core->_select_Named_Part(work(), codes::open_editor, entries_[static_cast<std::size_t>(row)].index,
                                                            0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr)
                          : 0;
    if (r != 0 && links_.open_edit_centre) links_.open_edit_centre();
}

void CDialog_LibShape_table::BreakAllParts() {
    if (built_groups_.empty() || links_.core == nullptr) return;
    // Only the parts built here: parts read from a file or made by the part
    // command keep their names and turns.
    std::vector<int32_t> list;
    const std::vector<int32_t> groups = part_groups();
    // Turns the remembered group numbers into record indexes of the current listing. With groups
    // 3, 7, 7, 4 on the board and 7 built here the list is 1, 2, and then the end mark -1.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (built_groups_.count(groups[i]) != 0) list.push_back(static_cast<int32_t>(i));
    // Emptied before the parts are broken, so a second close finds nothing to do.
    built_groups_.clear();
    if (list.empty()) return;
    list.push_back(-1);
    links_.core->_s_gbr_to_cad(work(), break_parts, list.data());
    if (links_.redraw_board) links_.redraw_board();
}

// Differs from OnClose only in storing the library filter, which the next showEvent puts back. The
// parts are broken apart before the user's display settings are loaded.
void CDialog_LibShape_table::OnBnClickedOk() {
    if (links_.settings != nullptr)
        links_.settings->WriteString("CDialog_LibShape_table", "tmpkeyname", WideToGbk(text(id_library_filter).toStdU16String()));
    BreakAllParts();
    if (links_.load_part_display_settings) links_.load_part_display_settings();
    hide();
}

void CDialog_LibShape_table::OnClose() {
    BreakAllParts();
    if (links_.load_part_display_settings) links_.load_part_display_settings();
    hide();
}

// This and on_cancel leave the window open; it is hidden by OnBnClickedOk and OnClose, which also
// break the built parts and restore the display settings.
void CDialog_LibShape_table::on_ok() { std::printf("OnOK\r\n"); }

void CDialog_LibShape_table::on_cancel() { std::printf("OnCancel\r\n"); }

void CDialog_LibShape_table::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window itself; OnClose tidies up and hides it,
    // so the same object can be shown again.
    event->ignore();
    OnClose();
}

void CDialog_LibShape_table::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A return from the editor skips the whole refill. Otherwise the stored filter is applied, the
    // first library is chosen and the filter text is selected, ready to be typed over.
    if (!back_from_edit_) {
        const std::string stored =
            links_.settings != nullptr ? links_.settings->GetString("CDialog_LibShape_table", "tmpkeyname", "") : std::string();
        auto* filter = qobject_cast<QLineEdit*>(item(id_library_filter));
        // Set again, the same text refills the lists too (and the layer box
        // takes the choice the window was given).
        if (filter->text() != from_gbk(stored)) filter->setText(from_gbk(stored));
        else RefillLibraries();
        filter->setFocus();
        filter->selectAll();
    }
    // Reset on every show, so one edit spares one refill only.
    back_from_edit_ = false;
}

bool CDialog_LibShape_table::eventFilter(QObject* watched, QEvent* event) {
    // An in-place editor that loses the focus goes, renaming nothing.
    if (event->type() == QEvent::FocusOut && (watched == item(id_library_rename) || watched == item(id_template_rename)))
        static_cast<QWidget*>(watched)->hide();
    return dlg_base::eventFilter(watched, event);
}

int32_t CDialog_LibShape_table::layer_choice() const {
    // The pads layers and the "NULL" entry name no auxiliary layer.
    const auto* box = qobject_cast<QComboBox*>(item(id_layer_box));
    const int i = box->currentIndex();
    // With four layers the box has five entries: 2 and 3 are passed on, while 0, 1, the "NULL"
    // entry 4 and no choice at all (-1) give -1.
    return i >= first_auxiliary_layer && i < box->count() - 1 ? i : -1;
}

// Shows the counts of the current run: templates with at least one match, then all matches
// together.
void CDialog_LibShape_table::set_result_caption() {
    setWindowTitle(QStringLiteral("Matching %1   All %2 components").arg(templates_found_).arg(total_found_));
}

// Matches one template with the mode, precision and layer choice in force, and adds the result to
// its row and to the run's totals. The caller resets the totals, releases the pattern and redraws
// the board.
void CDialog_LibShape_table::match_one_template(int32_t index) {
    setWindowTitle(q(text_of(u"find", u"\u5339\u914d\u67e5\u627e\u4e2d\uff0c\u8bf7\u7a0d\u540e...")));
    if (links_.core == nullptr) return;
    double precision = precision_inches();
    const char* name = nullptr;
    const int64_t r = links_.core->_select_Named_Part(work(), codes::match, index, match_mode_, layer_choice(), 0, 0,
                                                      &precision, reinterpret_cast<const char*>(&name), nullptr, nullptr,
                                                      nullptr);
    // A negative result is no count; it must not reach the sums below.
    if (r < 0) return;
    const auto at = std::find_if(entries_.begin(), entries_.end(), [index](const ShapeTemplateEntry& e) { return e.index == index; });
    if (at != entries_.end()) {
        // The row's count adds up over several runs until the list is filled again, while the
        // totals start at 0 in each run. After runs with 5 and 3 matches the row shows 8 and the
        // title 3.
        at->found += static_cast<int32_t>(r);
        if (QTreeWidgetItem* it = templates().topLevelItem(static_cast<int>(at - entries_.begin())))
            it->setText(col_found, from_gbk(TemplateCell(*at, col_found)));
    }
    total_found_ += static_cast<int>(r);
    if (r > 0) ++templates_found_;
}

// Matches the listed templates from top to bottom, so the filter and the sort order decide which
// are tried and which comes first. The mode is passed on to boardcore with each match.
void CDialog_LibShape_table::FindReplaceAll(int mode) {
    match_mode_ = mode;
    total_found_ = templates_found_ = 0;
    if (links_.core == nullptr) return;
    int32_t selected_at_start = 0;
    links_.core->_getLayerObjNum(work(), 0, &selected_at_start);
    links_.core->_select_Named_Part(work(), codes::batch_begin, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        select_template_row(static_cast<int>(j));
        // The row was selected under the guard, so no signal updates the preview. It is set here
        // and repainted at once, because the loop does not return to the event loop, where a mere
        // update request would wait.
        if (links_.preview_index != nullptr) *links_.preview_index = entries_[j].index;
        if (preview_ != nullptr) preview_->repaint();
        repaint();
        int32_t selected = 0;
        const int32_t items = links_.core->_getLayerObjNum(work(), 0, &selected);
        // Ends the run early when no items are left to match. A run begun with a selection also
        // ends once nothing is selected any more; a run begun without one goes on while there are
        // items.
        if (items < 1 || (selected_at_start != 0 && selected == 0)) break;
        match_one_template(entries_[j].index);
        set_result_caption();
    }
    // Reached after an early end of the loop too, so every batch that was begun is also ended
    // before the pattern is released.
    links_.core->_select_Named_Part(work(), codes::batch_end, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    links_.core->_select_Named_Part(work(), codes::release_extra, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (links_.refill_layer_list) links_.refill_layer_list();
    if (links_.redraw_board) links_.redraw_board();
    set_result_caption();
    repaint();
}

// The same for the topmost selected row alone, without the batch codes. The totals are reset even
// if no row is selected.
void CDialog_LibShape_table::FindReplaceCurrent(int mode) {
    match_mode_ = mode;
    total_found_ = templates_found_ = 0;
    const int row = first_selected_row();
    if (row < 0 || row >= static_cast<int>(entries_.size()) || entries_[static_cast<std::size_t>(row)].index < 0) return;
    match_one_template(entries_[static_cast<std::size_t>(row)].index);
    // The pattern of the auxiliary layer is built from the board and the
    // layer choice of this run: released now, so the next run builds it
    // from the board and choice it finds then.
    if (links_.core != nullptr)
        links_.core->_select_Named_Part(work(), codes::release_extra, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    if (links_.refill_layer_list) links_.refill_layer_list();
    if (links_.redraw_board) links_.redraw_board();
    set_result_caption();
    // If several rows were selected, only the one that was matched stays selected.
    select_template_row(row);
    repaint();
}

void CDialog_LibShape_table::begin_rename(QLineEdit& editor, QRect over, const QString& value) {
    editor.setText(value);
    // Grows downwards only: a row 18 pixels high gets an editor of 23 pixels, starting at the same
    // top edge.
    editor.setGeometry(over.adjusted(0, 0, 0, editor_extra_height));
    editor.show();
    editor.setFocus();
    editor.selectAll();
}

// Does nothing if the editor is already hidden or the current row is no longer the one it was
// opened for; otherwise the name would go to a different library.
void CDialog_LibShape_table::CommitLibraryRename() {
    auto* editor = qobject_cast<QLineEdit*>(item(id_library_rename));
    QListWidget& l = libraries();
    if (!editor->isVisible() || l.currentRow() != lib_rename_row_ || links_.libraries == nullptr) return;
    const std::u16string name = editor->text().toStdU16String();
    if (name.empty() || !CheckLibraryNameOrTell(this, name)) return;
    const std::u16string old = library_rows_[static_cast<std::size_t>(lib_rename_row_)];
    // The file is renamed first. If that fails, the list and library_rows_ still show the old
    // name.
    if (!links_.libraries->RenameLibraryFile(old, name)) return;
    // The list is read again from the folder: the old name is gone there,
    // and adding the new name finds its file.
    links_.libraries->Reset();
    links_.libraries->ListShapeLibraries();
    // The name is changed in place, without sorting or filtering again, so the row and its loaded
    // templates stay where they are.
    library_rows_[static_cast<std::size_t>(lib_rename_row_)] = name;
    programmatic_ = true;
    l.item(lib_rename_row_)->setText(q(name));
    l.setCurrentRow(lib_rename_row_);
    programmatic_ = false;
}

// Writes the new name into the entry and its row, then into the library file under the template's
// index. The row is not sorted again, so row and entry stay in step. An empty text changes
// nothing.
void CDialog_LibShape_table::CommitTemplateRename() {
    auto* editor = qobject_cast<QLineEdit*>(item(id_template_rename));
    const int row = template_rename_row_;
    std::printf("ddd:%d\n", row);
    if (row < 0 || row >= static_cast<int>(entries_.size()) || editor->text().isEmpty()) return;
    ShapeTemplateEntry& e = entries_[static_cast<std::size_t>(row)];
    e.name = WideToGbk(editor->text().toStdU16String());
    if (QTreeWidgetItem* it = templates().topLevelItem(row)) it->setText(col_name, from_gbk(e.name));
    const std::u16string library = current_library();
    if (library.empty() || links_.core == nullptr) return;
    const std::string file = library_file(library);
    links_.core->_select_Named_Part(work(), codes::edit, e.index, 0, 0, 0, edit_rename, const_cast<char*>(file.c_str()),
                                    e.name.c_str(), nullptr, nullptr, nullptr);
}

// Handles the keys for renaming in place. ReleasedWindowKey gives 0 for events that go on to the
// base class, a negative value for those swallowed here, and otherwise the key.
bool CDialog_LibShape_table::pre_translate(QEvent* event) {
    const int k = ReleasedWindowKey(event);
    if (k == 0) return dlg_base::pre_translate(event);
    if (k < 0) return true;
    QWidget* focus = focusWidget();
    auto* lib_editor = qobject_cast<QLineEdit*>(item(id_library_rename));
    auto* tpl_editor = qobject_cast<QLineEdit*>(item(id_template_rename));
    // Escape leaves an editor without renaming, and is swallowed in any case, so it does not close
    // the window.
    if (k == Qt::Key_Escape) {
        if (focus == lib_editor || focus == tpl_editor) focus->hide();
        return true;
    }
    if (focus == &libraries() && libraries().currentRow() >= 0) {
        // The row is remembered now and compared at the commit. The same key opens the editor when
        // the list has the focus and commits when the editor has it.
        lib_rename_row_ = libraries().currentRow();
        begin_rename(*lib_editor, libraries().visualItemRect(libraries().item(lib_rename_row_)),
                     libraries().item(lib_rename_row_)->text());
    } else if (focus == lib_editor) {
        // Committed before the editor is hidden, since CommitLibraryRename refuses a hidden
        // editor.
        CommitLibraryRename();
        lib_editor->hide();
    } else if (focus == &templates() && templates().currentItem() != nullptr) {
        template_rename_row_ = templates().indexOfTopLevelItem(templates().currentItem());
        std::printf("ddd:%d\n", template_rename_row_);
        begin_rename(*tpl_editor, templates().cell_rect(template_rename_row_, col_name),
                     templates().currentItem()->text(col_name));
    } else if (focus == tpl_editor) {
        CommitTemplateRename();
        tpl_editor->hide();
    }
    return true;
}

// Button ids to their handlers. The two pairs of find buttons share their methods and differ in
// the mode, 0 or 1; ids without a handler here are ignored.
void CDialog_LibShape_table::on_command(int id) {
    switch (id) {
    case id_new_library: OnBnClickedNewLibrary(); break;
    case id_delete_library: OnBnClickedDeleteLibrary(); break;
    case id_merge: OnBnClickedMerge(); break;
    case id_delete_template: OnBnClickedDeleteTemplate(); break;
    case id_add_selection: OnBnClickedAddSelection(); break;
    case id_edit: OnBnClickedEdit(); break;
    case 1: OnBnClickedOk(); break;
    case id_find_all: FindReplaceAll(0); break;
    case id_find_current: FindReplaceCurrent(0); break;
    case id_find_all_2: FindReplaceAll(1); break;
    case id_find_current_2: FindReplaceCurrent(1); break;
    default: break;
    }
}
