/*
 * Hands finished text outlines to the text tool: the placing command runs first, then the tool
 * becomes the owner of a set loaded with them. The tool's later calls for placement, preview and
 * adding to the board all work on that one object set.
 */
#include "dialogs/annotation/text_outline_placing.h"

#include "dialogs/pads/edit_emit.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "tools/tool_manager.h"

text_outline_set::text_outline_set(dova::tools::tool_manager& manager, std::span<const host_primitive> records)
    : manager_(manager) {
    set_.Load(records.data(), static_cast<int32_t>(records.size()));
}

void text_outline_set::SetPlacement(geo_point position, double angle) {
    set_.position = position;
    set_.angle = angle;
}

void text_outline_set::DrawPreview(dova::tools::device_point cursor) {
    ::DrawPreview(set_, cursor, manager_, manager_.overlay());
}

void text_outline_set::AddToTmpLayer(geo_point offset, int32_t layer_row) {
    tool_manager_emit_target target(manager_);
    ::AddToTmpLayer(set_, offset, layer_row, target);
}

void PlaceTextOutlines(dova::tools::tool_manager& manager, const std::function<void(int32_t)>& run_command,
                       std::span<const host_primitive> records) {
    if (records.empty()) return;
    auto set = std::make_unique<text_outline_set>(manager, records);
    // The set is loaded before the command runs, and the tool gets it afterwards; without a
    // run_command the set is still handed over.
    if (run_command) run_command(place_text_command);
    auto& tool = static_cast<dova::tools::dova_doing_addtext&>(manager.tool(dova::tools::tool_id::addtext));
    tool.set_text_set(std::move(set));
}
