/*
 * Keeps a linked list of stored objects for every cell and finds neighbours by walking the cells
 * under the grown footprint of a new drawing. begin_draw hands out the one shared footprint to
 * fill, and nothing takes effect until end_draw, which reports first and stores second. The last
 * object and the draw serial carry over from one end_draw to the next, which is how the pieces of
 * one object are joined.
 */
#include "proximity_grid.h"

#include <algorithm>

namespace gapraster {

proximity_grid::proximity_grid(int32_t columns, int32_t rows)
    : columns_(columns),
      rows_(rows),
      head_(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1),
      drawn_(columns, rows),
      grown_(columns, rows) {}

void proximity_grid::set_callback(gapraster_api::pair_callback callback, void* context) {
    callback_ = callback;
    context_ = context;
}

bool proximity_grid::set_mode(int32_t mode) {
    if (mode < gapraster_api::store_and_report || mode > gapraster_api::store_only) return false;
    mode_ = mode;
    return true;
}

// A negative distance counts as 0; the rounding slack is still added in report.
void proximity_grid::set_compare_distance(int32_t cells) { distance_ = std::max(cells, 0); }

footprint& proximity_grid::begin_draw() {
    drawn_.clear();
    return drawn_;
}

void proximity_grid::end_draw(uint64_t id) {
    drawn_.finish();
    // An empty drawing leaves the joining state alone, so the next piece can still continue the
    // object before it.
    if (drawn_.empty()) return;
    const bool continues = has_last_ && last_id_ == id && last_mode_ == mode_;
    if (!continues) last_object_ = -1;
    if (mode_ != gapraster_api::store_only) report(id, continues);
    if (mode_ != gapraster_api::report_only) store(id, continues);
    has_last_ = true;
    last_id_ = id;
    last_mode_ = mode_;
}

void proximity_grid::report(uint64_t id, bool continues) {
    if (!callback_ || objects_.empty()) return;
    const int64_t reach = static_cast<int64_t>(distance_) + rounding_slack_cells;
    // Summed in 64 bits and capped, since INT32_MAX plus the slack would overflow.
    drawn_.dilate_into(static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX)), grown_);
    // A further piece of the same object keeps the serial, so stored objects
    // already reported for an earlier piece are not reported again.
    if (!continues && ++serial_ == 0) {  // wrapped: forget every earlier draw
        for (stored_object& o : objects_) o.seen = 0;
        serial_ = 1;
    }
    for (const int32_t y : grown_.touched_rows()) {
        const size_t row_base = static_cast<size_t>(y) * static_cast<size_t>(columns_);
        for (const auto& s : grown_.row(y)) {
            for (int32_t x = s.x0; x <= s.x1; ++x) {
                for (int32_t n = head_[row_base + static_cast<size_t>(x)]; n >= 0; n = nodes_[n].next) {
                    const uint32_t obj = nodes_[n].object;
                    // last_object_ is -1 when the object is not stored, which no unsigned index
                    // equals after widening.
                    if (obj == last_object_) continue;
                    stored_object& o = objects_[obj];
                    if (o.seen == serial_) continue;
                    o.seen = serial_;
                    callback_(context_, o.id, id);
                }
            }
        }
    }
}

void proximity_grid::store(uint64_t id, bool continues) {
    if (!continues || last_object_ < 0) {
        last_object_ = static_cast<int64_t>(objects_.size());
        objects_.push_back({id, 0});
    }
    const auto obj = static_cast<uint32_t>(last_object_);
    for (const int32_t y : drawn_.touched_rows()) {
        const size_t row_base = static_cast<size_t>(y) * static_cast<size_t>(columns_);
        for (const auto& s : drawn_.row(y)) {
            for (int32_t x = s.x0; x <= s.x1; ++x) {
                int32_t& head = head_[row_base + static_cast<size_t>(x)];
                // The new node goes in front of the cell's list and links to the former head.
                head = nodes_.push({obj, head});
            }
        }
    }
}

}  // namespace gapraster
