#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dova::boardcore {

// Sub-layers keep their batched draw records between draws. The records
// point into items and apertures and hold copies of flash positions, so
// whatever changes what an item or aperture draws, or which items a
// sub-layer holds, is noted here. The notes sit where such changes already
// meet: the items' update_bounds (which must follow any change of geometry,
// polarity or aperture), an aperture's dropping of its outline caches, and
// the sub-layer's adding and removing of items.
//
// Every note takes the next generation and leaves in a small ring what it
// was about, so that a sub-layer can tell whether a change since its
// records were made touched it at all, and mend its records for a few
// changed items or items appended, instead of making them all again.
inline std::atomic<uint64_t> drawing_generation{0};

// A note's subject: 0 for anything (every kept record set is made again),
// an item's address for that item, or a sub-layer's key with one of the
// tags below for a change of its item list.
inline constexpr uintptr_t drawing_subject_any = 0;
inline constexpr uintptr_t drawing_tag_list = 1;      // the list changed in any way
inline constexpr uintptr_t drawing_tag_appended = 2;  // items only appended
inline constexpr uintptr_t drawing_tag_mask = 3;

// The notes of the last drawing_journal_size generations. Notes are made
// on the thread that drives the document; the slot's generation is written
// last and read first and again at the end, so a slot taken over meanwhile
// is seen as lost.
inline constexpr size_t drawing_journal_size = 4096;
struct drawing_journal_slot {
    std::atomic<uint64_t> generation{0};
    std::atomic<uintptr_t> subject{drawing_subject_any};
};
inline drawing_journal_slot drawing_journal[drawing_journal_size];

inline void note_drawing_subject(uintptr_t subject) {
    const uint64_t g = drawing_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    drawing_journal_slot& slot = drawing_journal[g % drawing_journal_size];
    slot.generation.store(0, std::memory_order_relaxed);
    slot.subject.store(subject, std::memory_order_relaxed);
    slot.generation.store(g, std::memory_order_release);
}

// Anything may have changed.
inline void note_drawing_change() { note_drawing_subject(drawing_subject_any); }
// What this item draws changed (it may be in any sub-layer).
inline void note_item_drawing_change(const void* item) { note_drawing_subject(reinterpret_cast<uintptr_t>(item)); }

// The subject noted for generation g; false when the ring no longer holds it.
inline bool drawing_subject_of(uint64_t g, uintptr_t& subject) {
    const drawing_journal_slot& slot = drawing_journal[g % drawing_journal_size];
    if (slot.generation.load(std::memory_order_acquire) != g) return false;
    subject = slot.subject.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.generation.load(std::memory_order_relaxed) == g;
}

}  // namespace dova::boardcore
