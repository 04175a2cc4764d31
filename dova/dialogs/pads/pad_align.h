#pragma once

#include "dialogs/pads/pad_align_edit.h"
#include "dialogs/pads/pad_tool_links.h"
#include "ui/dlg_base.h"

// The pad alignment: the flashes of the chosen top and bottom placement
// layers mirrored, turned a quarter, shifted by an offset, or shifted so
// that the placement point falls onto the pads point; each button one
// undo step. Modeless, made once; OK and Cancel hide it.
class DialogXyPadAline : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 234;
    enum : int {
        id_top = 1166,
        id_bottom = 1027,
        id_pads_label = 1090,
        id_pads_x = 1234,
        id_pads_y = 1235,
        id_place_label = 1091,
        id_place_x = 1236,
        id_place_y = 1237,
        id_align = 1287,
        id_offset_x = 1232,
        id_offset_y = 1014,
        id_shift = 1286,
        id_mirror_x = 1274,
        id_mirror_y = 1032,
        id_turn = 1029,
        id_unused = 1233,
    };

    explicit DialogXyPadAline(pad_tool_links links, QWidget* parent = nullptr);

    const pad_align_edit& edit() const { return edit_; }

public slots:
    void FillLayerCombos();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    void Send(const pad_align_step& step);

    pad_tool_links links_;
    pad_align_edit edit_;
};
