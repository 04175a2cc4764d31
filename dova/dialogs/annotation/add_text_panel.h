#pragma once

#include <functional>

#include "dialogs/annotation/add_text_edit.h"
#include "ui/dlg_base.h"

class QComboBox;
class QPlainTextEdit;

// The add-text panel: a floating panel in which the user types a text
// ("$$" placeholders allowed), its height and line width, and chooses the
// stroke font or a system face. Its save button, or releasing Enter
// anywhere in it, keeps the slot and hands the text's outlines to the text
// tool. Three slots keep a text each.
class CDialog_addtext : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 152;
    enum : int {
        id_text = 1230,
        id_height = 1226,
        id_width = 1231,
        id_font = 1166,
        id_hollow = 1070,
        id_save = 1029,
        id_slot = 1032,
        id_auto_hide = 1071,
        id_mirror_none = 1019,
        id_mirror_x = 1020,
        id_mirror_y = 1021,
    };

    explicit CDialog_addtext(add_text_links links, QWidget* parent = nullptr);

    add_text_edit& edit() { return edit_; }
    QPlainTextEdit& text_edit() const;
    QComboBox& font_list() const;

    // The controls as values (lines ended by CR LF) and back.
    add_text_form Form() const;
    void ShowForm(const add_text_form& form);

    void LoadTextSlot(int slot);
    void NextTextSlot();
    void ApplyText();

    int display_size() const { return display_size_; }
    void set_display_size(int size);
    // Hidden with the default tool.
    bool AutoHide() const;

    // Called with the five kept values after every change of a control.
    std::function<void(const add_text_form&)> valuesChanged;

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    // Enter and Esc leave the panel open.
    void on_ok() override {}
    void on_cancel() override {}

private:
    void changed();

    add_text_edit edit_;
    int display_size_ = display_size_default;
    bool showing_ = false;  // controls being filled: no change reports
};

// Whether an installed face writes Simplified Chinese (the font lists offer those).
bool WritesSimplifiedChinese(std::u16string_view face);

// The bold edit font of a display size (made once per run).
const class QFont& AddTextEditFont(int display_size);
