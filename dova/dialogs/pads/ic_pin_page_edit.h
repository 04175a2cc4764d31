#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/pads/pad_page_edit.h"
#include "dialogs/pads/pin_bridge_operations.h"
#include "dialogs/pads/shape_libraries.h"

// The IC-pin page of the edit centre without its window: one standard
// shape placed on the objects, the IC pins' ends and width, bridges across
// the pads (optionally searched for an area ratio), bridges round a hole,
// pins converted to rectangles or ovals, and the objects stored as a named
// shape in a shape library. The window copies its controls into the public
// fields before each handler and back after it.

namespace ic_pin_page {
enum : int {
    id_shape = 1166, id_shape_name = 1096,
    id_w_label = 1288, id_w = 1290, id_h_label = 1289, id_h = 1291, id_r_label = 1293, id_r = 1294,
    id_x_label = 1277, id_x = 1279, id_y_label = 1278, id_y = 1292,
    id_add = 1285, id_turn = 1205, id_confirm = 1276, id_to_rectangle = 1298, id_to_oval = 1295,
    id_front_label = 1097, id_front = 1013, id_back_label = 1098, id_back = 1221, id_width_label = 1099,
    id_width = 1222, id_pin_ok = 1274,
    id_piece_size = 1296, id_gap_head = 1108, id_gap_x_label = 1106, id_gap_x = 1232, id_gap_y_label = 1107,
    id_gap_y = 1233, id_ratio_label = 1118, id_ratio = 1237, id_ratio_done = 1238, id_count_label = 1109,
    id_count_x = 1028, id_count_y = 1169, id_angle_label = 1110, id_angle = 1170, id_bridge_ok = 1287,
    id_inner_length_label = 1113, id_inner_length = 1234, id_inner_width_label = 1114, id_inner_width = 1235,
    id_bridge_width_label = 1115, id_bridge_width = 1236, id_hole_count_label = 1116, id_hole_count = 1172,
    id_hole_angle_label = 1117, id_hole_angle = 1171, id_hole_ok = 1297,
    id_library_group = 1065, id_library_label = 1111, id_library = 1030, id_new_library = 1009,
    id_shape_name_label = 1112, id_shape_name_edit = 1224, id_save = 1321,
    id_layer = 1027, id_layer_replace = 1320, id_swap = 1029, id_to_circle = 1299,
};
}  // namespace ic_pin_page

// _d_select_netobj_s's operation that fills the work layer from a layer.
inline constexpr int32_t netobj_copy_layer = 61;
// _select_Named_Part's code that stores the work layer as a named part.
inline constexpr int32_t part_store_named = 1;
// Shape names are cut to this many characters.
inline constexpr std::size_t shape_name_max_chars = 80;
// The area-ratio search: at most this many halvings, and the ratio
// [per cent] it accepts either side of the target.
inline constexpr int bridge_search_halvings = 50;
inline constexpr double bridge_ratio_tolerance = 0.0051;
inline constexpr double least_area_ratio = 9.0;

struct ic_pin_page_links {
    ShapeLibraryList* libraries = nullptr;  // the program's list; null: no libraries
    PadEditorSettings* settings = nullptr;  // the area ratio is kept here; null: not kept
    // A text of any language section by key and default; empty: the default.
    std::function<std::u16string(std::u16string_view section, std::u16string_view key, std::u16string_view def)>
        text;
    // The one-line text query: the answer, nothing on Cancel.
    std::function<std::optional<std::u16string>(const std::u16string& caption, const std::u16string& initial)>
        ask_text;
    // The library name check with its box; empty: the check alone.
    std::function<bool(std::u16string_view name)> check_library_name;
    // A Yes/No box: true for Yes; empty: No.
    std::function<bool(const std::u16string& text, const std::u16string& caption)> ask_yes_no;
    // The launcher's SelectEditCentreShapeItem: the item on the pages' library combos.
    std::function<void(int index)> select_library_item;
    // A new board picture when the view is ready.
    std::function<void()> redraw_board;
};

class ic_pin_page_edit {
public:
    ic_pin_page_edit(pad_page_links page, ic_pin_page_links links);

    // --- What the window shows and the user sets ---
    int shape_index = 0;  // the selected item of the shape list; -1 none
    bool shape_live = true;
    geo_point centre{};  // where the standard shape is placed
    std::string w, h, r;                  // 1290, 1291, 1294
    std::string x = "1 / 3", y = "1 / 3";  // 1279, 1292, code page 936
    // The parameter rows the shape uses: W; H and R; x; y.
    std::array<bool, 4> rows_shown{};
    std::string front, back, pin_width;  // 1013, 1221, 1222
    std::string gap_x, gap_y, ratio, count_x = "2", count_y = "2", bridge_angle = "auto";
    std::string ratio_done, piece_size;  // 1238, 1296
    std::string inner_length, inner_width, bridge_width, hole_count = "4", hole_angle = "auto";
    std::vector<std::u16string> library_items;  // 1030's list
    std::u16string library_text;                // 1030's text
    int library_selected = -1;
    std::u16string shape_name;  // 1224
    int layer_selected = -1;    // 1027

    // The operations' values (pin target, pre-offset, largest piece).
    shape_op_context context;
    // Previews made by the last area-ratio search, and the last request.
    int search_previews = 0;
    shape_request last_request;

    // --- Handlers ---
    // The opening: the library list and the shape name offered.
    void Open();
    // The edit centre's new measure: the centre and the shape of its kind.
    void ShowMeasured(geo_point measured_centre, int shape_row);
    void OnShapeSelected();
    void OnShapeValueChanged();
    void TurnShape();
    void AddShape();
    void ConfirmEdit();
    void PreviewPinSize();
    void SwapPinEnds();
    void PreviewBridges(double pre_offset);
    void FitBridgesToAreaRatio();
    void OnInnerLengthChanged();
    void PreviewHoleBridges();
    void ConvertPins(int32_t mode);
    void LayerReplace();
    void FillLibraryList();
    void SelectLibraryItem(int index);
    void NewLibrary();
    void SaveToLibrary();

    int kept_shape() const;
    const StandardShape* current_shape() const;
    const StandardShapeTable* shapes() const { return page_.shapes; }
    bool live() const { return !page_.live || page_.live(); }

private:
    void* work() const { return page_.work ? page_.work() : nullptr; }
    const BoardcoreExportTable& core() const;
    double unit_factor() const { return UnitFactor(page_); }
    double length(const std::string& field) const;
    void apply(const shape_request& request);
    void redraw();
    double working_ratio(double selected_area) const;
    void place_shape(bool height_from_width);
    std::u16string text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;

    pad_page_links page_;
    ic_pin_page_links links_;
};

// The first max characters, never half a surrogate pair.
std::u16string CutToCharacters(std::u16string_view text, std::size_t max);
