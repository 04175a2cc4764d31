#pragma once

#include "dialogs/checks/clearance_check_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The stencil aperture check, modal: OK stores the values and runs the
// check, ending with OK; when either box is empty or both name one layer
// the values are still stored and the dialog ends with Cancel after a
// message, so nothing follows.
class cform_check_pad_stile : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 188;
    enum : int {
        id_apertures = 1166,
        id_pads = 1167,
        id_first_kind = 1001,  // 1001 to 1006
        id_lower = 1237,
        id_upper = 1238,
        id_distance = 1239,
    };

    cform_check_pad_stile(check_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    void OnBnClickedOk();

protected:
    void on_ok() override { OnBnClickedOk(); }

private:
    aperture_check_edit edit_;
    text_lookup lookup_;
};
