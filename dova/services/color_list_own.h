#pragma once

#include <functional>

#include "ui/report_list.h"

// The colour list of the settings dialog: each row shows a swatch of the
// settings colour of its row number beside its text. A left-button release
// goes to the colour pick the settings dialog installs while it is open, and
// to nothing else.
class CColorListCtrlOwn : public ui::report_list {
    Q_OBJECT
public:
    // The swatch: 2 pixels inside the cell, this wide [px].
    static constexpr int swatch_inset_px = 2;
    static constexpr int swatch_width_px = 30;

    // Gets the list and the release position (viewport coordinates).
    using color_pick = std::function<void(CColorListCtrlOwn& list, QPoint pos)>;
    // One for the program: set while the settings dialog is open, empty
    // otherwise (releases then do nothing).
    static void set_color_pick(color_pick pick);

    explicit CColorListCtrlOwn(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
