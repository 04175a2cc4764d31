#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "dialogs/pads/edit_objects.h"
#include "dialogs/pads/shape_operations.h"
#include "dialogs/pads/shape_outlines.h"
#include "dialogs/pads/shape_parameter.h"
#include "dialogs/pads/standard_shapes.h"
#include "services/ini_store.h"

// The pad page of the edit centre without its window: fitting a standard
// shape to every object, resizing by area, length or value, scaling,
// setting the size and the step arrows. The window copies its controls
// into the public fields before each handler and back after it.

struct pad_page_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    TmpEditObjSet* objects = nullptr;  // the edit centre's set
    const StandardShapeTable* shapes = nullptr;
    // The corner cuts the fitted shapes read, shared with the two-pad page;
    // null: the page's own.
    standard_shape_cuts* cuts = nullptr;
    shape_error_box box;
    CIni* env = nullptr;  // "imgid" is kept here; null: not kept
    std::function<double()> unit_factor;  // display units per inch; empty: 1
    // The edit centre's live flag and its "角度" check box; empty: live, checked.
    std::function<bool()> live;
    std::function<bool()> oriented;
    // A text of the page's language section by key and default; empty: the default.
    std::function<std::u16string(std::u16string_view key, std::u16string_view def)> text;
    // The view and the layer list (tool_manager::Redraw, SyncLayerList).
    std::function<void()> redraw;
    std::function<void()> sync_layer_list;
    // The page paints its shape picture again at once.
    std::function<void()> repaint;
    // The selection summary and the objects: BoardViewReady, the summary,
    // the tool manager's selection marker, ReloadEditCentreSelection and
    // tool_manager::ReloadEditCentreObjects.
    std::function<void(bool)> set_board_view_ready;
    std::function<void()> show_selection_info;
    std::function<void()> reset_selection_marker;
    std::function<void()> reload_selection;
    std::function<void()> reload_objects;
    std::function<void()> update_undo_redo;
    // The two pad layers on a board without layers (MakeLayersOfEmptyBoard).
    std::function<void()> make_layers_of_empty_board;
    // The tool manager's dark-polarity byte.
    std::function<int32_t()> dark_polarity;
};

// The shape fields x, y, a, b read in the display unit: x and y out, a and
// b into the corner cuts; false, nothing changed, when one does not read.
bool ReadShapeFields(const std::array<std::string, 4>& fields, double unit_factor, standard_shape_cuts& cuts,
                     shape_parameter& x, shape_parameter& y);
// Display units per inch; 1 when unknown or not positive.
double UnitFactor(const pad_page_links& links);
// The selection summary refreshed without a new board picture.
void RefreshSelectionSummary(const pad_page_links& links);
// After the board changed: the objects reloaded from its selection, the
// undo items, the view and the layer list.
void ReloadAfterBoardChange(const pad_page_links& links);
// The working entries handed to the board with op (21 replace, 2121 cut;
// nothing to hand: no call), then both of the above.
void HandWorkingToBoard(const pad_page_links& links, int32_t op);
void HandEntriesToBoard(const pad_page_links& links, std::span<const TmpEditEntry> entries, int32_t op);
// The selection moved by inches in a direction (1 left, 2 right, 3 up,
// 4 down) as one undo step; a board without layers first gets its pads'.
inline constexpr int32_t move_left = 1, move_right = 2, move_up = 3, move_down = 4;
void MoveSelectionBy(const pad_page_links& links, double inches, int32_t direction);

// Control ids of the page (template 171) the logic speaks of.
namespace pad_page {
enum : int {
    id_shape = 1166, id_shape_name = 1096,
    id_x_label = 1277, id_y_label = 1278, id_a_label = 1281, id_b_label = 1282,
    id_x = 1279, id_y = 1280, id_a = 1283, id_b = 1284,
    id_add = 1285, id_chamfer = 1205, id_crop = 1288, id_apply = 1276,
    id_area = 1019, id_length = 1020, id_value = 1021,
    id_all = 1024, id_width_height = 1025, id_each_side = 1026,
    id_v1 = 1013, id_v2 = 1221, id_v3 = 1222, id_v4 = 1223,
    id_l1 = 1097, id_l2 = 1098, id_l3 = 1099, id_l4 = 1105,
    id_swap12 = 1029, id_swap34 = 1032, id_swap_wh = 1033, id_resize_apply = 1287,
    id_scale = 1015, id_scale_apply = 1286,
    id_w_label = 1106, id_width = 1232, id_h_label = 1107, id_height = 1233, id_size_apply = 1274,
    id_move = 1350, id_stretch = 1352, id_copy = 1351, id_percent = 1353,
    id_step = 1259, id_up = 1255, id_right = 1256, id_left = 1257, id_down = 1258,
};
}  // namespace pad_page

// _d_select_netobj_s operations of the page.
inline constexpr int32_t netobj_replace = 21;
inline constexpr int32_t netobj_add = 22;
inline constexpr int32_t netobj_crop = 2121;
// _EDIT_sellecDO's copy of the selection by an offset.
inline constexpr int32_t selection_copy_by = 1002;
// _EDIT_bmp_gbr_add's mode that moves the selection.
inline constexpr int32_t move_selection_mode = 2;

enum class arrow_mode { move, stretch, copy, percent };
enum class arrow { up, down, left, right };

inline constexpr int chamfer_positions = 4;

class pad_page_edit {
public:
    explicit pad_page_edit(pad_page_links links);

    // --- What the window shows and the user sets ---
    int shape_index = 0;  // the selected item of the shape list; -1 none
    bool show_shape = true;
    int chamfer_position = 0;
    // x, y, a, b as typed or chosen, code page 936.
    std::array<std::string, 4> parameters{"1 / 3", "1 / 3", "1 / 4", "1 / 4"};
    int32_t resize_mode = resize_area_percent;
    int32_t resize_direction = resize_all_directions;
    std::array<std::string, 4> resize_values;  // 1013, 1221, 1222, 1223
    std::string scale;                         // 1015
    std::string width, height;                 // 1232, 1233
    std::string step;                          // 1259
    arrow_mode arrows = arrow_mode::move;

    // What UpdateSizeControls decides: enabled controls and label texts.
    struct size_controls {
        std::array<bool, 4> values{};   // labels and edits of the four values
        std::array<bool, 3> swaps{};    // 1029, 1032, 1033
        std::array<bool, 3> directions{true, true, true};
        std::array<std::u16string, 4> labels{u"+W", u"-W", u"+H", u"-H"};
    } controls;
    // The parameter rows the shape uses (x, y, a, b).
    std::array<bool, 4> rows_shown{};

    // --- Handlers ---
    // The selected shape kept as "imgid", fitted, the view redrawn (live only).
    void OnShapeChanged();
    // Fits the selected standard shape to every object.
    void ApplyStandardShape();
    void NextChamferPosition();
    void UpdateSizeControls();
    void PreviewResize();
    // 1029, 1032 or 1033.
    void Exchange(int button);
    void PreviewScale();
    void PreviewSize();
    // The working entries onto the board (21) or cut with them (2121).
    void ApplyToBoard(int32_t op = netobj_replace);
    void ApplyResize();
    void ApplyScale();
    void ApplySize();
    void Crop() { ApplyToBoard(netobj_crop); }
    // The fitted shapes added as new objects.
    void Add();
    void Arrow(arrow which);

    // The edit centre's refill: the standard shape of the objects' kind
    // selected (row, -1 none), the chamfer position back to 0.
    void ObjectsChanged(int32_t shape_row);

    double unit_factor() const;
    const StandardShapeTable* shapes() const { return links_.shapes; }
    // The selected shape's table entry; null for none.
    const StandardShape* current_shape() const;
    // The shape stored as "imgid" (1 when none is stored).
    int kept_shape() const;
    bool live() const { return !links_.live || links_.live(); }
    bool oriented() const { return !links_.oriented || links_.oriented(); }
    // The number a field's text stands for (expressions evaluated).
    static double Number(std::string_view text);

private:
    void* work() const { return links_.work ? links_.work() : nullptr; }
    const BoardcoreExportTable& core() const;
    void apply(const shape_request& request);
    void redraw();
    void refresh_summary();
    void after_board_change();
    std::u16string text(std::u16string_view key, std::u16string_view def) const;

    pad_page_links links_;
    standard_shape_cuts own_cuts_;
};
