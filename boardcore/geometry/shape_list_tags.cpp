/*
 * Thins a shape list by a mask, renumbers its tags and hands its shapes to the installed polygon
 * operations. The shape, lent and tag arrays run parallel, so a change of length in one has to
 * reach the others.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

void Tbase_shapeEx::keep_flagged(std::span<const uint8_t> keep) {
    size_t kept = 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        // A mask shorter than the list drops the tail: {1, 0} on three shapes keeps just the
        // first.
        if (i >= keep.size() || !keep[i]) {
            if (lent_[i]) shapes_[i].release();
            shapes_[i].clear();
            continue;
        }
        if (kept != i) {
            shapes_[kept] = std::move(shapes_[i]);
            lent_[kept] = lent_[i];
            lent_[i] = 0;
        }
        ++kept;
    }
    shapes_.resize(kept);
    lent_.resize(kept);
    tags_.assign(kept, current_tag_);
}

void Tbase_shapeEx::number_tags_by_index(int32_t first) {
    tags_.resize(shapes_.size());
    for (size_t i = 0; i < tags_.size(); ++i) tags_[i] = first + static_cast<int32_t>(i);
}

int32_t Tbase_shapeEx::add_to_calc_with_tag_base(void* list, int32_t base) const {
    const polygon_operations* ops = installed_polygon_operations();
    if (!ops || !list) return 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        // Summed in 64 bits, so a tag outside the 32-bit range is skipped and never wraps.
        const int64_t tag = static_cast<int64_t>(base) + tag_of(i);
        if (tag < std::numeric_limits<int32_t>::min() || tag > std::numeric_limits<int32_t>::max()) continue;
        ops->add_to_calc(list, static_cast<int32_t>(tag), shapes_[i]);
    }
    return 0;
}

}  // namespace dova::boardcore
