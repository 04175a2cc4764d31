#pragma once

#include "dialogs/pads/corner_lines_edit.h"
#include "dialogs/pads/pad_tool_links.h"
#include "ui/dlg_base.h"

// Corner and centre lines (or only a frame) at a distance round the
// selection or the visible layers, as one undo step on the current layer.
// Modal; OK draws and closes, storing the values. Round an empty extent
// nothing is drawn and a box says so.
class CDialog_form_addsideline : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 153;
    enum : int {
        id_width = 1232,
        id_distance = 1088,
        id_corner_length = 1233,
        id_corners = 1196,
        id_centre_length = 1089,
        id_centres = 1197,
        id_visible_extent = 1019,
        id_selection_extent = 1020,
        id_frame_only = 1001,
    };

    explicit CDialog_form_addsideline(pad_tool_links links, QWidget* parent = nullptr);
    const corner_lines_edit& edit() const { return edit_; }

protected:
    void on_ok() override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateFieldStates();

    pad_tool_links links_;
    corner_lines_edit edit_;
};

// A rectangle of a size, rounded corners optional, centred on the visible
// layers (on (0, 0) without any). Modal.
class CDialog_form_addsideline_rec : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 154;
    enum : int { id_width = 1232, id_rect_width = 1088, id_rect_height = 1233, id_radius = 1089 };

    explicit CDialog_form_addsideline_rec(pad_tool_links links, QWidget* parent = nullptr);
    const outline_rect_edit& edit() const { return edit_; }

protected:
    void on_ok() override;

private:
    pad_tool_links links_;
    outline_rect_edit edit_;
};
