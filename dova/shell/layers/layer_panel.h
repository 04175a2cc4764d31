#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"

#include "services/ini_store.h"

class QWidget;
class CLayerListViewBox;
struct layer_type_table;
namespace dova::tools {
class tool_manager;
class tool_host;
}  // namespace dova::tools

// The colour choice of a layer: at a screen position, with a caption and a
// start colour (0x00BBGGRR); nothing when cancelled.
using layer_colour_picker =
    std::function<std::optional<uint32_t>(QPoint screen_pos, const QString& caption, uint32_t start)>;

// The layer panel's state and operations: the main window's copies of the
// board's layer records, the list that shows them (control 1000), how new
// layers are coloured, and the commands on the selected row. Other code
// keeps row indices, never pointers into the records: a reload replaces them.
class layer_panel {
public:
    struct links {
        const BoardcoreExportTable* core = nullptr;
        std::function<void*()> work;
        dova::tools::tool_host* host = nullptr;
        dova::tools::tool_manager* tools = nullptr;
        CIni* colours = nullptr;  // section "LS_COLOR_TYPE"
        const layer_type_table* types = nullptr;
        std::function<void()> layout_panels;
        std::function<void()> focus_board_view;
        std::function<void()> repaint_board_view;
        // Told after every fit of the view to the board.
        std::function<void()> view_fitted;
        layer_colour_picker pick_colour;
    };

    // The order list ends with at least this many zeros.
    static constexpr std::size_t order_list_padding = 100;
    // Rows that never move, are never removed and no layer moves into.
    static constexpr int first_movable_row = 2;

    layer_panel(CLayerListViewBox& list, links l);

    // --- Records ---
    void ReloadLayerRecords();
    // Reloads, refills and keeps the selection (row 0 when it fell out).
    void RefillLayerList();
    // Reloads and refills; the selection is not touched.
    int ReloadLayerList();
    // Colours the layers added since the last call, selects row 0 and fits
    // the view unless keep_view is set.
    void RegisterNewLayers();
    // RegisterNewLayers, fit, repaint, focus and layout.
    void RefreshAfterLayerChange();
    // The item and selected counts from boardcore.
    void SyncLayerList();

    // --- The list's mouse ---
    // Left button released at pos (list viewport coordinates).
    void PickLayerColor(QPoint pos);
    void OnLayerListSelChange();
    // The user ticked or unticked a row's check: the layer shows or hides.
    void OnLayerCheckChanged(int row);
    void OnLayerListDblClk(QPoint pos);
    // The right click on a layer row: visible, and the edit flag flipped
    // unless the edit centre is open.
    void OnRightClick(int row);

    // --- Commands on the selection ---
    void MoveLayerUpDown(bool up);
    void MoveLayerToEnd(bool up);
    void ShowAllLayers();
    void ShowOnlySelectedLayer();
    void ToggleAllLayersEditable();
    void RemoveSelectedLayer();
    // Whether the library records a removal as one undo step.
    bool RemovalIsAnUndoStep() const { return links_.core && links_.core->_removeLayerStep != nullptr; }

    // Fits the view to the board: home, the logical cursor and the last snap
    // point to the board's centre, then the redraw.
    void FitViewToBoard();

    const std::vector<layer_para_ex>& records() const { return records_; }
    const layer_para_ex* record(int row) const;
    int count() const { return static_cast<int>(records_.size()); }
    int selected_row() const { return selected_row_; }
    int first_unregistered() const { return first_unregistered_; }
    const std::vector<int32_t>& order_list() const { return order_; }
    void set_tools(dova::tools::tool_manager* tools) { links_.tools = tools; }
    // For the rename command: the selected row (shown selected in the list;
    // -1 or a row past the layers selects none), a record's visible flag
    // and the first layer RegisterNewLayers will colour.
    void set_selected_row(int row);
    void set_record_visible(int row, int32_t on);
    // A layer's own draw mode, in its record and in boardcore.
    void set_record_draw_mode(int row, int32_t mode);
    void set_first_unregistered(int row) { first_unregistered_ = row; }

    // How new layers are coloured (the open and import commands switch them).
    bool recolour_new_layers = true;
    bool colour_by_type = false;
    // The alternate (second) colours of the layer-type table.
    bool alternate_colours = false;
    // Set around a call that adds layers while the view must stay.
    bool keep_view = false;
    // Told when a reload finds another number of layers (the floating
    // windows with layer lists refill them).
    std::function<void()> layer_count_changed;

private:
    void* work() const { return links_.work ? links_.work() : nullptr; }
    const BoardcoreExportTable& core() const { return *links_.core; }
    void FillRows();
    void RedrawSequence();
    void AfterReorder(int new_row);
    void ColourNewLayer(int row);
    std::vector<uint32_t> ColoursInUse(int row) const;
    void RememberLayerColour(int row);

    CLayerListViewBox& list_;
    links links_;
    std::vector<layer_para_ex> records_;
    std::vector<std::string> names_;   // the records' names point here
    std::vector<std::string> labels_;  // and their labels here
    std::vector<int32_t> order_;
    int first_unregistered_ = 0;
    int selected_row_ = -1;
    int32_t all_layers_edit_ = 0;
};


// The program's colour picker (CSelectColorDlg) owned by owner, its custom
// colours from the layer-type table (null: the program's).
layer_colour_picker SelectColorDlgPicker(QWidget* owner, const layer_type_table* types);

// Removes the layer as the user asked: one undo step when the library
// offers it, else the plain removal (which clears the undo history).
void RemoveLayerAsUserStep(const BoardcoreExportTable& core, void* work, int layer);
