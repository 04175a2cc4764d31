/*
 * Paints the rows of the layer list and handles its right clicks. The constructor hooks DrawItem
 * and OnRButtonDown into the base check list, and both reach the layer data through the callbacks
 * in links_. DrawItem takes its colours, text and mark shapes from free functions that keep no
 * state, then paints in layers: later bands cover the ends of earlier text. Texts go through
 * DrawText so that a recorder can follow them.
 */
#include "dialogs/layers/layer_list_view_box.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "dialogs/layers/layer_type_table.h"

namespace {

// Type codes whose short name the row shows in brackets.
constexpr int first_named_type = 10;
constexpr int last_named_type = 60;
// A name of this many characters or fewer is never shortened to its tail.
constexpr int short_name_chars = 6;
constexpr int32_t drill_layer_kind = 50;
constexpr int tail_chars = 3;
// The longest ending after a last '.' that counts as a file extension.
constexpr qsizetype max_extension_chars = 4;
// These values carry no alpha byte; QColor built from a QRgb ignores alpha and is opaque.
constexpr QRgb grey_text = 0x808080;
constexpr QRgb fallback_text = 0xC0C0C0;
constexpr QRgb selected_items_red = 0xFF0000;  // as QRgb: pure red

// The lowest byte is red, the reverse of QRgb: 0x0000FF gives pure red here and 0xFF0000 pure
// blue.
QColor from_bgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Widens each byte to one UTF-16 unit without decoding a code page.
std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// A GDI rectangle (right, bottom exclusive) as a QRect.
QRect gdi_rect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

layer_row_colours LayerRowColours(const QListWidget& list, int row, const ui::check_list::row_states& states) {
    const QListWidgetItem* it = list.item(row);
    const QPalette& pal = list.palette();
    // A row without an item counts as disabled, so it gets the grey text and no highlight even
    // when selected.
    const bool enabled = list.isEnabled() && it && (it->flags() & Qt::ItemIsEnabled);
    layer_row_colours c;
    c.text = enabled ? pal.color(QPalette::Text) : QColor(grey_text);
    c.back = pal.color(QPalette::Base);
    if (c.text == c.back) c.text = QColor(fallback_text);
    // Taken before the highlight replaces text, so DrawItem can still get the unselected colour of
    // a selected row.
    c.normal_text = c.text;
    if (enabled && states.selected) {
        c.text = pal.color(QPalette::HighlightedText);
        c.back = pal.color(QPalette::Highlight);
    }
    return c;
}

int BeginLayerRow(QPainter& painter, const QListWidget& list, const QRect& area, int row,
                  const ui::check_list::row_states& states) {
    const layer_row_colours colours = LayerRowColours(list, row, states);
    painter.fillRect(area, colours.back);
    painter.setPen(colours.text);
    const QFontMetrics fm(list.font());
    // Centres the text line, then goes down to its baseline: top 40, height 20, font height 14 and
    // ascent 11 give 40 + 3 + 11 = 54. The max keeps a font taller than the row starting at the
    // row's top.
    return area.top() + std::max(0, (area.height() - fm.height()) / 2) + fm.ascent();
}

void DrawLayerRowFocus(QPainter& painter, const QListWidget& list, const QRect& area,
                       const ui::check_list::row_states& states) {
    if (!states.focused) return;
    painter.setPen(QPen(list.palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to stay inside the row.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

std::u16string LayerRowText(int row, const layer_para_ex& record, std::u16string_view item_text,
                            const layer_type_table& types) {
    // Sixteen bytes are enough for a sign, ten digits, the space and the terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d ", row + 1);
    std::u16string text = ascii(number);
    if (record.editable) text += u"(e) ";
    // Both ends of the range count. A kind outside it gets no type name, but kind 50 lies inside
    // and may show name and format together.
    const bool typed = types.ShowLayerTypeName != 0 && record.kind >= first_named_type && record.kind <= last_named_type;
    // The open notes the drill format as the layer's second text: a file
    // without a header may have been read in a format it was not written in.
    const bool format = record.kind == drill_layer_kind && record.label != nullptr && *record.label != '\0';
    if (typed || format) {
        text += u"[";
        if (typed) text += LayerTypeDisplayName(types, record.kind);
        if (typed && format) text += u" ";
        if (format) text += ascii(record.label);
        text += u"]  ";
    }
    // The item's text has to stay last: DrawItem finds where the name starts by taking its length
    // off the end of the whole text.
    text += item_text;
    return text;
}

// Works in a square as wide as the row is high, at the area's left end. With left and top 0 and h
// 20 the mark runs from 1 to 19, the ring from 3 to 17, and mid is 10, so the bar covers 9 to 11.
// Shapes a mode doesn't use stay default QRects, which are empty; DrawLayerMark skips them by
// that.
layer_mark_shapes LayerMarkShapes(const QRect& area, int32_t draw_mode) {
    const int left = area.left();
    const int top = area.top();
    const int h = area.height();
    const int mid = (top + 1 + top + h - 1 + 1) / 2;
    const int midx = (left + 1 + left + h - 1 + 1) / 2;
    layer_mark_shapes s;
    s.mark = gdi_rect(left + 1, top + 1, left + h - 1, top + h - 1);
    if (draw_mode == 1) s.ring = gdi_rect(left + 3, top + 3, left + h - 3, top + h - 3);
    if (draw_mode == 2) s.bar = gdi_rect(left + 1, mid - 1, left + h - 1, mid + 1);
    if (draw_mode == 3) {
        s.bar = gdi_rect(left + 5, mid - 1, left + h - 5, mid + 1);
        s.upright = gdi_rect(midx - 1, top + 5, midx + 1, top + h - 5);
    }
    return s;
}

void DrawLayerMark(QPainter& painter, const QRect& area, uint32_t colour_bgr, int32_t draw_mode) {
    const layer_mark_shapes s = LayerMarkShapes(area, draw_mode);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = from_bgr(colour_bgr);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    // A QPainter ellipse with a pen covers one pixel more than its rectangle.
    painter.drawEllipse(s.mark.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    // The ring is filled with white, so the layer's colour remains as a rim about two pixels wide.
    if (!s.ring.isEmpty()) painter.drawEllipse(s.ring.adjusted(0, 0, -1, -1));
    if (!s.bar.isEmpty()) painter.fillRect(s.bar, Qt::white);
    if (!s.upright.isEmpty()) painter.fillRect(s.upright, Qt::white);
    painter.restore();
}

CLayerListViewBox::CLayerListViewBox(int row_height_px, QWidget* parent) : ui::check_list(row_height_px, parent) {
    set_keys_enabled(false);
    // The hooks read links_ when they run, not now, so set_links may be called after construction.
    set_draw_hook([this](QPainter& p, const QRect& area, int row, const row_states& states) {
        DrawItem(p, area, row, states);
    });
    set_right_down_hook([this](QPoint pos) { OnRButtonDown(pos); });
    set_left_up_hook([this](QPoint pos) {
        if (links_.left_up) links_.left_up(pos);
    });
}

void CLayerListViewBox::DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const {
    if (row < 0) return;
    const layer_para_ex* record = links_.record ? links_.record(row) : nullptr;
    const QListWidgetItem* it = item(row);
    const layer_row_colours colours = LayerRowColours(*this, row, states);
    QColor text_colour = colours.text;
    const QColor back = colours.back;
    const QColor normal_text = colours.normal_text;
    const int h = area.height();
    const int left = area.left();
    const int right = area.left() + area.width();
    const std::u16string own = it ? it->text().toStdU16String() : std::u16string();
    // Without a record or a type table the row shows just its item's text.
    std::u16string text = own;
    if (record && links_.types) {
        text = LayerRowText(row, *record, own, *links_.types);
        // While type names are shown, the text colour tells whether the layer has selected items.
        // It replaces the highlighted text colour on a selected row too; the highlight background
        // stays.
        if (links_.types->ShowLayerTypeName != 0)
            text_colour = record->selected_count > 0 ? QColor(selected_items_red) : normal_text;
    }

    painter.save();
    painter.fillRect(area, back);
    painter.setPen(text_colour);
    const QFontMetrics fm(font());
    const int text_y = area.top() + std::max(0, (h - fm.height()) / 2);
    const QString whole = QString::fromStdU16String(text);
    // The first h pixels are left free for the colour mark.
    DrawText(painter, row, QPoint(left + h, text_y + fm.ascent()), whole);

    if (record) {
        // A long name keeps its end readable: its last characters again at
        // the right, over an opaque band.
        const int room = right - left - 4 * h - 3;
        // A row 300 wide and 20 high leaves 300 - 80 - 3 = 217 pixels. The length test looks at
        // the name alone, the width test at the whole text with its number and brackets.
        if (static_cast<int>(own.size()) > short_name_chars && fm.horizontalAdvance(whole) > room) {
            // A file name keeps its extension and the characters before it,
            // where names of one board differ ("..._59.gbr", not "...gbr").
            const QString own_name = QString::fromStdU16String(own);
            const qsizetype dot = own_name.lastIndexOf(QLatin1Char('.'));
            // For "board_59.gbr" the dot is at 8 of 12 characters, so the extension counts 4 and
            // the tail becomes "..._59.gbr". A dot at position 0 doesn't count, so a name such as
            // ".gbr" has no extension.
            const qsizetype extension = dot > 0 && own_name.size() - dot <= max_extension_chars + 1 ? own_name.size() - dot : 0;
            // It may take two thirds of the room; where it cannot, the last
            // characters alone take at most half, as for other names.
            QString tail = QStringLiteral("...") + whole.right(tail_chars + extension);
            int tail_width = fm.horizontalAdvance(tail);
            // With a room of 217 the longer tail must stay below 144 pixels and the short one
            // below 108. A width of 0 means from here on that no tail is drawn.
            if (extension == 0 || tail_width >= room * 2 / 3) {
                tail = QStringLiteral("...") + whole.right(tail_chars);
                tail_width = fm.horizontalAdvance(tail);
                if (tail_width >= room / 2) tail_width = 0;
            }
            // The text ahead of the name (number, type, drill format) stays
            // uncovered: the band keeps to the name's part of the row.
            const int name_x = left + h + fm.horizontalAdvance(whole.left(whole.size() - own_name.size()));
            // Drops the first character after the three dots until the band starts at or right of
            // the name, so the end of the name is kept longest. Once just the dots are left the
            // tail is given up.
            while (tail_width > 0 && right - 3 * (h + 1) - tail_width < name_x) {
                tail.remove(3, 1);
                tail_width = tail.size() > 3 ? fm.horizontalAdvance(tail) : 0;
            }
            if (tail_width > 0) {
                const int x = right - 3 * (h + 1) - tail_width;
                // The band runs to the right edge, hiding the overlong text under the tail and
                // beyond it.
                painter.fillRect(QRect(x, area.top(), right - x, h), back);
                DrawText(painter, row, QPoint(x, text_y + fm.ascent()), tail);
            }
        }
        char count[32];
        std::snprintf(count, sizeof count, "%7d", record->item_count);
        const int count_x = right - 3 * h;
        // Painted after the name and tail so that the count stays readable over them. With right
        // 300 and h 20 this band starts at 238, just past 237 where the tail's space ends.
        painter.fillRect(QRect(count_x - 2, area.top(), right - count_x + 2, h), back);
        DrawText(painter, row, QPoint(count_x, text_y + fm.ascent()), QString::fromLatin1(count));
        DrawLayerMark(painter, area, record->colour, record->extra_param);
    }
    // Comes last, since the fills above would paint over parts of the frame.
    DrawLayerRowFocus(painter, *this, area, states);
    painter.restore();
}

void CLayerListViewBox::DrawText(QPainter& painter, int row, QPoint at, const QString& text) const {
    painter.drawText(at, text);
    // Reports the pen's colour at the time of the call, so callers must set the pen before
    // drawing.
    if (recorder_) recorder_(row, text, at, painter.pen().color());
}

int CLayerListViewBox::RowForRightClick(QPoint pos) const {
    const int n = links_.layer_count ? links_.layer_count() : 0;
    // Stops at the smaller of the two counts, so rows beyond the layers can't be hit. Without a
    // layer_count callback no row is found.
    for (int i = 0; i < n && i < count(); ++i)
        if (item_rect(i).contains(pos)) return i;
    return -1;
}

void CLayerListViewBox::OnRButtonDown(QPoint pos) {
    const int row = RowForRightClick(pos);
    if (row < 0) return;
    // The check is set before the callback runs, so right_click finds the row already checked; the
    // repaint then shows both changes at once.
    set_checked(row, true);
    if (links_.right_click) links_.right_click(row);
    viewport()->repaint();
}

// Ignoring the event without calling the base keeps keys from acting on the list and lets Qt offer
// them to the parent widget.
void CLayerListViewBox::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void CLayerListViewBox::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }
