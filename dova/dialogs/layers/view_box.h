#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/layer_para_ex.h"
#include "ui/check_list.h"

// The text of a rename-list row: "%d " with the row index + 1 and the row's
// working name (code page 936); a row past the end of the names shows the
// number alone.
QString ViewBoxRowText(int row, const std::vector<std::string>& working_names);

// The list of the layer rename dialog: row i is layer i of the board, its
// check the layer's visibility. It shows the working names, not the item
// texts, with the layer's colour and draw-mode marks; keys are the check
// list's own, and a key that moves the selection is a user's selection
// change like a click.
class CVIEWBOX : public ui::check_list {
    Q_OBJECT
public:
    struct links {
        const std::vector<std::string>* working_names = nullptr;  // the owner's rename list
        std::function<const layer_para_ex*(int row)> record;        // null: no marks
        std::function<int()> layer_count;
        // The right click on a layer row, after its check is set: the owner
        // makes the layer visible and redraws the board.
        std::function<void(int row)> right_click;
        // The left button released anywhere in the list.
        std::function<void(QPoint pos)> left_up;
    };

    explicit CVIEWBOX(int row_height_px, QWidget* parent = nullptr);

    void set_links(links l) { links_ = std::move(l); }

    void DrawItem(QPainter& painter, const QRect& area, int row, const row_states& states) const;
    void OnRButtonDown(QPoint pos);

signals:
    // The user changed the selection: a click on a row outside its check
    // area (also on the row already selected), or a key that moved it.
    void sel_change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    links links_;
};
