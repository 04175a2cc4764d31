#pragma once

#include "dialogs/pads/pad_tidy_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The three layer pad tidy dialogs. Each asks for its source layer (or
// two), the result layer's name and, for the expansion, the distance; OK
// has boardcore make the layer and closes. Refused input (a name code page
// 936 cannot hold) gets a box and the dialog stays. The mode is given as
// the Qt property "mode" before the dialog runs.
class pad_tidy_dialog : public ui::dlg_base {
    Q_OBJECT
public:
    enum : int { id_first = 1166, id_second = 1167, id_name = 1013, id_distance_frame = 1016, id_distance = 1015 };

    const pad_tidy_edit& edit() const { return edit_; }
    void OnConfirm();

protected:
    pad_tidy_dialog(const ui::dialog_template& tmpl, const char16_t* section, pad_tidy_links links, int32_t mode,
                    const text_lookup& lookup, QWidget* parent);
    bool event(QEvent* e) override;
    void on_ok() override;
    // The caption and labels of the mode.
    virtual void show_mode() {}
    std::u16string mode_text(const char16_t* key, const char16_t* def) const;

    pad_tidy_edit edit_;
    text_lookup lookup_;

private:
    void load();
    void store();
};

// Tidy the pads of one layer (template 157).
class CDialog_get_alay_ares : public pad_tidy_dialog {
    Q_OBJECT
public:
    static constexpr int template_id = 157;
    CDialog_get_alay_ares(pad_tidy_links links, const text_lookup& lookup, QWidget* parent = nullptr);
};

// One layer less another, or the common area of two (template 158).
class CDialog_get_2lay_ares : public pad_tidy_dialog {
    Q_OBJECT
public:
    static constexpr int template_id = 158;
    enum : int { id_name_frame = 1019 };
    CDialog_get_2lay_ares(pad_tidy_links links, const text_lookup& lookup, QWidget* parent = nullptr);

protected:
    void show_mode() override;
};

// A layer's shapes grown by a distance (template 159).
class CDialog_get_alay_ares_double : public pad_tidy_dialog {
    Q_OBJECT
public:
    static constexpr int template_id = 159;
    CDialog_get_alay_ares_double(pad_tidy_links links, const text_lookup& lookup, QWidget* parent = nullptr);

protected:
    void show_mode() override;
};
