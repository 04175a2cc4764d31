/*
 * Shows two icon lists over a shape_order_edit and writes the resulting order on OK. The edit
 * object holds the order; the lists are views rebuilt from it after each move, so a row number is
 * also the index of that shape in the edit's list. Nothing is written before on_ok.
 */
#include "services/shape_order_dialog.h"

#include <QListWidget>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_sort_init_shape;

constexpr char16_t section[] = u"CDialog_sort_init_shape";

constexpr ui::control_row rows[] = {
    {1, control_kind::push, "确定", dlu_rect{300, 228, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{359, 228, 50, 14}},
    {dlg::id_unplaced, control_kind::list, "", dlu_rect{7, 7, 180, 212}},
    {dlg::id_chosen, control_kind::list, "", dlu_rect{229, 7, 180, 212}},
    {dlg::id_choose, control_kind::push, ">>", dlu_rect{193, 90, 30, 14}},
    {dlg::id_unchoose, control_kind::push, "<<", dlu_rect{193, 110, 30, 14}},
    {-1, control_kind::static_text, "软件重启后设置生效", dlu_rect{7, 230, 200, 10}},
};
constexpr ui::dialog_template shape_order_template{dlg::template_id, "型图排序", {0, 0, 416, 250}, rows};

QListWidget* list_of(const ui::dlg_base& d, int id) { return qobject_cast<QListWidget*>(d.item(id)); }

int other_list(int id) { return id == dlg::id_unplaced ? dlg::id_chosen : dlg::id_unplaced; }

}  // namespace

// The count comes from the member thumbnails_, since the parameter has been moved from by then.
// This needs thumbnails_ to stay declared before edit_ in the class.
CDialog_sort_init_shape::CDialog_sort_init_shape(std::vector<QImage> thumbnails, QWidget* parent)
    : dlg_base(shape_order_template, parent), thumbnails_(std::move(thumbnails)),
      edit_(static_cast<int>(thumbnails_.size())) {
    for (const int id : {id_unplaced, id_chosen}) {
        QListWidget* list = list_of(*this, id);
        list->setViewMode(QListView::IconMode);
        list->setIconSize({thumbnail_width, thumbnail_height});
        // Keeps the user from dragging icons about, which would change the view without changing
        // edit_.
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
    }
}

void CDialog_sort_init_shape::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // Texts and the first fill wait for the first show because lookup is a public member that the
    // caller can set only after construction. A later show keeps the lists as they are.
    if (initialised_) return;
    initialised_ = true;
    TranslateDialogTextsBy(*this, section, lookup);
    fill(*list_of(*this, id_unplaced), edit_.unplaced());
}

void CDialog_sort_init_shape::fill(QListWidget& list, const std::vector<int>& numbers) {
    list.clear();
    for (const int number : numbers) {
        auto* row = new QListWidgetItem(QString::number(number), &list);
        // Shape numbers start at 1. A number without a picture still gets its row, only without an
        // icon; 0 would wrap to a huge index and fail the same test.
        const std::size_t picture = static_cast<std::size_t>(number - 1);
        if (picture < thumbnails_.size()) row->setIcon(QIcon(QPixmap::fromImage(thumbnails_[picture])));
    }
}

void CDialog_sort_init_shape::on_command(int id) {
    if (id == id_choose) move_marked(id_unplaced);
    else if (id == id_unchoose) move_marked(id_chosen);
    else dlg_base::on_command(id);
}

void CDialog_sort_init_shape::move_marked(int from_id) {
    QListWidget* from = list_of(*this, from_id);
    const int marked = from->currentRow();
    if (marked < 0 || !from->currentItem()) return;
    // Must come before the move, because refill deletes the marked item. The title then shows the
    // number of the shape moved last.
    setWindowTitle(from->currentItem()->text());
    const bool moved = from_id == id_unplaced ? edit_.choose(marked) : edit_.unchoose(marked);
    if (moved) refill(from_id, marked);
}

void CDialog_sort_init_shape::refill(int from_id, int scrolled_row) {
    QListWidget* from = list_of(*this, from_id);
    QListWidget* to = list_of(*this, other_list(from_id));
    const bool choosing = from_id == id_unplaced;
    fill(*from, choosing ? edit_.unplaced() : edit_.chosen());
    fill(*to, choosing ? edit_.chosen() : edit_.unplaced());
    // Stays near the place the shape was taken from: after moving row 4 of five rows, four are
    // left and min(4, 3) shows row 3. The other list goes to its end, where the shape was added.
    if (from->count() > 0) from->scrollToItem(from->item(std::min(scrolled_row, from->count() - 1)));
    if (to->count() > 0) to->scrollToItem(to->item(to->count() - 1));
}

void CDialog_sort_init_shape::on_ok() {
    const std::vector<int> order = edit_.order();
    // With no shapes there is nothing to write, so an existing order file is left as it is.
    if (!order.empty() && !WriteShapeOrderFile(order_file, order)) {
        const std::u16string message = LookupText(lookup, section, u"WRITE_FAILED", u"The shape order could not be saved:");
        ui::current_message_box().show(this,
                                       QString::fromStdU16String(message) + QLatin1Char('\n') +
                                           QString::fromStdString(order_file.string()),
                                       windowTitle(), ui::box_buttons::ok);
        // Returns without the base class's OK, so the order chosen so far stays in the dialog for
        // another try.
        return;
    }
    dlg_base::on_ok();
}
