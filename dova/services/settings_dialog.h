#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <vector>

#include "services/dialog_texts.h"
#include "services/settings_edit.h"
#include "ui/dlg_base.h"

class CColorListCtrlOwn;
struct layer_type_table;

// The thumbnails of the standard shapes in table order (shape number k at
// index k - 1); empty while the standard-shape table is not there.
using shape_thumbnail_source = std::function<std::vector<QImage>()>;

// The program settings: unit, grid, cursor, snap width, language, colours,
// switches and default values. OK takes them into the main settings and
// saves the settings file; a colour chosen on the way is taken at once and
// kept whatever way the dialog ends.
class CDialog_setting : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 160;
    static constexpr int layer_types_template_id = 224;
    static constexpr int lmd_settings_template_id = 194;
    // The colour rows: the first seven settings colours.
    static constexpr int colour_rows = 7;
    enum : int {
        id_unit = 1166, id_grid = 1167, id_cursor = 1168, id_snap = 1169, id_snap_shown = 1001,
        id_colours = 224, id_colour_group = 1064, id_snap_group = 1082, id_language = 1170, id_corner = 1018,
        id_negative = 1003, id_split_dcodes = 1004, id_right_button = 1023, id_right_button_label = 1022,
        id_text_to_gerber = 1006, id_path_locked = 1007, id_show_tips = 1008, id_single_operation = 1009,
        id_lines_to_arc = 1024, id_lines_to_arc_label = 1025, id_thickness = 1026, id_thickness_label = 1027,
        id_text_height = 1028, id_text_height_label = 1032, id_layer_types = 1029, id_shape_order = 1030,
        id_lmd_settings = 1031,
    };

    // Over the program's settings and settings file.
    explicit CDialog_setting(QWidget* parent = nullptr);
    CDialog_setting(main_settings& settings, CIni& env_ini, QWidget* parent = nullptr);
    ~CDialog_setting() override;

    text_lookup lookup;  // empty: the program's language table
    // Where the language pictures "language1.bmp" to "language3.bmp" are;
    // empty: the program folder.
    std::filesystem::path picture_folder;
    // For the shape order dialog; empty: no standard shapes.
    shape_thumbnail_source shape_thumbnails;
    // The shape order file; empty: the one in the user-files folder.
    std::filesystem::path shape_order_file;
    // The colour picker's custom colours come from it; null: the program's
    // layer-type table.
    const layer_type_table* layer_types = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    void init_dialog();
    void load();
    void store();
    void unit_chosen(int unit);
    void pick_colour(CColorListCtrlOwn& list, QPoint pos);
    void end_dialog(int result);
    std::u16string text_of(std::u16string_view key, std::u16string_view def) const;

    main_settings& settings_;
    CIni& env_ini_;
    settings_edit edit_;
    bool initialised_ = false;
};
