#pragma once

#include <cstdint>
#include <memory>

#include "tools/drawing_tool.h"

// The text tool: drags a prepared text over the board and drops it with a
// click, Space or Return. The add-text window prepares the text's outline
// entries; the tool never builds entries itself.
namespace dova::tools {

// What the text tool needs of the set of prepared outline entries: their
// placement for the preview, the preview and the drop. Implemented beside
// the add-text window, which points the set at the entries it built.
class text_entry_set {
public:
    virtual ~text_entry_set() = default;
    // Where the entries are shown: the set's position [inches] and rotation [degrees].
    virtual void SetPlacement(geo_point position, double angle) = 0;
    // Draws the entries at the cursor over a copy of the board picture.
    virtual void DrawPreview(device_point cursor) = 0;
    // Adds every working entry moved by `offset` through the tool manager's
    // shape sequence (which the caller opens), to the layer of `layer_row`;
    // nothing without entries.
    virtual void AddToTmpLayer(geo_point offset, int32_t layer_row) = 0;
};

class dova_doing_addtext final : public drawing_tool {
public:
    explicit dova_doing_addtext(tool_manager& m) : drawing_tool(m, "dova_doing_addtext") {}

    void Activate() override;
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;
    // Drops the text at a board point into the board's text layer, as one
    // undo step.
    void PlaceTextSequence(device_point device, geo_point board);

    // The set the add-text window prepares; none drops nothing.
    void set_text_set(std::unique_ptr<text_entry_set> set) { set_ = std::move(set); }
    text_entry_set* text_set() const { return set_.get(); }
    bool armed() const { return armed_; }

private:
    figure_marker& marker() const override;
    // The drop steps every way of dropping shares: the sequence opened with
    // `sequence_state`, the entries added, the sequence closed, back to the
    // select tool.
    void drop(geo_point at, int32_t sequence_state, int32_t layer_row);

    bool armed_ = false;
    device_point current_device_;
    geo_point current_board_{};
    std::unique_ptr<text_entry_set> set_;
};

}  // namespace dova::tools
