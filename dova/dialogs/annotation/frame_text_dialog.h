#pragma once

#include <string>
#include <vector>

#include "dialogs/annotation/frame_text_edit.h"
#include "ui/dlg_base.h"

class QComboBox;
class QPlainTextEdit;

// The frame and text dialog: the frame's size, style and breaks, the
// centre and angle lines, the folder and file of a frame file, the text
// block with its font, size and place, and the part number and reference
// the placeholders use. Every value is kept in the settings file; OK runs
// the generator over the board, Cancel runs nothing.
class c_dlg_addtext_ex : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 192;
    enum : int {
        id_length = 1013,
        id_width = 1014,
        id_thickness = 1015,
        id_adjustment = 1016,
        id_corner = 1017,
        id_part_number = 1018,
        id_reference = 1019,
        id_centre_lines = 1001,
        id_angle_lines = 1002,
        id_full = 1020,
        id_broken = 1021,
        id_corners = 1022,
        id_file_frame = 1023,
        id_breaks_x = 1024,
        id_breaks_y = 1025,
        id_gap = 1026,
        id_files = 1166,
        id_folder = 1060,
        id_change_folder = 1029,
        id_templates = 1167,
        id_height = 1027,
        id_stroke = 1028,
        id_font = 1168,
        id_text = 1221,
        id_bottom_left = 1030,
        id_middle = 1031,
        id_bottom_right = 1032,
        id_hollow = 1196,
        id_settings = 1286,
    };

    explicit c_dlg_addtext_ex(dova::dialogs::annotation::frame_text_links links, QWidget* parent = nullptr);

    dova::dialogs::annotation::frame_text_edit& edit() { return edit_; }
    QPlainTextEdit& text_block() const;
    QComboBox& combo(int id) const;

    // The controls as values (store), and the frame folder shown.
    dova::dialogs::annotation::frame_text_form Form() const;

    void ApplyTemplateSet();
    void RefreshTextBlock();
    void OnChangeFolder();
    void OnSettings();

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    void on_ok() override;

private:
    void load(const dova::dialogs::annotation::frame_text_form& form);
    void ShowFolder(const std::u16string& folder);

    dova::dialogs::annotation::frame_text_edit edit_;
    std::u16string folder_;
    std::vector<std::u16string> box_texts_;  // what each own-text box shows, by place
};
