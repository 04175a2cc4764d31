#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "dialogs/layers/xy_import_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CxyListCtrl;

// The placement (XY) import: a list loaded from a file or the clipboard,
// cut into columns, each column given a role from its header's menu, read
// into placement rows on Import and handed to the board. Modal; it stays
// open after each import, only Exit and the close box end it, and Enter
// and Esc do nothing.
class CImportXYDialog : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 1379;
    enum : int {
        id_list = 223,
        id_separator = 1354,
        id_unit = 1355,
        id_xy_multiplier = 1359,
        id_angle_unit = 1357,
        id_angle_multiplier = 1358,
        id_top = 1361,
        id_bottom = 1362,
        id_save_defaults = 1001,
        id_file = 1029,
        id_paste = 1031,
        id_delete = 1032,
        id_split_by_spaces = 1286,
        id_import = 1,
        id_exit = 2,
    };
    // Larger files are refused: a placement list is a few hundred kilobytes.
    static constexpr std::uintmax_t max_file_bytes = 16u << 20;

    struct links {
        text_lookup lookup;  // empty: the program's language table
        std::filesystem::path defaults_file;
        // Emptied before every import; the board's import appends to it.
        std::filesystem::path report_file;
        std::string read_folder;  // where the open dialog starts, code page 936
        // The board's layer count, compared with the count at opening.
        std::function<int32_t()> layer_count;
        // The board's import: rows, reuse (refill the placement layers of
        // the previous import), the rejected rows' numbers, the rows listed.
        std::function<void(std::span<const PlacementRow>, int32_t reuse, std::span<const int32_t> rejected,
                           int32_t listed)>
            import;
        xy_bom_lookup bom = NoBomMatch;
    };

    explicit CImportXYDialog(links l, QWidget* parent = nullptr);

    const xy_import_edit& edit() const { return edit_; }
    CxyListCtrl& list() const;

    void OnOpenFile();
    // The file's text replaces the rows; a file that cannot be read, or is
    // too large, is named in a box and the rows stay as they were.
    void LoadXyFile(const std::string& path);
    void OnPaste();
    void OnSeparatorChange();
    void OnDeleteRows();
    void OnSplitBySpaces();
    void OnImport();
    // A role menu entry for the column last clicked in the header.
    void OnRoleCommand(int command_id);

    bool pre_translate(QEvent* event) override;

protected:
    void on_command(int id) override;
    void on_ok() override;

private:
    // The edit object into the controls, and the controls back.
    void load();
    void store();
    // The rows into the list, after the edit cut them into columns.
    void fill_list();
    void show_titles();
    void tell_dropped_columns();
    std::u16string text_of(const char16_t* key, const char16_t* fallback) const;
    void box(const std::u16string& text);

    links links_;
    xy_import_edit edit_;
    int32_t layers_at_opening_ = 0;
    int column_width_px_ = 0;  // a tenth of the list's width
};

// The role names of the column menus, from the language texts
// "xycoltype1", "xycoltype2", ... up to the first that is "0"; the last
// name stands for no role. Published once per run.
void LoadXyColumnRoleNames(const text_lookup& lookup);
