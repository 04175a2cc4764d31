#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/dova_doing_now.h"
#include "tools/overlay_surface.h"
#include "tools/tool_host.h"

// Recorders of what the tools ask of the main window and draw on the view,
// for tests that run without a window.
namespace dova::test {

using tools::device_point;

// Both recorders can write into one journal, so a test sees the order of
// window calls and drawing together.
using call_journal = std::vector<std::string>;

std::string point_text(device_point p);

// Every action becomes a line "Name(args)"; questions answer the fields
// below and are not logged.
class recording_tool_host : public tools::tool_host {
public:
    explicit recording_tool_host(call_journal* journal = nullptr) : log_(journal ? *journal : own_) {}

    const call_journal& log() const { return log_; }
    void clear_log() { log_.clear(); }
    // Called with each line as it is written.
    std::function<void(const std::string&)> on_call;

    // A toolbar button the host keeps; end records end the list.
    struct button {
        int32_t command_id = 0;
        int32_t group = 0;
        int32_t state = 0;
        bool end = false;
        bool has_image = true;
    };
    std::vector<button> left_buttons;
    std::vector<button> top_buttons;
    // The check state each toolbar was last given per command id.
    std::map<std::pair<tools::toolbar_side, int32_t>, bool> checks;

    void* work = nullptr;
    tools::view_size view{400, 300};
    bool repaint_enabled = true;
    bool bottom_side = false;
    int32_t selected_row = 0;
    bool panel_exists = true;
    bool image_mode = false;
    tools::image_markers markers;
    std::vector<tools::print_frame_point> frames;
    std::vector<tools::game_stone> stones;
    boardcore_layer_callback see_through_callback = nullptr;
    std::vector<host_primitive> edit_centre_objects;  // the last list loaded
    std::u16string coordinate_text;
    std::u16string info_text;          // the last info line
    double tool_option_angle = 0.0;    // what the panel's value field reads as
    double tool_option_width = 0.0;    // the panel's width [inches]
    // Called when a tool moves the cursor (the window then tells the tool).
    std::function<void(device_point)> on_move_cursor;

    void* Work() const override { return work; }
    void SetInfoText(std::u16string_view text) override;
    void SetCoordinateText(std::u16string_view text) override;
    tools::view_size ViewSize() const override { return view; }
    bool RepaintEnabled() const override { return repaint_enabled; }
    void SetRepaintEnabled(bool enabled) override { repaint_enabled = enabled; }
    bool BottomSideView() const override { return bottom_side; }
    void PaintBoardView() override { record("PaintBoardView()"); }
    void UpdateScrollBars() override { record("UpdateScrollBars()"); }
    void ResetSeeThroughCounter() override { record("ResetSeeThroughCounter()"); }
    boardcore_layer_callback SeeThroughCallback() const override { return see_through_callback; }
    void SyncLayerList() override { record("SyncLayerList()"); }
    void UpdateUndoRedoItems() override { record("UpdateUndoRedoItems()"); }
    void RegisterNewLayers() override { record("RegisterNewLayers()"); }
    void RefillLayerList() override { record("RefillLayerList()"); }
    int32_t SelectedLayerRow() const override { return selected_row; }
    std::vector<tools::toolbar_button_view> ToolbarButtons(tools::toolbar_side side) override;
    void CheckToolbarButton(tools::toolbar_side side, int32_t command_id, bool checked) override;
    bool ToolOptionPanelExists() const override { return panel_exists; }
    void ShowToolOptionPanel(bool show) override { record("ShowToolOptionPanel(" + std::to_string(show) + ")"); }
    void ShowAddTextOptions(bool show) override { record("ShowAddTextOptions(" + std::to_string(show) + ")"); }
    void DrawEditCentreObjects() override { record("DrawEditCentreObjects()"); }
    void LoadEditCentreObjects(std::span<const host_primitive> records) override;
    bool ImageModeShown() const override { return image_mode; }
    tools::image_markers ImageMarkers() const override { return markers; }
    void ShowLineAngle(geo_point a, geo_point b) override;
    void SetArrayCopySteps(double dx, double dy) override;
    std::vector<tools::print_frame_point> PrintFrames() const override { return frames; }
    std::vector<tools::game_stone> GobangStones() const override { return stones; }
    void DrawTetrisBoard() override { record("DrawTetrisBoard()"); }
    void ToggleLifeCell(geo_point p) override {
        record("ToggleLifeCell(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    void FallingBlocksKeyDown(uint32_t key, bool ctrl, bool shift) override {
        record("FallingBlocksKeyDown(" + std::to_string(key) + "," + std::to_string(ctrl) + "," + std::to_string(shift) + ")");
    }
    void MoveCursorToViewPoint(device_point p) override;
    void SetToolOptionPanel(std::u16string_view label, std::u16string_view value) override;
    double ReadToolOptionAngle() override { return panel_exists ? tool_option_angle : 0.0; }
    double ReadToolOptionWidth() override { return panel_exists ? tool_option_width : 0.0; }
    void PickColorsInRect(const double* box, bool white) override;
    void PickColorsAtPoint(geo_point p, bool white) override;
    void ReloadPadImageAndClearColors() override { record("ReloadPadImageAndClearColors()"); }
    void SelectPartListRow(int32_t row) override { record("SelectPartListRow(" + std::to_string(row) + ")"); }
    void RefreshPartList() override { record("RefreshPartList()"); }
    void SetCharTemplateSize(double width, double height) override;
    void ShowSizeInEditCentre(double size) override;
    void UpdatePadAlignCentres() override { record("UpdatePadAlignCentres()"); }
    // The layer kinds answer this (none without it); a selected row is kept.
    std::function<std::vector<int32_t>()> layer_kinds;
    std::vector<int32_t> LayerKinds() const override {
        return layer_kinds ? layer_kinds() : std::vector<int32_t>{};
    }
    void SelectLayerRow(int32_t row) override {
        selected_row = row;
        record("SelectLayerRow(" + std::to_string(row) + ")");
    }
    void RedrawAll() override { record("RedrawAll()"); }
    void RegisterNewLayersKeepingView() override { record("RegisterNewLayersKeepingView()"); }

private:
    void record(std::string line);
    call_journal own_;
    call_journal& log_;
};

// The overlay as an inverting screen would show it: each figure drawn with
// the inverting pen toggles; live() lists those drawn an odd number of times.
// Figures drawn in copy mode are only logged.
class recording_overlay : public tools::overlay_surface {
public:
    explicit recording_overlay(call_journal* journal = nullptr) : log_(journal ? *journal : own_) {}

    const call_journal& log() const { return log_; }
    void clear_log() { log_.clear(); }
    // The figures on screen, sorted.
    std::vector<std::string> live() const;
    // The board picture was copied over the view: no figure is left.
    void wipe() { parity_.clear(); }
    // The lines drawn, in order, as (a, b) pairs.
    std::vector<std::pair<device_point, device_point>> lines;

    tools::overlay_pen pen() const override { return pen_; }
    void set_pen(const tools::overlay_pen& pen) override;
    void DrawRubberLine(device_point a, device_point b) override;
    void DrawRubberRect(device_point a, device_point b) override;
    void DrawCursorCross(device_point p) override { figure("cross" + point_text(p)); }
    void DrawSnapMarker(device_point p) override { figure("snap" + point_text(p)); }
    void DrawSmallCross(device_point p) override { figure("small_cross" + point_text(p)); }
    void DrawRubberArc(device_point c, int32_t r, double start, double sweep) override;
    void DrawRubberHalfCircle(device_point c, int32_t r, double end_angle) override;

private:
    void figure(const std::string& text);
    tools::overlay_pen pen_;
    std::map<std::string, int> parity_;
    call_journal own_;
    call_journal& log_;
};

// The figures the manager's current tool would take away in its next erase
// pass, drawn on a scratch screen; the manager draws on `screen` again after.
std::vector<std::string> ErasePassFigures(tools::tool_manager& manager, tools::tool_host& host,
                                          tools::overlay_surface& screen);

// A tool that writes its operations into a journal.
class recording_tool : public tools::dova_doing_now {
public:
    recording_tool(tools::tool_manager& manager, call_journal& journal, std::string name = "recording_tool")
        : dova_doing_now(manager, name), journal_(journal), name_(std::move(name)) {}
    void Activate() override { journal_.push_back(name_ + ".Activate()"); }
    void DrawOverlay() override { journal_.push_back(name_ + ".DrawOverlay()"); }
    void OnViewChanged() override { journal_.push_back(name_ + ".OnViewChanged()"); }
    void OnMouseMove(device_point p, geo_point, bool, bool) override {
        journal_.push_back(name_ + ".OnMouseMove" + point_text(p));
    }
    void OnRButtonDown(device_point p, geo_point, bool, bool) override {
        journal_.push_back(name_ + ".OnRButtonDown" + point_text(p));
    }

private:
    call_journal& journal_;
    std::string name_;
};

}  // namespace dova::test
