#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/shape_records.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Rotated copies of an aperture's outline, one entry per angle; angles closer
// than the tolerance share the entry made first. Each shape of an entry is
// exactly what shape_value::copy_rotated_to gives, but for an outline of one
// rectangle: its entry is a turned rectangle record (draw_records.h) that
// points at the outline's rectangle, whose corners the painter forms to the
// same bits. Entries live in blocks that never move, so batched draw records
// may point into them until clear(), and the outline must not change before
// then. Rectangles, circles, round-pen tracks and polygons (what apertures
// are mostly made of) are turned straight into the blocks; other shapes are
// turned by the shape kernel and kept here.
class rotated_outline_cache {
public:
    struct entry {
        double angle;
        int32_t count;              // shapes
        uint32_t made;              // order of making
        const shape_entry* shapes;  // count records, null when count is 0
    };

    explicit rotated_outline_cache(double tolerance_deg) : tolerance_(tolerance_deg) {}
    rotated_outline_cache(const rotated_outline_cache&) = delete;
    rotated_outline_cache& operator=(const rotated_outline_cache&) = delete;

    // The first entry made within the tolerance of angle, or a new one made
    // from outline. The reference holds until the next call; the shapes it
    // points at until clear().
    const entry& find_or_make(const Tbase_shapeEx& outline, double angle);
    size_t size() const { return by_angle_.size(); }
    void clear();

private:
    size_t first_above(double low) const;
    // The look-up's two other roads, apart so that its common ones stay
    // small: an angle beyond every entry, and the search (making the entry
    // in its place when none lies within the tolerance).
    [[gnu::noinline]] const entry& append(const Tbase_shapeEx& outline, double angle);
    [[gnu::noinline]] const entry& search_or_insert(const Tbase_shapeEx& outline, double angle);
    // A new entry's record, its shapes turned into the blocks; not yet in
    // by_angle_.
    entry make(const Tbase_shapeEx& outline, double angle);
    void* take(size_t bytes);
    void* take_new_block(size_t bytes);

    double tolerance_;
    // Sorted by angle: flashes met in angle order find their entries close
    // together.
    std::vector<entry> by_angle_;
    size_t finger_ = 0;  // where the last look-up landed in by_angle_
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    size_t free_bytes_ = 0;
    size_t block_bytes_ = 0;  // of the newest block; 0: none yet
    std::vector<shape_value> kernel_turned_;  // payloads of the other shapes
};

}  // namespace dova::boardcore
