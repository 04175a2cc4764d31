#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/pads/edit_objects.h"
#include "dialogs/pads/edit_page.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/pads/standard_shapes.h"
#include "services/ini_store.h"

// The edit centre without its window: the measured values handed to the
// pages, the page change, the finds and the six ways to end an edit. The
// selected pads are off the board (on boardcore's net-object layer) while
// the edit centre is open, so every end runs the same close sequence:
// leave the edit centre (layers get their own flags back), commit, reset
// the history, redraw, keep the settings, and hide.

struct edit_centre_edit_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    TmpEditObjSet* objects = nullptr;      // the edit centre's set
    PadEditorSettings* settings = nullptr;  // null: nothing shown or kept
    CIni* env = nullptr;                    // where the settings are saved; null: not saved
    std::function<double()> unit_factor;    // display units per inch; empty: 1
    const StandardShapeTable* shapes = nullptr;
    // The main window's edit-centre state (the launcher).
    std::function<void()> leave;
    std::function<void()> restore_view;
    std::function<void()> update_undo_redo;
    // A new board picture when the view is ready, the overlays, the layer list.
    std::function<void()> redraw_board;
    std::function<bool()> board_view_ready;
    std::function<void(bool)> set_board_view_ready;
    // Layers of the main window's layer list (the net-object layer is not
    // among them), and the single-choice layer picker over the board's
    // layers with the last one left out: a row, or -1.
    std::function<int32_t()> layer_count;
    std::function<int32_t()> pick_layer;
    std::function<void()> refresh_layer_panel;
    // The selection: the tool manager's marker reset, the objects loaded
    // again, the selection summary.
    std::function<void()> reset_selection_marker;
    std::function<void()> reload_objects;
    std::function<void()> show_selection_info;
    // The last measured size ("%.4f"), for the two-pad page's spacing.
    std::function<std::string()> measurement;
};

// The commit of a button: _d_select_netobj_s index and operation.
struct edit_commit {
    int32_t index = 0;
    int32_t op = 0;
};
inline constexpr edit_commit commit_cancel{0, 31};
inline constexpr edit_commit commit_add{0, 34};
inline constexpr edit_commit commit_replace{0, 32};
inline constexpr edit_commit commit_ready{1, 33};
inline constexpr int32_t commit_to_layer_op = 33;
inline constexpr int32_t commit_copy_to_op = 34;
inline constexpr int32_t two_pad_apply = 21;  // the two-pad page's apply
inline constexpr int32_t find_op = -5;
inline constexpr int32_t find_strict_op = -6;
// _select_Named_Part's code that stores the edited shape in a library file.
inline constexpr int32_t save_library_shape = 32;

inline constexpr int edit_page_count = 4;
inline constexpr int centre_tolerance_control = 1015;
inline constexpr int chamfer_size_control = 1015;
inline constexpr int two_pad_spacing_control = 1013;

class edit_centre_edit {
public:
    explicit edit_centre_edit(edit_centre_edit_links links);

    // The pages in tab order and the edit centre's own fields (the find
    // tolerance); the window sets them before anything else runs.
    void set_pages(std::array<edit_page*, edit_page_count> pages) { pages_ = pages; }
    void set_centre_fields(edit_page* centre) { centre_ = centre; }
    edit_page* page(int tab) const { return tab >= 0 && tab < edit_page_count ? pages_[tab] : nullptr; }

    // The pages' live handlers run only while this is set.
    bool EditPagesLive() const { return live_; }

    // The tab shown; SetActivePage does not refresh (the tab control's own
    // change runs PageChanged).
    int current_page() const { return current_; }
    void set_current_page(int tab) { current_ = tab; }

    int32_t ClassifyEditSelection() const;
    // Measures the set and shows the values in the pages.
    void ShowEditValues();
    // "角度" changed.
    void SetOriented(bool oriented);
    bool oriented() const { return oriented_; }
    const edit_values& values() const { return values_; }
    // The shown page refreshed (tab change, refill, "角度").
    void PageChanged();

    // The settings into the fields (the live handlers off meanwhile) and
    // back; Save reads them and writes the file once.
    void ShowPadEditorSettings();
    void SavePadEditorSettings();
    // The chamfer page's corner walk the corner preview draws with: the
    // page's checks asked through here; none without a chamfer page.
    corner_walk ChamferWalk() const {
        const edit_page* p = page(pad_page_chamfer);
        return p ? p->CornerWalk() : corner_walk{};
    }
    // The measured size into the two-pad spacing field, the live handlers off.
    void SetTwoPadText(const std::string& text);

    // The commit buttons: false when nothing ran (a picker without a row).
    void Close(edit_commit commit);
    bool CloseToLayer(bool copy);
    // The finds: the number of copies found; the status text follows.
    int32_t Find(bool strict, bool other_layers);
    // The library layout's save: the shape into the library file, the
    // board back as it was.
    void SaveLibraryShape(const std::string& library_path);
    void RestoreView() {
        if (links_.restore_view) links_.restore_view();
    }
    // "UnSelect": the selection cleared, the objects reloaded; stays open.
    void UnSelect();

    // The status line: "... ." while a find runs, "F:n" after, empty after a close.
    const std::string& status() const { return status_; }
    // Told when the status changes (the window repaints at once).
    std::function<void(const std::string&)> on_status;

private:
    void* work() const { return links_.work ? links_.work() : nullptr; }
    double unit_factor() const;
    void set_status(std::string text);
    // Close sequence steps 3 and 4, and the settings.
    void after_commit();
    edit_values make_values(int32_t code, const edit_measure& m) const;

    edit_centre_edit_links links_;
    std::array<edit_page*, edit_page_count> pages_{};
    edit_page* centre_ = nullptr;
    bool live_ = false;
    bool oriented_ = true;
    int current_ = 0;
    edit_values values_;
    std::string status_;
};
