#pragma once

#include "dialogs/layers/topbot_layout_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The top/bottom panel layout dialog: fifteen role combos over the board's
// layers, the gap, the arrangement and the two remove flags. Modeless; the
// roles are preselected at every show. OK builds the panel and hides the
// window, unless the gap is refused or the board's layers changed since the
// combos were filled (a box says so; the window then lists the current
// layers and nothing is built). Cancel only hides it.
class cf_ato_lay_conf_topbotdrl : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 143;
    enum : int {
        id_gap = 1013,
        id_side_by_side = 1019,
        id_one_above_other = 1020,
        id_remove_bottom = 1001,
        id_remove_others = 1200,
        id_clear = 1206,
        id_auto = 1205,
        id_unused_other = 1194,
        id_hidden_layer = 1195,
    };

    cf_ato_lay_conf_topbotdrl(topbot_layout_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const topbot_layout_edit& edit() const { return edit_; }
    // The combo id at a position (roles 0 to 11, others 12 to 14).
    static int combo_id(int position);

    void OnAuto();
    void OnClear();
    void OnConfirm();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void store();
    void OnRoleSelChange(int position);

    topbot_layout_edit edit_;
    text_lookup lookup_;
};
