/*
 * Paints the layer rename list and passes its mouse and key input on to the owner. The constructor
 * hooks painting, right presses and left releases of the check list base into this class, and the
 * owner's links supply the names, layer records and callbacks. The links are read at each use, so
 * they may be set after construction, and one left unset is skipped.
 */
#include "dialogs/layers/view_box.h"

#include <QPainter>

#include <algorithm>

#include "dialogs/layers/layer_list_view_box.h"
#include "services/gbk_text.h"

QString ViewBoxRowText(int row, const std::vector<std::string>& working_names) {
    // Number and name are joined as bytes and converted once: row 0 named GTL gives "1 GTL".
    std::string text = std::to_string(row + 1) + " ";
    if (row >= 0 && static_cast<std::size_t>(row) < working_names.size())
        text += working_names[static_cast<std::size_t>(row)];
    return QString::fromStdU16String(GbkToWide(text));
}

CVIEWBOX::CVIEWBOX(int row_height_px, QWidget* parent) : ui::check_list(row_height_px, parent) {
    set_draw_hook([this](QPainter& p, const QRect& area, int row, const row_states& states) {
        DrawItem(p, area, row, states);
    });
    set_right_down_hook([this](QPoint pos) { OnRButtonDown(pos); });
    set_left_up_hook([this](QPoint pos) {
        if (links_.left_up) links_.left_up(pos);
    });
    connect(this, &ui::check_list::user_selection, this, &CVIEWBOX::sel_change);
}

void CVIEWBOX::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    // The row is compared around the base handler, so a key that leaves the selection where it was
    // emits nothing.
    check_list::keyPressEvent(event);
    if (currentRow() != before) emit sel_change();
}

void CVIEWBOX::DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const {
    if (row < 0) return;
    static const std::vector<std::string> no_names;
    const int h = area.height();
    painter.save();
    const int text_y = BeginLayerRow(painter, *this, area, row, states);
    painter.drawText(QPoint(area.left() + h, text_y),
                     ViewBoxRowText(row, links_.working_names ? *links_.working_names : no_names));
    if (const layer_para_ex* record = links_.record ? links_.record(row) : nullptr)
        DrawLayerMark(painter, area, record->colour, record->extra_param);
    DrawLayerRowFocus(painter, *this, area, states);
    painter.restore();
}

void CVIEWBOX::OnRButtonDown(QPoint pos) {
    // The smaller count keeps the loop on rows that exist in both the board and the list.
    const int n = std::min(links_.layer_count ? links_.layer_count() : 0, count());
    for (int i = 0; i < n; ++i) {
        if (!item_rect(i).contains(pos)) continue;
        set_checked(i, true);
        if (links_.right_click) links_.right_click(i);
        return;
    }
}
