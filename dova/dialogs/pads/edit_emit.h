#pragma once

#include <cstdint>
#include <span>

#include "dialogs/pads/edit_objects.h"

namespace dova::tools {
class tool_manager;
}

// Turning edited entries into board shapes or pad-image pixels.

// Shape codes the board and the pad image take.
inline constexpr int32_t emit_code_circle = 1;
inline constexpr int32_t emit_code_track = 5;
inline constexpr int32_t emit_code_polygon = 6;
inline constexpr int32_t emit_code_curve = 9;
inline constexpr int32_t emit_code_point_list = 11;
inline constexpr int32_t emit_code_arc = 17;

// Where emitted shapes go. A curve's data are its arc_vertex records, passed
// through as the points and counted in nodes.
class edit_emit_target {
public:
    virtual ~edit_emit_target() = default;
    // Onto the current layer row of the board (pad layers made on an empty
    // board); dark is the polarity.
    virtual void AddToBoard(const void* data, int32_t count, int32_t code, bool dark) = 0;
    // Through the tool manager's temporary-layer path.
    virtual void AddToTmpLayer(int32_t layer_hint, const void* data, int32_t count, int32_t code, bool dark) = 0;
    // Into the pad image's mask: -1 when no pad image is open.
    virtual int32_t RasterizeToImage(const void* data, int32_t count, int32_t code) = 0;
};

// The program's target: the tool manager's board and the pads-from-image
// window's mask (-1 while there is no window).
class tool_manager_emit_target final : public edit_emit_target {
public:
    explicit tool_manager_emit_target(dova::tools::tool_manager& tools) : tools_(tools) {}
    void AddToBoard(const void* data, int32_t count, int32_t code, bool dark) override;
    void AddToTmpLayer(int32_t layer_hint, const void* data, int32_t count, int32_t code, bool dark) override;
    int32_t RasterizeToImage(const void* data, int32_t count, int32_t code) override;

private:
    dova::tools::tool_manager& tools_;
};

// One entry, turned by angle about the origin and moved by offset, to the
// board (to_board) or the pad image. Returns 0, or the image's answer;
// kinds without a shape give 0 and send nothing.
int32_t Emit(const TmpEditEntry& obj, geo_point offset, double angle, bool to_board, edit_emit_target& target);

// The placing form: kinds 4 and 13 as polygons, 11 as a point list and 17
// as an arc, turned and moved like the others (the centre, and the angle
// added to both arc angles). Unknown kinds are traced and skipped.
void add_tmp_edit_obj_1only(int32_t layer_hint, const TmpEditEntry& obj, geo_point offset, double angle,
                            edit_emit_target& target);

// Every working entry of the set at the set's angle and the offset.
void AddToBoard(const TmpEditObjSet& set, geo_point offset, edit_emit_target& target);
void AddToTmpLayer(const TmpEditObjSet& set, geo_point offset, int32_t layer_hint, edit_emit_target& target);
int32_t RasterizeToImage(const TmpEditObjSet& set, geo_point offset, edit_emit_target& target);
