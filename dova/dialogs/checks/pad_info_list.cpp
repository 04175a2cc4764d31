/*
 * Shows the pad rows held by edit_ in a floating dialog and passes the user's clicks back to it.
 * Refills and sorts take one path: the thickness field's text goes into edit_, edit_ brings its
 * rows up to date, and show_rows rebuilds the list and writes the field back. List items are made
 * in the order of edit_'s rows, so a list index is also a row index; selecting on the board and
 * copying both depend on that.
 */
#include "dialogs/checks/pad_info_list.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

#include "services/number_edit.h"
#include "services/xy_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_pads_info_readylay;

constexpr char16_t section[] = u"CDialog_pads_info_readylay";

QWidget* make_list(QWidget* parent) { return new CxyvfListCtrl(parent); }

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 286, 190}, 0, false, make_list},
    {-1, control_kind::static_text, "\xe9\x92\xa2\xe7\xbd\x91\xe5\x8e\x9a\xe5\xba\xa6", dlu_rect{7, 206, 40, 8}},
    {dlg::id_thickness, control_kind::custom, "", dlu_rect{50, 204, 50, 14}, 0, false, cEdit_setx::make},
    {dlg::id_copy, control_kind::push, "\xe4\xbf\xa1\xe6\x81\xaf\xe5\xa4\x8d\xe5\x88\xb6", dlu_rect{110, 204, 50, 14}},
    {dlg::id_find, control_kind::push, "\xe6\x9f\xa5\xe6\x89\xbe", dlu_rect{165, 204, 40, 14}, 0, true},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{210, 204, 40, 14}, 0, true},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{253, 204, 40, 14}, 0, true},
};
constexpr ui::dialog_template info_template{
    dlg::template_id, "\xe7\x84\x8a\xe7\x9b\x98\xe4\xbf\xa1\xe6\x81\xaf\xef\xbc\x88Ready\xef\xbc\x89", {0, 0, 300, 225},
    rows};

// Cells are placed by position, so this order must be that of row_cells. The text keys skip
// LIST_4: from the fourth column on, the key's number is the column index plus two.
constexpr grid_column columns[pad_info_edit::column_count] = {
    {u"LIST_1", u"ID", 30},         {u"LIST_2", u"X", 52},          {u"LIST_3", u"Y", 52},
    {u"LIST_5", u"\u9762\u79ef", 53}, {u"LIST_6", u"\u5468\u957f", 53}, {u"LIST_7", u"\u5bbd\u539a\u6bd4", 60},
    {u"LIST_8", u"\u9762\u79ef\u6bd4", 60},
};

}  // namespace

CDialog_pads_info_readylay::CDialog_pads_info_readylay(pad_info_links links, const text_lookup& lookup,
                                                       QWidget* parent)
    : dlg_base(info_template, parent), edit_(std::move(links)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup);
    CxyvfListCtrl& l = list();
    SetGridColumns(l, columns, section, lookup);
    connect(l.header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
    // Qt emits clicked on mouse release, after the press has changed the selection, so
    // selected_rows already sees the clicked row.
    connect(&l, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { CentreOnClickedPads(); });
    // The first refill reads the field before anything else, so the field has to hold edit_'s
    // starting text by then.
    show_thickness();
}

// The cast relies on the control table making id_list with make_list; another widget type there
// would give null.
CxyvfListCtrl& CDialog_pads_info_readylay::list() const { return *qobject_cast<CxyvfListCtrl*>(item(id_list)); }

void CDialog_pads_info_readylay::read_thickness() { edit_.thickness_text = text(id_thickness).toStdU16String(); }
void CDialog_pads_info_readylay::show_thickness() {
    set_text(id_thickness, QString::fromStdU16String(edit_.thickness_text));
}

void CDialog_pads_info_readylay::show_rows() {
    CxyvfListCtrl& l = list();
    l.setUpdatesEnabled(false);
    // Deletes the old items and the selection with them, so no row is selected after a refill or a
    // sort.
    l.clear();
    QList<QTreeWidgetItem*> items;
    const std::size_t n = edit_.rows().size();
    items.reserve(static_cast<qsizetype>(n));
    for (std::size_t r = 0; r < n; ++r) {
        QStringList cells;
        // A row without an area ratio gives six cells, which leaves the item's last column blank.
        for (const std::string& text : edit_.row_cells(r)) cells << QString::fromLatin1(text);
        items.push_back(new QTreeWidgetItem(cells));
    }
    l.addTopLevelItems(items);
    l.setUpdatesEnabled(true);
    // The field now shows the thickness as the refill understood it: a typed 0.1 comes back as
    // 0.100.
    show_thickness();
}

void CDialog_pads_info_readylay::FillPadList() {
    read_thickness();
    edit_.FillPadList();
    show_rows();
}

void CDialog_pads_info_readylay::FillPadListSorted(int column, bool ascending) {
    read_thickness();
    // A layer without pads leaves the rows as they were.
    edit_.FillPadListSorted(column, ascending);
    show_rows();
}

void CDialog_pads_info_readylay::OnColumnClick(int column) {
    read_thickness();
    edit_.OnColumnClick(column);
    show_rows();
}

std::vector<int> CDialog_pads_info_readylay::selected_rows() const {
    std::vector<int> out;
    const CxyvfListCtrl& l = list();
    for (int r = 0; r < l.topLevelItemCount(); ++r)
        if (l.topLevelItem(r)->isSelected()) out.push_back(r);
    return out;
}

void CDialog_pads_info_readylay::CentreOnClickedPads() {
    // False means that edit_ has filled its rows again, so the items on screen are out of date. On
    // true the list stays untouched and keeps its selection.
    if (!edit_.CentreOnClickedPads(selected_rows())) show_rows();
}

void CDialog_pads_info_readylay::CopyPadRows() {
    // Without rows the clipboard keeps what it had.
    if (edit_.rows().empty()) return;
    ui::current_clipboard().set_text(QString::fromLatin1(edit_.CopyPadRows(selected_rows())));
}

void CDialog_pads_info_readylay::on_command(int id) {
    if (id == id_copy) CopyPadRows();
    else if (id == id_find) return;
    else dlg_base::on_command(id);
}

bool CDialog_pads_info_readylay::pre_translate(QEvent* event) {
    // A key event taken by the filter ends here and does not reach the base class.
    return FilterListWindowKeys(event, home_key_up) || dlg_base::pre_translate(event);
}
