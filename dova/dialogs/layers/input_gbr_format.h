#pragma once

#include <functional>
#include <span>

#include "common/boardcore_api.h"
#include "dialogs/layers/gerber_input_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"
#include "ui/file_dialogs.h"

class folder_memory;
struct OutsideEntryTable;
struct layer_type_table;
namespace ui {
class report_list;
}

// The Gerber and drill input dialog: the user lists files, sees the kind
// and number format the detectors found for each, corrects them per file
// or for all, and "Import" reads every Gerber and drill file of the list
// into new layers. Modeless; OK, Cancel and Esc only hide it.
// The two filters of every "Open Gerber File" choice: all files first.
std::span<const ui::file_filter> GerberFileFilters();

class InputGbrFormat : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 181;
    enum : int {
        id_list = 223,
        id_add_file = 1323,
        id_apply = 1324,
        id_apply_all = 1269,
        id_import = 1270,
        id_kind = 1166,
        id_absolute = 1019,
        id_incremental = 1020,
        id_inch = 1021,
        id_metric = 1022,
        id_leading = 1023,
        id_trailing = 1024,
        id_no_zeros = 1025,
        id_int_digits = 1027,
        id_dec_digits = 1028,
        id_ln_new_layer = 1001,
        id_lp_new_layer = 1002,
    };

    // What the dialog reaches; everything must outlive it.
    struct links {
        const BoardcoreExportTable* core = nullptr;
        std::function<void*()> work;
        const OutsideEntryTable* outside = nullptr;  // the format detectors
        const layer_type_table* types = nullptr;
        folder_memory* folders = nullptr;
        // New layers get their colours and rows; the view is fitted and redrawn.
        std::function<void()> refresh_after_layer_change;
        text_lookup lookup;  // empty: the program's language table
    };

    explicit InputGbrFormat(links l, QWidget* parent = nullptr);

    const gerber_input_edit& edit() const { return edit_; }
    ui::report_list& list() const;

    void OnBnClickedAddFile();
    void OnNMClickFileList();
    void OnBnClickedApply();
    void OnBnClickedApplyAll();
    void OnBnClickedImport();
    void RefreshFileList();

protected:
    void on_command(int id) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The entry's format into the controls, and the controls' back.
    void load(const ImportFileEntry& entry);
    format_controls store() const;
    void* work() const { return links_.work ? links_.work() : nullptr; }

    links links_;
    gerber_input_edit edit_;
};
