#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/check_list.h"

// Which colour of a layer-type row a swatch shows.
enum class layer_type_swatch { colour, second_colour };

// The list of the layer-type settings: one row per kind, its text between
// two swatches, the kind's colour at the left (right of the check area)
// and its simulation colour at the right end. Worked with the mouse only:
// key presses and releases go on to the dialog.
class CxLayerColorBox : public ui::check_list {
    Q_OBJECT
public:
    struct links {
        // The two colours of a row (0x00BBGGRR); unset or nothing: no swatch.
        std::function<std::optional<uint32_t>(int row, layer_type_swatch which)> colour;
        // The left button released at pos (viewport coordinates).
        std::function<void(QPoint pos)> left_up;
    };

    explicit CxLayerColorBox(int row_height_px, QWidget* parent = nullptr);
    void set_links(links l) { links_ = std::move(l); }

    void DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const;
    // The swatch of the row under pos, by the areas where they are drawn
    // (the left one counted from the row's left edge, check area included);
    // nothing between them or outside the row.
    std::optional<layer_type_swatch> SwatchAt(int row, QPoint pos) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    links links_;
};
