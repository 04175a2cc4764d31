#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/gapraster_api.h"
#include "footprint.h"

namespace gapraster {

// A grid that keeps, per cell, the stored objects covering it, and reports
// each stored object that comes within the compare distance of an object
// being drawn. No global state: grids on different threads are independent.
//
// Reports are conservative: the caller rounds coordinates to whole cells (up
// to half a cell per axis for each object), so objects that touch may be
// drawn a cell apart. An object is therefore compared against a
// neighbourhood one cell wider than the compare distance, which is 1 cell
// until set. A pair may be reported that is a little further apart; a pair
// within the distance is never missed.
//
// Consecutive drawings with the same id in the same mode are one object
// (a shape drawn in pieces): it is reported once per stored object and
// never against its own pieces.
class proximity_grid {
public:
    static constexpr int32_t rounding_slack_cells = 1;
    static constexpr int32_t default_distance_cells = 1;

    proximity_grid(int32_t columns, int32_t rows);

    void set_callback(gapraster_api::pair_callback callback, void* context);
    // False (mode unchanged) for a value other than 1, 2 or 3.
    bool set_mode(int32_t mode);
    void set_compare_distance(int32_t cells);

    // Clears and returns the footprint of the next object; end_draw commits it.
    footprint& begin_draw();
    // Reports the drawn object against the stored ones (modes 1, 2), then
    // stores it (modes 1, 3).
    void end_draw(uint64_t id);

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }

private:
    struct node {
        uint32_t object;
        int32_t next;
    };

    // Nodes in fixed blocks: a large board stores millions of them, and a
    // vector copied every one at each doubling (a fifth of a search's time).
    class node_blocks {
    public:
        // The new node's index.
        int32_t push(node n) {
            const size_t offset = size_ & (block_size - 1);
            if (offset == 0) blocks_.push_back(std::make_unique_for_overwrite<node[]>(block_size));
            blocks_.back()[offset] = n;
            return static_cast<int32_t>(size_++);
        }
        const node& operator[](int32_t i) const {
            const auto index = static_cast<size_t>(i);
            return blocks_[index >> block_bits][index & (block_size - 1)];
        }

    private:
        static constexpr size_t block_bits = 16;
        static constexpr size_t block_size = size_t{1} << block_bits;
        std::vector<std::unique_ptr<node[]>> blocks_;
        size_t size_ = 0;
    };

    void report(uint64_t id, bool continues);
    void store(uint64_t id, bool continues);

    int32_t columns_;
    int32_t rows_;
    int32_t mode_ = gapraster_api::store_and_report;
    int32_t distance_ = default_distance_cells;
    gapraster_api::pair_callback callback_ = nullptr;
    void* context_ = nullptr;

    std::vector<int32_t> head_;  // first node of each cell, -1 for none
    node_blocks nodes_;
    // Per stored object, side by side: a candidate's test and its report
    // read one place.
    struct stored_object {
        uint64_t id;
        uint32_t seen;  // draw serial of its last report
    };
    std::vector<stored_object> objects_;
    uint32_t serial_ = 0;
    // The previous drawing, to join pieces of one object.
    bool has_last_ = false;
    uint64_t last_id_ = 0;
    int32_t last_mode_ = 0;
    int64_t last_object_ = -1;  // its stored index, -1 when not stored
    footprint drawn_;
    footprint grown_;
};

}  // namespace gapraster
