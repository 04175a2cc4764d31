#pragma once

#include <QPoint>

#include "dialogs/layers/layer_type_settings_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CxLayerColorBox;

// The layer-type recognition settings: per kind of layer its colours, short
// name and file-name patterns, and its draw flag (the row's check). Edits
// act on the table at once; closing the dialog in any way writes the whole
// table to the layer-type file.
class C_Dialog_get_lay_type_strs : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 224;
    enum : int {
        id_list = 223, id_short_name = 1079, id_patterns = 1013, id_save_row = 1029,
        id_automatch = 1001, id_show_type_name = 1002,
    };

    // table and ini: the program's layer-type table and file, or a test's;
    // both must outlive the dialog.
    C_Dialog_get_lay_type_strs(layer_type_table& table, CIni& ini, QWidget* parent = nullptr);

    text_lookup lookup;  // empty: the program's language table

    CxLayerColorBox& list() const;
    // The list's selected row, -1 when none.
    int selected_row() const;

    // The selected row's patterns and short name into the edit boxes.
    void OnTypeSelChange();
    // "<<保存": the edit boxes into the selected row.
    void OnSaveRow();
    // A release at pos (list viewport coordinates) over a swatch of the
    // selected row opens the picker on that colour.
    void PickLayerTypeColour(QPoint pos);
    // Writes the table (a failed write is shown) and ends the dialog.
    void SaveAndClose();

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    void init_dialog();
    void show_row_text(int row);

    layer_type_table& table_;
    CIni& ini_;
    layer_type_settings_edit edit_;
    bool initialised_ = false;
};
