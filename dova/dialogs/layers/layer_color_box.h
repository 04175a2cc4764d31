#pragma once

#include <cstdint>
#include <functional>

#include "ui/check_list.h"

// The list of the part display settings: row i shows its item text and a
// square filled over the whole mark in colour i of the part display colour
// table. Keys are ignored.
class CLayerColorBox : public ui::check_list {
    Q_OBJECT
public:
    struct links {
        std::function<uint32_t(int row)> colour;  // 0x00BBGGRR of a row
        // The left button released: the part display settings dialog opens the
        // colour choice when it was over the current row's mark. Unset: nothing.
        std::function<void(QPoint pos)> left_up;
    };

    explicit CLayerColorBox(int row_height_px, QWidget* parent = nullptr);

    void set_links(links l) { links_ = std::move(l); }

    void DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    links links_;
};
