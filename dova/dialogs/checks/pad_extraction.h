#pragma once

#include "dialogs/checks/pad_extraction_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The pad extraction dialog: floating, made once and then only hidden. Its
// command refills the choices before showing it; OK has boardcore find the
// pads and hides it, Cancel only hides it.
class cform_auto_get_pads : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 161;
    enum : int {
        id_signal = 1166,
        id_mask = 1167,
        id_drill = 1168,
        id_silk = 1027,
        id_combine = 1001,
        id_hole_limit = 1013,
        id_mask_add = 1221,
    };

    // lookup empty: the program's language table.
    cform_auto_get_pads(pad_extraction_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const pad_extraction_edit& edit() const { return edit_; }

public slots:
    void InitLayerChoices();
    // True when pads were found.
    bool RunExtraction();

public:
    void ClearNullChoice(int id);

protected:
    void on_ok() override;
    void on_cancel() override;

private:
    pad_extraction_edit edit_;
};
