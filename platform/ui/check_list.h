#pragma once

#include <QListWidget>

#include <functional>

namespace ui {

// A list box of fixed-height rows, each with a check box in a narrow area at
// its left. A click in that area only flips the check: the selection stays
// and no selection signal fires, so an owner that acts on the selected row
// is not told about a row the user merely ticked. Positions handed to the
// hooks are in the coordinates of the viewport, where the rows are drawn.
class check_list : public QListWidget {
    Q_OBJECT
public:
    // The width of the check area, the same for drawing and for clicks [px].
    static constexpr int check_area_px = 14;

    struct row_states {
        bool checked = false;
        bool selected = false;
        bool focused = false;  // the row is current and the list has the focus
    };
    // Draws the row's content in area (the row right of the check area).
    using draw_hook = std::function<void(QPainter& painter, const QRect& area, int row, const row_states& states)>;
    using point_hook = std::function<void(QPoint pos)>;

    explicit check_list(int row_height_px, QWidget* parent = nullptr);

    int row_height() const { return row_height_; }
    bool is_checked(int row) const;
    // A program change: no check_changed signal.
    void set_checked(int row, bool on);
    // The whole row, check area included; empty for a row that does not exist.
    QRect item_rect(int row) const;

    void set_draw_hook(draw_hook hook) { draw_ = std::move(hook); }
    void set_double_click_hook(point_hook hook) { double_click_ = std::move(hook); }
    void set_right_down_hook(point_hook hook) { right_down_ = std::move(hook); }
    void set_left_up_hook(point_hook hook) { left_up_ = std::move(hook); }
    // Off: Space no longer flips the current row's check.
    void set_keys_enabled(bool on) { keys_enabled_ = on; }

    const draw_hook& drawer() const { return draw_; }

signals:
    // The user flipped the check of the row.
    void check_changed(int row);
    // The user clicked the row outside its check area.
    void user_selection(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int row_at(QPoint pos) const;
    void toggle(int row);

    int row_height_;
    bool keys_enabled_ = true;
    draw_hook draw_;
    point_hook double_click_;
    point_hook right_down_;
    point_hook left_up_;
};

}  // namespace ui
