#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/layer_para_ex.h"
#include "ui/check_list.h"

struct layer_type_table;

// The text of a layer row: "%d " with the row index + 1, "(e) " for an
// editable layer, "[type]  " for type codes 10 to 60 while the type names
// are shown, then the list item's own text. A drill layer whose second text
// holds the format it was read in shows it in the brackets ("[DRL AMT33]",
// "[AMT33]" without type names), ahead of a name that may be cut short.
std::u16string LayerRowText(int row, const layer_para_ex& record, std::u16string_view item_text,
                            const layer_type_table& types);

// The colours of a layer row's frame: grey for a disabled list or row, the
// list's text on its base colour (a light grey when the two are equal), the
// highlight colours on the selected row.
struct layer_row_colours {
    QColor text;
    QColor back;
    QColor normal_text;  // the text colour the row would have unselected
};
layer_row_colours LayerRowColours(const QListWidget& list, int row, const ui::check_list::row_states& states);
// Fills a row with its background and sets its text colour as the pen;
// answers the baseline of the row's text.
int BeginLayerRow(QPainter& painter, const QListWidget& list, const QRect& area, int row,
                  const ui::check_list::row_states& states);
// The dotted frame of the current row while the list has the focus.
void DrawLayerRowFocus(QPainter& painter, const QListWidget& list, const QRect& area,
                       const ui::check_list::row_states& states);

// Where a row's colour mark and draw-mode mark go, from the drawing area
// right of the check area: GDI rectangles (right and bottom exclusive).
struct layer_mark_shapes {
    QRect mark;     // the filled circle in the layer's colour
    QRect ring;     // draw mode 1: white circle
    QRect bar;      // draw modes 2 and 3: white horizontal bar
    QRect upright;  // draw mode 3: white vertical bar
};
layer_mark_shapes LayerMarkShapes(const QRect& area, int32_t draw_mode);

// Draws a colour mark and the draw-mode mark over it (white); no mark for
// draw mode 0 or any unknown one.
void DrawLayerMark(QPainter& painter, const QRect& area, uint32_t colour_bgr, int32_t draw_mode);

// The main window's layer list (control 1000): a check list whose rows show
// the main window's layer records. It does not react to the keyboard.
class CLayerListViewBox : public ui::check_list {
    Q_OBJECT
public:
    struct links {
        // Layer record of a row, or null; the records belong to the owner.
        std::function<const layer_para_ex*(int row)> record;
        std::function<int()> layer_count;
        const layer_type_table* types = nullptr;
        // The right click: makes the layer visible and flips its edit flag
        // (not while the edit centre is open), then redraws.
        std::function<void(int row)> right_click;
        // The left button released anywhere in the list.
        std::function<void(QPoint pos)> left_up;
    };

    explicit CLayerListViewBox(int row_height_px, QWidget* parent = nullptr);
    void set_links(links l) { links_ = std::move(l); }
    // Every text a row draws, with its start point and colour (tests read
    // what glyphs they cannot compare).
    using text_recorder = std::function<void(int row, const QString& text, QPoint at, QColor colour)>;
    void set_text_recorder(text_recorder r) { recorder_ = std::move(r); }

    void DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const;
    // The row under a right press among the board's layers, or -1.
    int RowForRightClick(QPoint pos) const;
    void OnRButtonDown(QPoint pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void DrawText(QPainter& painter, int row, QPoint at, const QString& text) const;

    links links_;
    text_recorder recorder_;
};
