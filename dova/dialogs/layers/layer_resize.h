#pragma once

#include "dialogs/layers/layer_resize_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The layer pad resize dialog: a scaled copy of the chosen layer under a
// new name, by factors or by stretch distances. Modal; OK makes the copy
// and closes, unless the input is refused (a box names the field and the
// dialog stays). Cancel, Esc and the close box make nothing.
class C_Dialog_zoom_layer : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 196;
    enum : int {
        id_layer = 1166,
        id_name = 1013,
        id_numbers_frame = 1016,
        id_x = 1015,
        id_y = 1017,
        id_by_factors = 1019,
        id_by_distances = 1020,
    };

    // lookup empty: the program's language table.
    C_Dialog_zoom_layer(layer_resize_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const layer_resize_edit& edit() const { return edit_; }

    void OnConfirm();

protected:
    void on_ok() override;

private:
    void load();
    void store();
    void report(const resize_outcome& refusal);

    layer_resize_edit edit_;
    text_lookup lookup_;
};
