/*
 * Shows the layers as check rows and, on OK, passes the index of each checked row to
 * board_.remove_layer. Row index and layer index are the same number throughout, so rows must stay
 * in layer order. The first two rows are guarded twice: a tick there is cleared as soon as the
 * list signals it, and the loops that check or remove start or stop at first_removable.
 */
#include "dialogs/layers/remove_layers.h"

#include "services/gbk_text.h"
#include "ui/check_list.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CRemoveLayerForm;

constexpr char16_t section[] = u"CRemoveLayerForm";
constexpr int row_height_px = 16;
constexpr int first_removable = 2;  // rows 0 and 1 are the pad layers

QWidget* make_list(QWidget* parent) { return new ui::check_list(row_height_px, parent); }

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 166, 150}, 0, false, make_list},
    {dlg::id_check_all, control_kind::push, "全选", dlu_rect{7, 164, 38, 14}},
    {dlg::id_check_empty, control_kind::push, "空层", dlu_rect{49, 164, 38, 14}},
    {1, control_kind::push, "确定", dlu_rect{93, 164, 38, 14}},
    {2, control_kind::push, "取消", dlu_rect{135, 164, 38, 14}},
};
constexpr ui::dialog_template remove_template{dlg::template_id, "Remove Layer", {0, 0, 180, 185}, rows};

}  // namespace

CRemoveLayerForm::CRemoveLayerForm(std::vector<std::string> layer_names, bool* removed, board_access board,
                                   QWidget* parent)
    : dlg_base(remove_template, parent), layer_names_(std::move(layer_names)), removed_(removed),
      board_(std::move(board)) {
    ui::check_list& l = list();
    connect(&l, &QListWidget::currentRowChanged, this, [this] { uncheck_pad_layers(); });
    // A click in the check area changes no selection: undo it at the toggle.
    connect(&l, &ui::check_list::check_changed, this, [this] { uncheck_pad_layers(); });
}

ui::check_list& CRemoveLayerForm::list() const { return *qobject_cast<ui::check_list*>(item(id_list)); }

void CRemoveLayerForm::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (initialised_) return;
    initialised_ = true;
    // The texts wait for the first show because lookup is a public member, which a caller can set
    // only after construction.
    TranslateDialogTextsBy(*this, section, lookup);
    ui::check_list& l = list();
    // Filling the list would otherwise emit currentRowChanged and run uncheck_pad_layers() on a
    // half-filled list.
    const QSignalBlocker quiet(&l);
    for (std::size_t i = 0; i < layer_names_.size(); ++i)
        l.addItem(QString::fromStdU16String(GbkToWide(std::to_string(i + 1) + " " + layer_names_[i])));
}

void CRemoveLayerForm::uncheck_pad_layers() {
    ui::check_list& l = list();
    if (l.count() < first_removable) return;
    for (int i = 0; i < first_removable; ++i) l.set_checked(i, false);
}

void CRemoveLayerForm::on_command(int id) {
    ui::check_list& l = list();
    if (id == id_check_all) {
        for (int i = first_removable; i < l.count(); ++i) l.set_checked(i, true);
    } else if (id == id_check_empty) {
        // Sets every removable row both ways, so a tick made by hand on a layer with objects is
        // cleared. Without object_count, all end up unchecked.
        for (int i = first_removable; i < l.count(); ++i)
            l.set_checked(i, board_.object_count && board_.object_count(i) < 1);
    } else {
        dlg_base::on_command(id);
    }
}

// With layers 3 and 5 checked, 5 goes first; in the other order, layer 5 would have become layer 4
// by its turn.
void CRemoveLayerForm::on_ok() {
    const ui::check_list& l = list();
    // From the top down, so the rows still to be visited keep their indices.
    for (int i = l.count() - 1; i >= first_removable; --i) {
        if (!l.is_checked(i)) continue;
        if (removed_) *removed_ = true;
        if (board_.remove_layer) board_.remove_layer(i);
    }
    dlg_base::on_ok();
}
