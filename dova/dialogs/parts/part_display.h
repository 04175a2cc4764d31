#pragma once

#include <QRect>

#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "services/part_display_settings.h"
#include "ui/dlg_base.h"

class CLayerColorBox;
struct layer_type_table;

// Whether a point of the list (viewport coordinates) lies on the colour
// swatch of a row: the row-high square right of the 14 px check area, less
// one pixel on each side.
bool PartSwatchHit(const QRect& row, QPoint point);

// The part display settings, modal: a list of the five display items (check
// = shown, swatch = colour, clicked to pick another) and the angle check.
// OK and the close box write the set; Esc leaves the file as it was. A
// colour picked takes effect in the program's set at once, so the command's
// reload after the dialog is what drops it after Esc.
class CDialog_Part_View_setting : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 179;
    enum : int { id_list = 1000, id_show_angle = 1001 };
    static constexpr int row_height_px = 18;

    struct links {
        part_display_settings* set = nullptr;
        CIni* settings = nullptr;
        const layer_type_table* types = nullptr;  // the picker's custom colours
        text_lookup lookup;
    };

    CDialog_Part_View_setting(links l, QWidget* parent = nullptr);

    void OnBnClickedOk();
    // The left button released over the list at pos (viewport coordinates).
    void PickItemColor(QPoint pos);

    CLayerColorBox& list() const;

protected:
    void on_ok() override { OnBnClickedOk(); }
    void closeEvent(QCloseEvent* event) override;

private:
    links links_;
};
