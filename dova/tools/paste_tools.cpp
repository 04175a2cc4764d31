#include "tools/move_tools.h"

#include "tools/tool_manager.h"

// The two pasting tools of the move family: they start placing from the
// command that read what they paste, and a right click leaves them.
namespace dova::tools {

namespace {

constexpr int32_t clipboard_add = 2;  // _savetostreamselected: add what was read, moved

}  // namespace

void dova_doing_move::begin_paste(tool_id id, geo_point base, const double* box) {
    tool_manager& m = manager();
    m.ClearSelection();
    m.MakeCurrent(id);
    placing_ = true;
    base_ = base;
    box_min_ = {box[0] - base.x, box[1] - base.y};
    box_max_ = {box[2] - base.x, box[3] - base.y};
    OnMouseMove({0, 0}, base_, false, false);
    m.RedrawBoard();
}

// --- clip paste ---

dova_doing_move::prompt_texts dova_doing_clip_paste::prompts() const {
    return {u"tipdoclippaste", u"left button drop set.", u""};
}

void dova_doing_clip_paste::Activate() { move_activate(); }

void dova_doing_clip_paste::OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    dova_doing_now::OnRButtonUp(device, board, ctrl, shift);
}

void dova_doing_clip_paste::begin_placing(geo_point base, const double* box) {
    if (!box) return;
    begin_paste(tool_id::clip_paste, base, box);
}

void dova_doing_clip_paste::place(geo_point board) {
    tool_manager& m = manager();
    current_board_ = board;
    const geo_point p = lock_if_on(board);
    double offset[2] = {p.x - base_.x, p.y - base_.y};
    void* const w = m.work();
    m.boardcore()._savetostreamselected(w, nullptr, offset, clipboard_add);
    m.host().RefillLayerList();
    // The paste may have added whole layers, which no edit step holds: an
    // undo across it would not give the board before it back.
    m.boardcore()._EDIT_canUnDoReDo(w, nullptr, nullptr);
    m.host().UpdateUndoRedoItems();
    m.RedrawBoard();
}

// --- xy paste ---

dova_doing_move::prompt_texts dova_doing_xy_paste::prompts() const {
    return {u"tipdoclippaste", u"left button drop set.", u""};
}

void dova_doing_xy_paste::Activate() { move_activate(); }

void dova_doing_xy_paste::OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    dova_doing_now::OnRButtonUp(device, board, ctrl, shift);
}

void dova_doing_xy_paste::begin_placing(const xy_text_record* texts, int32_t count, const double* box) {
    if (!texts || count <= 0 || !box) return;  // no text selected: nothing to place
    texts_.assign(texts, texts + count);
    text_devices_.assign(texts_.size(), device_point{});
    const geo_point centre{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    begin_paste(tool_id::xy_paste, centre, box);
}

void dova_doing_xy_paste::place(geo_point board) {
    tool_manager& m = manager();
    current_board_ = board;
    const geo_point p = lock_if_on(board);
    if (!m.boardcore()._getxyselected2(m.work(), texts_.data(), static_cast<int32_t>(texts_.size()), &p))
        return;  // a text off every part: nothing named, move on and try again
    m.RedrawBoard();
    m.SelectDefaultTool();
    m.host().RefreshPartList();
}

void dova_doing_xy_paste::draw_placing() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    draw_relative_box();
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (overlay_phase != overlay_erase)
            text_devices_[i] = manager().to_device(geo_point{current_board_.x + texts_[i].dx, current_board_.y + texts_[i].dy});
        o.DrawSmallCross(text_devices_[i]);
    }
}

}  // namespace dova::tools
