/*
 * Paints a row as shared background, text and colour square, with the focus mark last so that it
 * lies on top. The base list calls in through hooks set once in the constructor, while the links
 * are looked up at each call and may be set later.
 */
#include "dialogs/layers/layer_color_box.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "dialogs/layers/layer_list_view_box.h"

CLayerColorBox::CLayerColorBox(int row_height_px, QWidget* parent) : ui::check_list(row_height_px, parent) {
    set_keys_enabled(false);
    set_draw_hook([this](QPainter& p, const QRect& area, int row, const row_states& states) {
        DrawItem(p, area, row, states);
    });
    set_left_up_hook([this](QPoint pos) {
        if (links_.left_up) links_.left_up(pos);
    });
}

void CLayerColorBox::DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const {
    if (row < 0) return;
    const QListWidgetItem* it = item(row);
    const int h = area.height();
    painter.save();
    const int text_y = BeginLayerRow(painter, *this, area, row, states);
    if (it) painter.drawText(QPoint(area.left() + h, text_y), it->text());
    if (links_.colour) {
        const uint32_t bgr = links_.colour(row);
        // Red is the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
        painter.fillRect(LayerMarkShapes(area, 0).mark, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }
    DrawLayerRowFocus(painter, *this, area, states);
    painter.restore();
}

// An ignored key event goes on to the parent widget.
void CLayerColorBox::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void CLayerColorBox::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }
