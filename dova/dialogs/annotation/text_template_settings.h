#pragma once

#include <functional>
#include <string>

#include "dialogs/annotation/text_template_settings_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CEditListCtrl;
class QPlainTextEdit;
namespace ui {
class report_list;
}

// The text template settings: the own texts the frame and text dialog
// offers (20 rows edited in place), the named templates and their texts,
// and the centre and angle line settings. Every close keeps what it shows
// and writes the template file.
class c_dlg_addtext_ex2 : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 193;
    enum : int {
        id_own_texts = 1047,
        id_templates = 1050,
        id_template_text = 1014,
        id_add = 1029,
        id_delete = 1030,
        id_save_text = 1031,
        id_centre_line = 1221,
        id_angle_line = 1222,
        id_line_distance = 1223,
        id_polish = 1001,
        id_auto_layers = 1002,
        id_unused_list = 1049,
        id_help = 1306,
    };

    // ask_name: the name prompt (caption, prompt, result); true with a
    // name. Empty: no template can be added.
    using name_prompt = std::function<bool(std::u16string_view caption, std::u16string_view prompt,
                                           std::u16string& result)>;
    c_dlg_addtext_ex2(text_template_settings_edit edit, name_prompt ask_name, text_lookup lookup,
                      QWidget* parent = nullptr);

    text_template_settings_edit& edit() { return edit_; }
    CEditListCtrl& own_text_list() const;
    ui::report_list& template_list() const;
    QPlainTextEdit& template_text() const;

    void OnAddTemplate();
    void OnDeleteTemplate();
    void OnSaveTemplateText();
    void OnTemplateClick();
    // Fills the template list, empties the text and selects row (when valid).
    void RefillTemplateList(int row);
    // Keeps what the dialog shows and writes the file (a box when that fails).
    void SaveAll();

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    int selected_template() const;

    text_template_settings_edit edit_;
    name_prompt ask_name_;
    text_lookup lookup_;
};
