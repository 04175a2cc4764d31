#pragma once

#include <optional>
#include <string>

#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// One line of text asked for modally. Set the optional texts before the run;
// after OK, result holds the edit's text (at most max_text characters, which
// is also all the edit takes while typing).
class CDialog_GetA_String : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 136;
    static constexpr int max_text = 1023;
    enum : int { id_edit = 1013, id_prompt = 1306 };

    explicit CDialog_GetA_String(QWidget* parent = nullptr);

    std::optional<std::u16string> initial_text;  // none: "new layer"
    std::optional<std::u16string> caption;
    std::optional<std::u16string> prompt;  // shown only with a caption, else "Info"
    text_lookup lookup;                    // empty: the program's language table
    std::u16string result;

protected:
    void showEvent(QShowEvent* event) override;
    void on_ok() override;

private:
    bool initialised_ = false;
};

// A message the mouse must close: Escape does nothing and Enter closes it
// only at its fifth count, a press and a release counting one each (so a
// third press of Enter, held or not, closes it on its way down).
class c_show_info_only_mouse_can_close : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 226;
    static constexpr int enter_counts_to_close = 5;
    enum : int { id_ok = 1083, id_message = 1073, id_hidden_cancel = 1084, id_hidden_check = 1001 };

    explicit c_show_info_only_mouse_can_close(QWidget* parent = nullptr);

    std::u16string caption_text;
    std::u16string message_text;
    int enter_count() const { return enter_count_; }

    bool pre_translate(QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;

private:
    int enter_count_ = 0;
};
