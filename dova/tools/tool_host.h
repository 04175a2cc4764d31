#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/geo_types.h"
#include "common/host_primitive.h"
#include "tools/plane_geometry.h"

// Everything the tools and their manager ask of the main window, and nothing
// more: the tools never see a widget. Every member does nothing or answers
// "absent" here, so the bare host stands for "no main window yet"; the main
// window overrides members as it gains them, and tests record them.
namespace dova::tools {

struct view_size {
    int32_t width = 0;
    int32_t height = 0;
};

enum class toolbar_side { left, top };

// One record of a toolbar's button list as the exclusive-button rule reads
// it. The main window keeps the records; `state` points into its record, so
// the rule changes the state where the toggle rules read it.
struct toolbar_button_view {
    const void* record = nullptr;  // identity of the main window's record
    int32_t command_id = 0;
    int32_t number = 0;               // -1 ends the list
    const char* image_name = nullptr;  // null ends the list too
    int32_t* state = nullptr;          // 0 up, 1 pressed, 2 third state
    int32_t group = 0;                 // 1 exclusive tool button, 2 keeps its command on release
};

// The pads-from-image window's markers, drawn over the view in image mode.
struct image_markers {
    uint32_t colour = 0x0000FF;  // 0x00BBGGRR, red unless the window says otherwise
    std::vector<geo_point> points;
    int32_t selected = -1;  // index into points; anything else selects none
};

// One corner of a print page frame; frames are drawn two records at a time.
struct print_frame_point {
    double x = 0.0;
    double y = 0.0;
    int32_t pen = 0;
};

// A five-in-a-row stone: column and row on the grid.
struct game_stone {
    int32_t column = 0;
    int32_t row = 0;
};

class tool_host {
public:
    virtual ~tool_host() = default;

    // The board of the current project slot (a pcb_work); null without one.
    virtual void* Work() const { return nullptr; }

    // Texts of the main window (UTF-16).
    virtual void SetInfoText(std::u16string_view) {}
    virtual void SetCoordinateText(std::u16string_view) {}

    // The board view: its size, whether repaints run (a caller clears the
    // flag around a call whose repaint it skips), and the bottom-side flag,
    // which shows the board mirrored left to right.
    virtual view_size ViewSize() const { return {}; }
    virtual bool RepaintEnabled() const { return false; }
    virtual void SetRepaintEnabled(bool) {}
    virtual bool BottomSideView() const { return false; }
    // Copies the board picture into the view.
    virtual void PaintBoardView() {}
    virtual void UpdateScrollBars() {}
    // The layer counter of the see-through callback, reset before each _draw.
    virtual void ResetSeeThroughCounter() {}
    virtual boardcore_layer_callback SeeThroughCallback() const { return nullptr; }

    // The layer list and the menus.
    virtual void SyncLayerList() {}
    virtual void UpdateUndoRedoItems() {}
    virtual void RegisterNewLayers() {}
    virtual void RefillLayerList() {}
    virtual int32_t SelectedLayerRow() const { return -1; }

    // The toolbars: each list in order, its end record included when it has
    // one; checking addresses a button by its command id.
    virtual std::vector<toolbar_button_view> ToolbarButtons(toolbar_side) { return {}; }
    virtual void CheckToolbarButton(toolbar_side, int32_t /*command_id*/, bool /*checked*/) {}

    // The tool option panel (line width and angle) and the add-text options.
    virtual bool ToolOptionPanelExists() const { return false; }
    virtual void ShowToolOptionPanel(bool /*show*/) {}
    // The panel's width in inches, stored as the default line width; 0 without it.
    virtual double ReadToolOptionWidth() { return 0.0; }
    // The panel as the rotate tool uses it: a label and the value text.
    virtual void SetToolOptionPanel(std::u16string_view /*label*/, std::u16string_view /*value*/) {}
    // The panel's value as an angle [degrees]; 0 without the panel or when
    // the field holds no number.
    virtual double ReadToolOptionAngle() { return 0.0; }
    // A hide request hides the add-text options only when their check box allows it.
    virtual void ShowAddTextOptions(bool /*show*/) {}

    // Snap services of the view input.
    virtual void MoveCursorToViewPoint(device_point) {}
    // The object snap of a left press: true with the found point in `board`.
    virtual bool SnapToObjectPoint(device_point, geo_point& /*board*/) { return false; }
    virtual bool AddSnapPoint(geo_point) { return false; }

    // The edit centre: drawn among the marks; its object list reloaded from
    // the selection's records (they belong to boardcore until its next call).
    virtual void DrawEditCentreObjects() {}
    virtual void LoadEditCentreObjects(std::span<const host_primitive> /*records*/) {}
    virtual void ShowSizeInEditCentre(double) {}

    // Other windows the tools reach.
    virtual bool ImageModeShown() const { return false; }
    // The pads-from-image window's colour picking (image mode only); `white`
    // puts the colours into the white class. box: min x, min y, max x, max y.
    virtual void PickColorsInRect(const double* /*box*/, bool /*white*/) {}
    virtual void PickColorsAtPoint(geo_point, bool /*white*/) {}
    // Loads that window's pad image again and empties both colour classes.
    virtual void ReloadPadImageAndClearColors() {}
    virtual image_markers ImageMarkers() const { return {}; }
    virtual void ShowLineAngle(geo_point, geo_point) {}
    // The array-copy window takes a measured size as its steps when it is open.
    virtual void SetArrayCopySteps(double /*dx*/, double /*dy*/) {}
    virtual void SelectPartListRow(int32_t) {}
    // The part list refills every row, when it is shown.
    virtual void RefreshPartList() {}
    // The character template window takes a picked box's size, when shown.
    virtual void SetCharTemplateSize(double /*width*/, double /*height*/) {}
    virtual void UpdatePadAlignCentres() {}
    virtual std::vector<print_frame_point> PrintFrames() const { return {}; }
    virtual std::vector<game_stone> GobangStones() const { return {}; }
    virtual void DrawTetrisBoard() {}
    // The games' input: the cell tool's left-button release at a board
    // point [inches], and each key the falling-blocks tool is given.
    virtual void ToggleLifeCell(geo_point /*board*/) {}
    virtual void FallingBlocksKeyDown(uint32_t /*virtual_key*/, bool /*ctrl*/, bool /*shift*/) {}

    // The kind code of each layer record the layer list holds, by row.
    virtual std::vector<int32_t> LayerKinds() const { return {}; }
    // Selects a row of the layer list (boardcore's current layer is the
    // caller's to set); -1 or a row past the layers selects none.
    virtual void SelectLayerRow(int32_t /*row*/) {}
    // The layer list read again from the board and the whole window redrawn.
    virtual void RedrawAll() {}
    // RegisterNewLayers for a layer made while the user works on the view:
    // the view stays where it is.
    virtual void RegisterNewLayersKeepingView() { RegisterNewLayers(); }
};

}  // namespace dova::tools
