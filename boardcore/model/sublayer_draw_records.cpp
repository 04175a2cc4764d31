// Collecting a sub-layer's batched draw records: large lists in slices on
// the process's worker pool, the same records in the same order as one
// walk over the items would give.
#include <algorithm>
#include <atomic>
#include <functional>
#include <span>

#include "document/settings.h"
#include "model/drawing_generation.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_sublayer.h"
#include "output/worker_pool.h"

namespace dova::boardcore {

namespace {

// Below this many items one walk on the calling thread is quicker than
// waking the pool.
constexpr size_t sliced_collection_min_items = 16384;

// A turned flash whose records a slice left as placeholders.
struct waiting_flash {
    gbr_item* item;
    size_t first;  // in the slice's records
    size_t count;
};

// Records of a polarity run in a slice.
struct slice_run {
    size_t first;
    size_t count;
    uint8_t polarity;
};

struct slice_records {
    std::vector<ints_item> records;
    std::vector<slice_run> runs;  // every polarity run, empty ones too
    std::vector<gbr_item*> texts;
    std::vector<waiting_flash> waiting;
    bool needs_calling_thread = false;
};

// Walks items in polarity runs. apart: through collect_draw_shapes_apart,
// stopping at an item only the calling thread may collect.
void collect_slice(std::span<const item_ptr> items, slice_records& s, bool apart) {
    s.records.reserve(items.size());  // most items make one record
    for (size_t run = 0; run < items.size();) {
        const uint8_t polarity = items[run]->polarity;
        const size_t first = s.records.size();
        size_t end = run;
        for (; end < items.size() && items[end]->polarity == polarity; ++end) {
            gbr_item& item = *items[end];
            if (!apart) {
                item.collect_draw_shapes(s.records);
                continue;
            }
            const size_t before = s.records.size();
            const draw_records_taken taken = item.collect_draw_shapes_apart(s.records);
            if (taken == draw_records_taken::none) {
                s.needs_calling_thread = true;
                return;
            }
            if (taken == draw_records_taken::aperture_cache)
                s.waiting.push_back({&item, before, s.records.size() - before});
        }
        s.runs.push_back({first, s.records.size() - first, polarity});
        run = end;
    }
    for (const item_ptr& item : items)
        if (item->kind() == item_kind_text) s.texts.push_back(item.get());
}

// Which of `owners` jobs turns the flashes of an aperture: each aperture's
// cache is used by one thread only, in item order, so it makes the same
// entries as one walk would.
size_t aperture_owner(const gbr_dcode* aperture, size_t owners) {
    const auto bits = reinterpret_cast<uintptr_t>(aperture) >> 4;
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) % owners;
}

// Fills the placeholders of the turned flashes; false if a flash gave
// another number of records than it reserved.
bool fill_waiting_flashes(std::vector<slice_records>& slices, worker_pool& pool, size_t owners) {
    std::atomic<bool> matched{true};
    std::vector<std::function<void()>> jobs;
    for (size_t owner = 0; owner < owners; ++owner)
        jobs.emplace_back([&slices, &matched, owner, owners] {
            std::vector<ints_item> turned;
            for (slice_records& s : slices)
                for (const waiting_flash& w : s.waiting) {
                    if (aperture_owner(w.item->dcode, owners) != owner) continue;
                    turned.clear();
                    w.item->collect_draw_shapes(turned);
                    if (turned.size() != w.count) {
                        matched.store(false);
                        continue;
                    }
                    std::copy(turned.begin(), turned.end(), s.records.begin() + static_cast<std::ptrdiff_t>(w.first));
                }
        });
    pool.run(jobs);
    return matched.load();
}

// The slices' records on the pool (one slice per worker and one on the
// calling thread); false when an item needs the calling thread.
bool collect_sliced(std::span<const item_ptr> items, std::vector<slice_records>& slices) {
    worker_pool& pool = start_worker_pool();
    const size_t count = static_cast<size_t>(pool.slot_count()) + 1;
    slices.assign(count, {});
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < count; ++i) {
        const size_t from = items.size() * i / count;
        const size_t to = items.size() * (i + 1) / count;
        jobs.emplace_back([&slices, items, i, from, to] { collect_slice(items.subspan(from, to - from), slices[i], true); });
    }
    pool.run(jobs);
    const bool waiting = std::any_of(slices.begin(), slices.end(), [](const slice_records& s) { return !s.waiting.empty(); });
    for (const slice_records& s : slices)
        if (s.needs_calling_thread) return false;
    return !waiting || fill_waiting_flashes(slices, pool, count);
}

}  // namespace

void gbr_sublayer::make_draw_records() {
    kept_draw_records& k = kept_records_;
    // Read before collecting: a change made while collecting leaves the
    // records out of date, never taken for current.
    k.generation = drawing_generation.load(std::memory_order_relaxed);
    k.items_data = items.data();
    k.items_size = items.size();
    k.draw_mode = current_draw_mode.load();
    k.label_size = flash_label_size.load();
    k.outliner = reinterpret_cast<uintptr_t>(text_outline_callback.load());
    // The old records go first: no second set is held while collecting.
    k.chunks.clear();
    k.runs.clear();
    k.texts.clear();
    std::vector<slice_records> slices;
    if (items.size() < sliced_collection_min_items || !collect_sliced(items, slices)) {
        slices.assign(1, {});
        collect_slice(items, slices[0], false);
    }
    for (slice_records& s : slices) {
        const auto chunk = static_cast<uint32_t>(k.chunks.size());
        for (const slice_run& run : s.runs)
            if (run.count > 0) k.runs.push_back({chunk, static_cast<uint32_t>(run.count), run.first, run.polarity});
        k.texts.insert(k.texts.end(), s.texts.begin(), s.texts.end());
        k.chunks.push_back(std::move(s.records));
    }
    k.made = true;
}

}  // namespace dova::boardcore
