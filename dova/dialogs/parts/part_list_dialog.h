#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/parts/part_list_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class QLineEdit;
namespace ui {
class report_list;
}

// The component list: floating, made once and afterwards only hidden and
// shown. It lists the parts of a package group, a name search or the name
// check; names, turns and types them; writes the placement file. A click
// on a row's rotation edits it in place, elsewhere its name; Enter, Tab,
// Up and Down move the editor.
class CDialog_get_pn_list : public ui::dlg_base {
    Q_OBJECT
    // The number of parts of the last refill, for the launchers.
    Q_PROPERTY(int part_count READ part_count)
public:
    static constexpr int template_id = 177;
    enum : int {
        id_list = 224,
        id_package = 1166,
        id_mount = 1168,
        id_layer = 1169,
        id_pattern = 1013,
        id_angle = 1014,
        id_precision = 1015,
        id_cell_editor = 1221,
        id_prefix = 1222,
        id_find_again = 1029,
        id_find = 1030,
        id_set_mount = 1031,
        id_add_angle = 1079,
        id_set_angle = 1033,
        id_modulo_180 = 1034,
        id_check = 1035,
        id_write_csv = 1036,
        id_auto_name = 1037,
        id_tht_by_layer = 1038,
        id_break_apart = 1039,
        id_batch_name = 1040,
        id_part_layout = 1,
        id_close = 2,
    };

    // layer_names: the board's layers in layer order, read at each refill.
    CDialog_get_pn_list(part_list_links links, std::function<std::vector<std::u16string>()> layer_names,
                        const text_lookup& lookup, QWidget* parent = nullptr);

    const part_list_edit& edit() const { return edit_; }
    ui::report_list& list() const;
    QLineEdit& cell_editor() const;
    int part_count() const { return static_cast<int>(edit_.records().size()); }
    // The cell under the editor; -1 when it is hidden.
    int edit_row() const { return edit_row_; }
    int edit_column() const { return edit_column_; }

    // A click on a cell of the list (what the list's click reports).
    void OnListClick(int row, int column);
    bool BeginCellEdit(int row, int column);

public slots:
    void RefreshPartList(int mode);
    // The first row showing the part (record index) selected and shown.
    void SelectPart(int part);

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override { hide(); }
    bool pre_translate(QEvent* event) override;

private:
    void hide_editor();
    void show_rows();
    void show_row(int row);
    void show_mount_column();
    void show_rotation_column();
    void show_caption();
    void fill_layers();
    void on_selection_changed();
    // What Enter, Tab, Up and Down do in the editor.
    void editor_key(int key);
    void commit_cell();
    void write_csv();

    part_list_edit edit_;
    std::function<std::vector<std::u16string>()> layer_names_;
    std::u16string title_;
    int edit_row_ = -1;
    int edit_column_ = -1;
    bool filling_ = false;
};
