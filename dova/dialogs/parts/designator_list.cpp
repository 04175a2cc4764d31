/*
 * Shows the placed parts in a sortable, searchable list and has the chosen row's part shown on the
 * board. designator_list_edit keeps the rows, their order and the search; this dialog copies its
 * cells into the tree and sends clicks and typing back. Tree rows and edit_ rows share the same
 * index, so the tree must be refreshed after each fill or sort. programmatic_ is up while the code
 * changes the list, so that only the user's own selections reach on_selection_changed.
 */
#include "dialogs/parts/designator_list.h"

#include <QHeaderView>
#include <QLineEdit>

#include "services/xy_list.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_pns_v_f;

constexpr char16_t section[] = u"CDialog_pns_v_f";

QWidget* make_list(QWidget* parent) { return new CxyvfListCtrl(parent); }

// In C++20 a u8 literal is made of char8_t, while the template rows take const char*, hence the
// cast. A reinterpret_cast is not allowed in a constant expression, so the rows and the template
// are const and not constexpr.
#define U8(s) reinterpret_cast<const char*>(u8##s)
const ui::control_row rows[] = {
    {dlg::id_find_text, control_kind::edit, "", dlu_rect{7, 7, 120, 14}},
    {dlg::id_find, control_kind::push, U8("查找"), dlu_rect{131, 7, 40, 14}},
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 25, 386, 228}, 0, false, make_list},
    {1, control_kind::push, U8("确定"), dlu_rect{300, 7, 40, 14}, 0, true},
    {2, control_kind::push, U8("取消"), dlu_rect{343, 7, 40, 14}, 0, true},
};
const ui::dialog_template designator_template{dlg::template_id, U8("位号"), {0, 0, 400, 260}, rows};
#undef U8

// The position in this array is the column number passed to edit_.cell, so the order here must
// match it. Column 0 is the ID that a sort leaves in place.
constexpr grid_column columns[designator_list_edit::column_count] = {
    {u"LIST_1", u"ID", 50},    {u"LIST_2", u"PN", 80}, {u"LIST_3", u"Type", 80}, {u"LIST_4", u"Side", 80},
    {u"LIST_5", u"Shape", 80}, {u"LIST_6", u"X", 80},  {u"LIST_7", u"Y", 80},    {u"LIST_8", u"R", 80},
};

}  // namespace

CDialog_pns_v_f::CDialog_pns_v_f(designator_sort_state& sort, std::function<void(int32_t)> show_part,
                                 std::function<double()> unit_factor, const text_lookup& lookup, QWidget* parent)
    : dlg_base(designator_template, parent), edit_(sort, std::move(show_part), std::move(unit_factor)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup);
    CxyvfListCtrl& l = list();
    SetGridColumns(l, columns, section, lookup);
    connect(l.header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
    connect(&l, &QTreeWidget::itemSelectionChanged, this, [this] { on_selection_changed(); });
    // Each change of the text searches again, so the Find button only repeats the search for the
    // text already there.
    connect(qobject_cast<QLineEdit*>(item(id_find_text)), &QLineEdit::textChanged, this, [this] { FindPart(); });
}

// Relies on the id_list row being built by make_list; with another widget type the cast would give
// null.
CxyvfListCtrl& CDialog_pns_v_f::list() const { return *qobject_cast<CxyvfListCtrl*>(item(id_list)); }

void CDialog_pns_v_f::show_rows(bool with_ids) {
    CxyvfListCtrl& l = list();
    // Clearing the tree drops the selection and signals it, which must not be taken for a user's
    // choice.
    programmatic_ = true;
    l.setUpdatesEnabled(false);
    if (with_ids) {
        l.clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(edit_.row_count()));
        for (std::size_t r = 0; r < edit_.row_count(); ++r) {
            QStringList cells;
            for (int c = 0; c < designator_list_edit::column_count; ++c)
                cells << QString::fromStdU16String(edit_.cell(r, c));
            items.push_back(new QTreeWidgetItem(cells));
        }
        // The tree takes ownership of the items here. Adding them in one call avoids an insertion
        // for every row.
        l.addTopLevelItems(items);
    } else {
        // After a sort the ID column keeps counting from the top.
        for (int r = 0; r < l.topLevelItemCount(); ++r) {
            // The items stay and only their texts change, so a selected row stays selected at its
            // place but may now show another part.
            QTreeWidgetItem* it = l.topLevelItem(r);
            for (int c = 1; c < designator_list_edit::column_count; ++c)
                it->setText(c, QString::fromStdU16String(edit_.cell(static_cast<std::size_t>(r), c)));
        }
    }
    l.setUpdatesEnabled(true);
    programmatic_ = false;
}

void CDialog_pns_v_f::FillPartList() {
    // The pointer must have been stored as a void* to xy_record. An unset property reads as null
    // and an unset count as 0, which both lead to an empty list.
    const auto* records = static_cast<const xy_record*>(property("part_list").value<void*>());
    const int count = property("part_count").toInt();
    // No list (boardcore found no parts and replaced the last one): no rows.
    edit_.FillPartList(records != nullptr && count > 0
                           ? std::span<const xy_record>(records, static_cast<std::size_t>(count))
                           : std::span<const xy_record>());
    // A full rebuild, since the number of rows may differ from the last fill.
    show_rows(true);
}

void CDialog_pns_v_f::OnColumnClick(int column) {
    if (column >= list().columnCount()) return;
    // Only the texts are rewritten, and only if edit_ reports that the click changed something.
    if (edit_.OnColumnClick(column)) show_rows(false);
}

void CDialog_pns_v_f::on_selection_changed() {
    if (programmatic_) return;
    CxyvfListCtrl& l = list();
    QTreeWidgetItem* current = l.currentItem();
    // The signal also comes when a row is deselected, and the current item can then be unselected;
    // no part is shown in that case.
    if (current == nullptr || !current->isSelected()) return;
    edit_.ShowRow(l.indexOfTopLevelItem(current));
}

void CDialog_pns_v_f::FindPart() {
    const int row = edit_.FindPart(text(id_find_text).toStdU16String());
    CxyvfListCtrl& l = list();
    QTreeWidgetItem* it = l.topLevelItem(row);
    // For a row outside the list, such as -1, topLevelItem gives null, so the old selection stays.
    if (it == nullptr) return;
    // Clearing and selecting would each signal a change. With the flag up they are ignored, and
    // the part is shown once by the ShowRow call at the end.
    programmatic_ = true;
    l.clearSelection();
    l.setCurrentItem(it);
    it->setSelected(true);
    programmatic_ = false;
    // Scrolled only when no part of the row shows.
    if (!l.viewport()->rect().intersects(l.visualItemRect(it))) l.scrollToItem(it);
    edit_.ShowRow(row);
}

void CDialog_pns_v_f::on_command(int id) {
    if (id == id_find) FindPart();
    else dlg_base::on_command(id);
}

bool CDialog_pns_v_f::pre_translate(QEvent* event) {
    // The list window's keys are tried first; an event they consume never reaches the base dialog.
    return FilterListWindowKeys(event, home_key_up) || dlg_base::pre_translate(event);
}
