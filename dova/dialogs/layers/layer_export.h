#pragma once

#include <string>
#include <vector>

#include "dialogs/layers/layer_export_edit.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "ui/dlg_base.h"

class QLineEdit;
namespace ui {
class check_list;
}

// The layer export dialog: the user checks the layers to write as Gerber
// files, may give each file another name by typing over the layer's row,
// and chooses the folder. OK fills the form; Cancel leaves it untouched.
// Modal.
class CForm_expert_sel_lay_path : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 138;
    enum : int {
        id_list = 1030,
        id_folder = 1013,
        id_editor = 1221,
        id_select_all = 1029,
        id_clear_all = 1033,
        id_browse = 1032,
        id_format = 1031,
    };

    struct links {
        // The settings file: the folder last chosen and the number format.
        // Must outlive the dialog.
        CIni* settings = nullptr;
        text_lookup lookup;            // empty: the program's language table
        std::string last_save_folder;  // code page 936, shown at the start
    };

    // layer_names: the board's layers in order, code page 936. The form
    // must outlive the dialog.
    CForm_expert_sel_lay_path(layer_export_form& form, const std::vector<std::string>& layer_names, links l,
                              QWidget* parent = nullptr);

    const layer_export_edit& edit() const { return edit_; }
    ui::check_list& list() const;
    QLineEdit& editor() const;
    // The list's selected row, -1 when none.
    int selected_row() const;

    void OnSelectAll();
    void OnClearAll();
    void OnBrowseFolder();
    void OnGerberFormat();
    void OnConfirm();
    // The selection changed: the open rename is committed, then the
    // selected row goes into edit.
    void OnSelChange();

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    void on_ok() override;

private:
    // The editor's keys, before the editor sees them; true consumes.
    bool EditorKey(QEvent* event);
    // The checks and names of the edit object into the list.
    void load_rows();
    void open_editor(int row);
    void select_row(int row);
    void store_folder(const QString& folder);

    layer_export_form& form_;
    links links_;
    layer_export_edit edit_;
};
