/*
 * Turns a copied-data message into shapes the add-text tool can preview and place. OnCopyData
 * parses the message into one shared list and hands the tool a set over it, which reads that list
 * for each preview and placement. Because the vector is refilled in place, a new message also
 * changes what an earlier set shows.
 */
#include "shell/files/received_shapes.h"

#include <cstdio>

#include "common/host_primitive.h"
#include "dialogs/pads/edit_emit.h"
#include "tools/tool_manager.h"

void received_shape_set::SetPlacement(geo_point position, double) { position_ = position; }

void received_shape_set::DrawPreview(dova::tools::device_point cursor) {
    // The preview draws board points: each entry's points moved to the
    // placement, in views the overlay reads while it draws.
    std::vector<std::vector<geo_point>> moved;
    // The views hold bare pointers into moved, so moved has to live until DrawEditPreviewShapes
    // returns. With the placement at (100, 50), a point (3, 4) is passed as (103, 54).
    std::vector<host_primitive> views;
    moved.reserve(list_->size());
    views.reserve(list_->size());
    for (const received_entry& e : *list_) {
        std::vector<geo_point>& pts = moved.emplace_back();
        for (const geo_point& p : e.points) pts.push_back({p.x + position_.x, p.y + position_.y});
        host_primitive h;
        h.kind = e.kind;
        h.size = e.size;
        h.count = static_cast<int32_t>(pts.size());
        h.points = pts.data();
        views.push_back(h);
    }
    manager_.overlay().DrawEditPreviewShapes(cursor, views, position_, {0, 0});
}

void received_shape_set::AddToTmpLayer(geo_point offset, int32_t layer_row) {
    // Received shapes are placed unturned, by the placing rules of edited
    // entries (the same kinds, the same trace for the others).
    tool_manager_emit_target target(manager_);
    for (const received_entry& e : *list_) {
        // The points go unshifted, as offset is passed along separately; working on a copy leaves
        // the list as received for the next placement.
        std::vector<geo_point> points = e.points;
        TmpEditEntry entry{};
        entry.kind = e.kind;
        entry.size = e.size;
        entry.points = points.data();
        entry.count = static_cast<int32_t>(points.size());
        add_tmp_edit_obj_1only(layer_row, entry, offset, 0.0, target);
    }
}

bool copy_data_receiver::OnCopyData(int64_t kind, std::span<const std::byte> bytes) {
    copy_data_parse parsed = ParseCopyData(kind, bytes);
    if (!parsed.ours) return false;
    // Emptied before the refusal check, so damaged data leaves no shapes from the previous
    // message; the result is still true because the kind was recognised.
    list_->clear();
    if (parsed.refused) {
        std::fprintf(stderr, "copied data of kind %lld refused: damaged\n", static_cast<long long>(kind));
        return true;
    }
    *list_ = std::move(parsed.entries);
    if (list_->empty()) return true;
    if (run_command_) run_command_(place_received_command);
    auto& tool = static_cast<dova::tools::dova_doing_addtext&>(manager_.tool(dova::tools::tool_id::addtext));
    tool.set_text_set(std::make_unique<received_shape_set>(manager_, list_));
    return true;
}
