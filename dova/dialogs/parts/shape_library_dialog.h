#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/parts/library_windows.h"
#include "dialogs/parts/shape_template_list.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "services/part_display_settings.h"
#include "ui/dlg_base.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class ShapeLibraryList;
namespace ui {
class report_list;
}

struct shape_library_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    ShapeLibraryList* libraries = nullptr;  // the user's libraries; null: none
    CIni* settings = nullptr;               // the library filter; null: not kept
    std::function<double()> unit_factor;    // display units per inch; none: 1000 (mil)
    double find_tolerance_mils = 1.0;       // the pad editor's find tolerance
    // The preview: the view (template mode) made in place of the frame, and
    // the list index it paints (g_preview_index). Null maker: a plain frame.
    preview_maker make_preview;
    int32_t* preview_index = nullptr;
    // The part display set: replaced while parts are built here, reloaded
    // from the settings (and handed to boardcore) when the window closes.
    part_display_settings* display = nullptr;
    std::function<void()> load_part_display_settings;
    // The board repainted, and the main window's layer list refilled.
    std::function<void()> redraw_board;
    std::function<void()> refill_layer_list;
    // The edit centre: whether it is open, and opening it on the template
    // boardcore put on the board.
    std::function<bool()> edit_centre_open;
    std::function<void()> open_edit_centre;
    // A name for a new library: false when the user cancelled.
    std::function<bool(std::u16string caption, std::u16string& name)> ask_library_name;
    text_lookup lookup;
};

// The component shape library (template 175), floating: the libraries
// (files "<name>.gsp" in the user's library folder) and the templates of
// the chosen one, with a preview; stores the board's selection as a
// template and builds its parts, deletes and renames libraries and
// templates, merges libraries, opens a template in the edit centre and
// finds the templates among the board's pads. OK and the close box only
// hide it; the parts it built go back to pads then.
//
// Properties: "category" (int), the layer box's choice, carried from one
// window to the next by the launcher. Slot AddSelectionToOpenLibrary().
class CDialog_LibShape_table : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 175;
    enum : int {
        id_libraries = 1263,
        id_library_filter = 1021,
        id_new_library = 1033,
        id_delete_library = 1032,
        id_merge = 1034,
        id_templates = 223,
        id_template_filter = 1022,
        id_delete_template = 1029,
        id_preview = 1063,
        id_new_name = 1268,
        id_add_selection = 1286,
        id_edit = 2,
        id_layer_box = 1166,
        id_precision_label = 1266,
        id_precision = 1267,
        id_find_all = 1264,
        id_find_current = 1265,
        id_find_all_2 = 1270,
        id_find_current_2 = 1271,
        id_library_rename = 1078,
        id_template_rename = 1079,
    };
    // Template list columns.
    enum : int { col_id, col_counts, col_name, col_found, column_count };

    explicit CDialog_LibShape_table(shape_library_links links, QWidget* parent = nullptr);
    ~CDialog_LibShape_table() override;

    QListWidget& libraries() const;
    ui::report_list& templates() const;
    QWidget* preview() const { return preview_; }
    const std::vector<ShapeTemplateEntry>& entries() const { return entries_; }
    const std::vector<std::u16string>& library_rows() const { return library_rows_; }
    // The current library's name; empty without a current row.
    std::u16string current_library() const;
    // Matches since the last find button, and templates with one.
    int total_found() const { return total_found_; }
    int templates_found() const { return templates_found_; }
    // Parts built here that the close turns back into pads.
    const std::set<int32_t>& built_groups() const { return built_groups_; }

    void RefillLibraries();
    void OnLbnSelchangeLibraries();
    void FillTemplateList();
    void UpdatePreview();
    void OnColumnClick(int column);
    void OnBnClickedNewLibrary();
    void OnBnClickedDeleteLibrary();
    void OnBnClickedMerge();
    void OnBnClickedDeleteTemplate();
    void OnBnClickedAddSelection();
    void OnBnClickedEdit();
    void OnBnClickedOk();
    void OnClose();
    void BreakAllParts();
    void FindReplaceAll(int mode);
    void FindReplaceCurrent(int mode);
    void CommitLibraryRename();
    void CommitTemplateRename();

public slots:
    void AddSelectionToOpenLibrary();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    bool pre_translate(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::u16string text_of(std::u16string_view key, std::u16string_view def) const;
    std::string library_file(const std::u16string& name) const;
    void show_library_rows(int select);
    void show_template_rows();
    void rewrite_template_rows();
    void select_template_row(int row);
    int first_selected_row() const;
    void fill_layer_box();
    void match_one_template(int32_t index);
    void set_result_caption();
    void begin_rename(QLineEdit& editor, QRect over, const QString& text);
    void hide_editors();
    double precision_inches() const;
    std::vector<int32_t> part_groups() const;
    void* work() const;
    int32_t layer_choice() const;

    shape_library_links links_;
    QWidget* preview_ = nullptr;
    std::vector<std::u16string> library_rows_;
    std::vector<ShapeTemplateEntry> entries_;
    std::set<int32_t> built_groups_;
    int lib_rename_row_ = -1;
    int template_rename_row_ = -1;
    bool back_from_edit_ = false;
    bool programmatic_ = false;
    int match_mode_ = 0;
    int total_found_ = 0;
    int templates_found_ = 0;
};
