#pragma once

#include <atomic>
#include <cstdint>

namespace dova::boardcore {

// Sub-layers keep their batched draw records between draws. The records
// point into items and apertures and hold copies of flash positions, so
// whatever changes what an item or aperture draws, or which items a
// sub-layer holds, calls note_drawing_change(): every kept record set is
// made again at its next draw. The calls sit where such changes already
// meet: the items' update_bounds (which must follow any change of geometry,
// polarity or aperture), an aperture's dropping of its outline caches, and
// the sub-layer's adding and removing of items.
inline std::atomic<uint64_t> drawing_generation{0};

inline void note_drawing_change() { drawing_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace dova::boardcore
