/*
 * Shows a prepared text entry set at the cursor and drops it into a layer. Mouse moves store the
 * cursor position and draw the preview there; a left click, Space, Return or PlaceTextSequence
 * ends in drop(), which adds the entries and goes back to the select tool. The armed flag gates
 * only the preview: activation sets it, a drop or a right click clears it.
 */
#include "tools/text_tool.h"

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

// The add sequence states of the text tool's drops.
constexpr int32_t sequence_idle = -1;
constexpr int32_t sequence_selected_layer = 0;
constexpr int32_t sequence_text_layer = 10;
constexpr int32_t text_layer_row = 0;

}  // namespace

figure_marker& dova_doing_addtext::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addtext::Activate() {
    dova_doing_now::Activate();
    armed_ = true;
    prompt_and_repaint(u"tipaddtext", u"start", u"Add Text: return/space   rightdown to cancle");
}

// The preview is a fresh copy of the board picture each time: no erase pass.
void dova_doing_addtext::OnMouseMove(device_point device, geo_point board, bool, bool) {
    SetCursorPoint(device, board);
    overlay_phase = overlay_draw;
    DrawOverlay();
    overlay_phase = overlay_idle;
}

void dova_doing_addtext::DrawOverlay() {
    if (overlay_phase == overlay_erase || !armed_ || !set_) return;
    set_->SetPlacement(current_board_, 0.0);
    set_->DrawPreview(current_device_);
}

// The board point is the one kept; the device point follows from it, so the preview stays on the
// same board spot after a view change.
void dova_doing_addtext::OnViewChanged() { current_device_ = manager().to_device(current_board_); }

void dova_doing_addtext::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void dova_doing_addtext::drop(geo_point at, int32_t sequence_state, int32_t layer_row) {
    tool_manager& t = manager();
    // Must precede the adding: AddShapeToTempLayer reads this state for each shape and moves it on
    // after the first. Back at -1, later shapes no longer belong to this text's sequence.
    t.add_sequence_state = sequence_state;
    current_board_ = at;
    if (set_) set_->AddToTmpLayer(at, layer_row);
    t.add_sequence_state = sequence_idle;
    armed_ = false;
    t.SelectDefaultTool();
}

void dova_doing_addtext::OnLButtonUp(device_point, geo_point board, bool, bool) {
    tool_manager& t = manager();
    drop(board, sequence_selected_layer, t.host().SelectedLayerRow());
    // The edit centre keeps its own view of the layers while it is open.
    if (!t.edit_centre_open) t.host().RefillLayerList();
    t.RedrawBoard();
}

bool dova_doing_addtext::OnKeyUp(uint32_t key, bool, bool) {
    if (key != vk_space && key != vk_return) return false;
    // A key brings no position, so the text lands at the last stored board point.
    drop(current_board_, sequence_selected_layer, manager().host().SelectedLayerRow());
    return true;
}

void dova_doing_addtext::OnRButtonUp(device_point, geo_point, bool, bool) {
    armed_ = false;
    manager().SelectDefaultTool();
}

void dova_doing_addtext::PlaceTextSequence(device_point, geo_point board) {
    drop(board, sequence_text_layer, text_layer_row);
}

}  // namespace dova::tools
