#pragma once

#include "dialogs/checks/clearance_check_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The clearance of the selected objects, modal: OK keeps the distance and
// the method as the program's defaults and separates the selection by
// shield lines or cuts; a selection emptied meanwhile is left alone.
class c_safe_check_selected_objs : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 190;
    enum : int { id_distance = 1237, id_shield = 1019, id_cut = 1020 };

    c_safe_check_selected_objs(check_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    void OnBnClickedOk();

protected:
    void on_ok() override { OnBnClickedOk(); }

private:
    selection_clearance_edit edit_;
};
