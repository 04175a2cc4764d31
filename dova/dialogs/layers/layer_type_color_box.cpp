/*
 * Paints the rows of the layer-type list and tells which swatch lies under a point. The base list
 * calls DrawItem through the draw hook, and the colours come from the owner's callback at each
 * paint, so a changed table shows at the next repaint. SwatchAt repeats the geometry of DrawItem
 * from the whole row's rectangle, so the two must change together.
 */
#include "dialogs/layers/layer_type_color_box.h"

#include <QKeyEvent>
#include <QPainter>

#include "dialogs/layers/layer_list_view_box.h"

namespace {

// Red is the low byte: 0xFF0080 becomes red 0x80, green 0, blue 0xFF.
QColor from_bgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A GDI rectangle (right, bottom exclusive) as a QRect.
QRect gdi_rect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

CxLayerColorBox::CxLayerColorBox(int row_height_px, QWidget* parent) : ui::check_list(row_height_px, parent) {
    set_keys_enabled(false);
    set_draw_hook([this](QPainter& p, const QRect& area, int row, const row_states& states) {
        DrawItem(p, area, row, states);
    });
    set_left_up_hook([this](QPoint pos) {
        // links_ is looked at when the release comes, so set_links may be called after
        // construction.
        if (links_.left_up) links_.left_up(pos);
    });
}

// area: the row right of the check area; its right end is the row's.
void CxLayerColorBox::DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const {
    if (row < 0) return;
    const QListWidgetItem* it = item(row);
    const int h = area.height();
    const int left = area.left();
    const int top = area.top();
    const int right = area.left() + area.width();
    painter.save();
    const int text_y = BeginLayerRow(painter, *this, area, row, states);
    if (it) painter.drawText(QPoint(left + h, text_y), it->text());
    const auto swatch = [&](layer_type_swatch which, const QRect& r) {
        if (!links_.colour) return;
        if (const std::optional<uint32_t> c = links_.colour(row, which)) painter.fillRect(r, from_bgr(*c));
    };
    // With a row 18 pixels high this fills a 16 by 16 square, one pixel clear of the row's top and
    // bottom.
    swatch(layer_type_swatch::colour, gdi_rect(left + 1, top + 1, left + h - 1, top + h - 1));
    swatch(layer_type_swatch::second_colour, gdi_rect(right - h - 1, top + 1, right - 1, top + h - 1));
    DrawLayerRowFocus(painter, *this, area, states);
    painter.restore();
}

std::optional<layer_type_swatch> CxLayerColorBox::SwatchAt(int row, QPoint pos) const {
    const QRect r = item_rect(row);
    if (r.isEmpty()) return std::nullopt;
    const int h = r.height();
    const int left = r.left();
    const int right = r.left() + r.width();
    // Both ends inclusive, as the click rules of the list have them.
    if (pos.y() < r.top() + 1 || pos.y() > r.top() + h - 1) return std::nullopt;
    // item_rect starts at the row's left edge while DrawItem's area starts after the check area,
    // hence check_area_px is added here. At height 18 the hit range runs from check_area_px + 1 to
    // check_area_px + 17.
    const int first_left = left + check_area_px + 1;
    if (pos.x() >= first_left && pos.x() <= left + h + check_area_px - 1) return layer_type_swatch::colour;
    if (pos.x() >= right - h - 1 && pos.x() <= right) return layer_type_swatch::second_colour;
    return std::nullopt;
}

// An ignored key event is passed by Qt to the parent widget.
void CxLayerColorBox::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void CxLayerColorBox::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }
