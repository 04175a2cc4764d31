#pragma once

#include "dialogs/layers/goto_xy_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The go-to-XY bar: a frameless tool window with the X and Y number fields
// and the latched mode buttons Abs and Rel. Enter in X moves to Y, Enter in
// Y goes there; Tab runs X, Y, Abs and back to X. Enter and Esc never close
// it: only the command that shows it hides it, and the texts stay.
class cf_getgotoxy : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 150;
    enum : int {
        id_x_label = 1090,
        id_x = 1224,
        id_y_label = 1091,
        id_y = 1225,
        id_go = 1029,
        id_abs = 1032,
        id_rel = 1033,
    };

    cf_getgotoxy(goto_xy_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const goto_xy_edit& edit() const { return edit_; }

    void OnGo();
    void OnAbs();
    void OnRel();

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void store();
    void focus_field(int id);

    goto_xy_edit edit_;
};
