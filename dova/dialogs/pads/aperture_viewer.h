#pragma once

#include "dialogs/pads/aperture_viewer_edit.h"
#include "services/dialog_texts.h"
#include "shell/view/image_view2.h"
#include "ui/dlg_base.h"

namespace ui {
class report_list;
}

// The aperture viewer: one layer's apertures in a list, the chosen one
// drawn by boardcore in the preview, and its replacement by a round,
// rectangle or oblong of a new size (button "修改"). Modal; "确定" closes.
// The aperture-file row of the template is hidden: nothing reads such a
// file.
class CDialog_Dcode_viewer : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 163;
    enum : int {
        id_close = 2,
        id_layer = 1239,
        id_list = 1240,
        id_mil = 1241,
        id_mm = 1242,
        id_um = 1243,
        id_preview_frame = 1071,
        id_dcode = 1245,
        id_shape = 1244,
        id_width = 1215,
        id_height = 1247,
        id_modify = 1248,
        id_file = 1249,
        id_choose_file = 1250,
        id_file_scale = 1254,
        id_file_mil = 1251,
        id_file_mm = 1252,
        id_file_um = 1253,
        id_import = 1238,
    };

    // lookup empty: the program's language table.
    CDialog_Dcode_viewer(aperture_viewer_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const aperture_viewer_edit& edit() const { return edit_; }
    ui::report_list& list() const;
    CImageView2& preview() const { return *preview_; }
    // The row whose details the fields show; -1 for none.
    int32_t selected_row() const { return selected_row_; }

    void FillApertureList();
    void ShowRowDetails(int32_t row);
    void OnModify();

protected:
    void on_command(int id) override;

private:
    void OnUnit(double units_per_inch);

    aperture_viewer_edit edit_;
    text_lookup lookup_;
    named_preview_selection picture_;
    CImageView2* preview_ = nullptr;
    int32_t selected_row_ = -1;
};
