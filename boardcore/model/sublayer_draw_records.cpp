// Collecting a sub-layer's batched draw records: large lists in slices on
// the process's worker pool, the same records in the same order as one
// walk over the items would give; and mending kept records after a change
// that touched few of the items or only appended some.
#include <algorithm>
#include <atomic>
#include <functional>
#include <span>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "output/worker_pool.h"

namespace dova::boardcore {

namespace {

// Below this many items one walk on the calling thread is quicker than
// waking the pool.
constexpr size_t sliced_collection_min_items = 16384;

// Up to this many slices per collecting thread, each of this many items at
// least: a thread that starts late (a busy machine, a slow wake-up) leaves
// the slices it has not taken to the threads already running, instead of
// holding up the whole collection by a slice of its own.
constexpr size_t slices_per_thread = 8;
constexpr size_t min_slice_items = 4096;

size_t slice_count(size_t items, size_t threads) {
    return std::max(threads, std::min(items / min_slice_items, threads * slices_per_thread));
}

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
    std::vector<size_t> texts;  // indices in the slice
    std::vector<waiting_flash> waiting;
    bool needs_calling_thread = false;
};

// How many items ahead a walk asks for the item it will read: the items
// are separate heap blocks, and waiting for each in turn is most of a
// walk's time.
constexpr size_t prefetch_distance = 16;

// An item's fields that a collection reads reach past its first cache
// line (a flash's place, angle and labels lie 80 to 120 bytes in, a trace's
// shape from 80): both lines are asked for.
inline void prefetch_item(const gbr_item* item) {
    const char* at = reinterpret_cast<const char*>(item);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 127);
}

// Where a walk notes each item: its address and where its records start
// (one entry per item of the walk).
struct item_notes {
    const gbr_item** address;
    uint32_t* first;
};

// A collection made again over items that did not change finds their
// notes as it left them: it writes only what differs, so the cache lines
// it merely read are not written back to memory.
template <class T> void write_if_changed(T& place, T value) {
    if (place != value) place = value;
}

// A slice's records handed to the painter as they are collected, a few at
// a time: the drawing of each few (compute) overlaps the fetching of the
// items after them (memory), which the walk asks for ahead. Records are
// handed over while they are of the layer's colour and no flash of the
// slice waits for its turned shapes; from the first that is not, the
// slice is left for the caller to draw in order afterwards.
struct drawing_while_collected {
    ints_piece_drawer draw;
    void* painter;
    uint32_t colour;
    int32_t mode;
    // Set by any slice that meets a run of another colour: the runs are
    // then all drawn in order afterwards, so handing over more is waste.
    std::atomic<bool>* other_colour;
    size_t handed = 0;  // records handed over
    bool stopped = false;
};

// Records per hand-over: few enough that the items the walk asked for
// ahead arrive while they are drawn, enough that a hand-over costs nothing
// against their drawing.
constexpr size_t hand_over_records = 16;

void hand_over(drawing_while_collected& d, const slice_records& s) {
    if (d.other_colour->load(std::memory_order_relaxed)) {
        d.stopped = true;
        return;
    }
    const size_t count = s.records.size() - d.handed;
    if (count > 0) d.draw(d.painter, s.records.data() + d.handed, static_cast<uint32_t>(count));
    d.handed = s.records.size();
}

// The shapes of an aperture's outline, for the upright flashes of it a
// walk meets: flashes of one aperture come in long stretches, so the last
// aperture's are kept.
struct outline_shapes {
    const gbr_dcode* dcode = nullptr;
    const shape_value* shapes = nullptr;
    int32_t count = 0;

    void take(const gbr_dcode* d) {
        dcode = d;
        count = d->outline().size();
        shapes = count > 0 ? &d->outline().at(0) : nullptr;
    }
};

// A flash whose records are its aperture's outline at its place, unturned
// and without label records; `item` is a flash.
inline bool upright_plain_flash(const gbr_item& item) {
    const auto& flash = static_cast<const gbr_item_flash&>(item);
    return flash.dcode && !flash.has_label_data() && !gbr_dcode::draws_turned(flash.angle);
}

// What a walk does at the next record count it reaches: hands over at
// most that far, or never (no drawing, or drawing stopped).
constexpr size_t never = SIZE_MAX;

size_t next_hand_over(const drawing_while_collected* drawing, bool other_colour, size_t run_first) {
    if (!drawing || drawing->stopped) return never;
    return other_colour ? run_first + 1 : drawing->handed + hand_over_records;
}

// Walks items in polarity runs. apart: through collect_draw_shapes_apart,
// stopping at an item only the calling thread may collect; with `drawing`,
// handing the records over as it goes. The records of the items most
// layers are made of, upright flashes without labels drawn filled and
// traces, are written here without a call per item: the same records as
// collect_draw_shapes_apart gives. Flattened: the records' push_back is
// the walk's most frequent step and must not become a call.
[[gnu::flatten]] void collect_slice(std::span<const item_ptr> items, item_notes notes, slice_records& s, bool apart,
                   drawing_while_collected* drawing = nullptr) {
    s.records.reserve(items.size());  // most items make one record
    const size_t n = items.size();
    // The records made so far, kept here: the vector's size is read back
    // from memory after every store the walk makes.
    size_t made = s.records.size();
    const bool filled = current_draw_mode.load() == DRAW_FILLED;
    outline_shapes outline;
    for (size_t run = 0; run < n;) {
        const uint8_t polarity = items[run]->polarity;
        const bool other_colour =
            drawing && batched_run_colour(polarity, drawing->colour, drawing->mode) != drawing->colour;
        const size_t first = made;
        size_t hand_over_at = next_hand_over(drawing, other_colour, first);
        size_t end = run;
        for (; end < n && items[end]->polarity == polarity; ++end) {
            if (end + prefetch_distance < n) prefetch_item(items[end + prefetch_distance].get());
            gbr_item& item = *items[end];
            write_if_changed(notes.address[end], static_cast<const gbr_item*>(&item));
            write_if_changed(notes.first[end], static_cast<uint32_t>(made));
            const uint8_t kind = item.kind_code;
            if (kind == item_kind_trace) {
                auto& trace = static_cast<gbr_item_trace&>(item);
                const gbr_dcode* d = trace.dcode;
                if (!d || !trace.apply_track_pen(d->pad_width, d->pad_height, d->pad_kind != 0 ? 1 : 0))
                    trace.apply_pen();
                s.records.push_back(ints_item{&trace.shape.entry(), {0.0, 0.0}, 0});
                ++made;
            } else if (kind == item_kind_flash && filled && upright_plain_flash(item)) {
                const auto& flash = static_cast<const gbr_item_flash&>(item);
                if (flash.dcode != outline.dcode) outline.take(flash.dcode);
                if (outline.count == 1) {
                    s.records.push_back(ints_item{&outline.shapes->entry(), flash.pos, 1});
                } else {
                    for (int32_t i = 0; i < outline.count; ++i)
                        s.records.push_back(ints_item{&outline.shapes[i].entry(), flash.pos, 1});
                }
                made += static_cast<size_t>(outline.count);
            } else {
                // Noted while the item is at hand: a second walk to find
                // the texts waited for every item again.
                if (kind == item_kind_text) s.texts.push_back(end);
                if (!apart) {
                    item.collect_draw_shapes(s.records);
                    made = s.records.size();
                    continue;
                }
                const size_t before = made;
                const draw_records_taken taken = item.collect_draw_shapes_apart(s.records);
                made = s.records.size();
                if (taken == draw_records_taken::none) {
                    s.needs_calling_thread = true;
                    return;
                }
                if (taken == draw_records_taken::aperture_cache) {
                    s.waiting.push_back({&item, before, made - before});
                    if (drawing) drawing->stopped = true;
                    hand_over_at = never;
                }
            }
            if (made < hand_over_at) continue;
            if (other_colour) {
                drawing->other_colour->store(true, std::memory_order_relaxed);
                drawing->stopped = true;
            } else {
                hand_over(*drawing, s);
            }
            hand_over_at = next_hand_over(drawing, other_colour, first);
        }
        s.runs.push_back({first, made - first, polarity});
        run = end;
    }
    if (drawing && !drawing->stopped) hand_over(*drawing, s);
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

// After the slices are collected: false when an item needs the calling
// thread; else the flashes that waited get their records.
bool finish_slices(std::vector<slice_records>& slices, worker_pool& pool, size_t threads) {
    for (const slice_records& s : slices)
        if (s.needs_calling_thread) return false;
    const bool waiting = std::any_of(slices.begin(), slices.end(), [](const slice_records& s) { return !s.waiting.empty(); });
    return !waiting || fill_waiting_flashes(slices, pool, threads);
}

// The slices' records on the pool's workers and the calling thread
// (`threads` in all); false when an item needs the calling thread.
bool collect_sliced(std::span<const item_ptr> items, item_notes notes, std::vector<slice_records>& slices,
                    size_t threads) {
    worker_pool& pool = start_worker_pool();
    const size_t count = slices.size();
    run_pieces(pool, threads, count, [&slices, items, notes, count](size_t i) {
        const size_t from = items.size() * i / count;
        const size_t to = items.size() * (i + 1) / count;
        collect_slice(items.subspan(from, to - from), {notes.address + from, notes.first + from}, slices[i], true);
    });
    return finish_slices(slices, pool, threads);
}

// The slices of a collection whose records the painter draws as they are
// collected, on its own drawing threads.
struct slices_drawn_as_made {
    std::span<const item_ptr> items;
    item_notes notes;
    std::vector<slice_records>* slices;
    uint32_t colour;
    int32_t mode;
    std::vector<uint8_t> drawn;  // per slice: every record handed over
    std::atomic<bool> other_colour{false};
};

void make_slice_for_drawing(void* context, uint32_t piece, ints_piece_drawer draw, void* painter) noexcept {
    auto& d = *static_cast<slices_drawn_as_made*>(context);
    slice_records& s = (*d.slices)[piece];
    const size_t n = d.items.size(), slices = d.slices->size();
    const size_t from = n * piece / slices, to = n * (piece + 1) / slices;
    drawing_while_collected drawing{draw, painter, d.colour, d.mode, &d.other_colour};
    try {
        collect_slice(d.items.subspan(from, to - from), {d.notes.address + from, d.notes.first + from}, s, true,
                      &drawing);
    } catch (...) {
        // Collected again on the calling thread, which then meets the failure.
        s.needs_calling_thread = true;
    }
    d.drawn[piece] = !drawing.stopped && !s.needs_calling_thread && s.waiting.empty() ? 1 : 0;
}

// collect_sliced with the painter drawing each slice's records of one
// colour as they are collected; the slices drawn whole so are marked in
// `drawn`.
bool collect_sliced_drawing(std::span<const item_ptr> items, item_notes notes, std::vector<slice_records>& slices,
                            size_t threads, boardpaint_api::draw_handle o, uint32_t colour, std::vector<uint8_t>& drawn) {
    const boardpaint_table& t = boardpaint_entries();
    const int32_t mode = current_draw_mode.load();
    slices_drawn_as_made d{items, notes, &slices, colour, mode, std::vector<uint8_t>(slices.size(), 0)};
    t.drawObjINTS_made(o, static_cast<uint32_t>(slices.size()), make_slice_for_drawing, &d, mode);
    drawn = std::move(d.drawn);
    return finish_slices(slices, start_worker_pool(), threads);
}

// Mending gives up beyond this many changed items, or this many runs more
// than the collection made: making all records again is then as quick, and
// the draw stays a few calls per run.
constexpr size_t max_mended_items = 1024;
constexpr size_t max_split_runs = 256;

// The run that holds record `first` of a chunk, or runs.end().
template <class Runs> auto run_holding(Runs& runs, size_t chunk, size_t first) {
    const auto after = std::upper_bound(runs.begin(), runs.end(), std::pair{chunk, first}, [](const auto& at, const auto& r) {
        return at.first < r.chunk || (at.first == r.chunk && at.second < r.first);
    });
    if (after == runs.begin()) return runs.end();
    const auto at = after - 1;
    return at->chunk == chunk && first < at->first + at->count ? at : runs.end();
}

// An item's records start at `first` of a chunk and end at the next item's
// (next_first), unless records after them were cut out: an item's records
// are all in one run, so they then end with it.
template <class Runs> size_t live_records_end(const Runs& runs, size_t chunk, size_t first, size_t next_first) {
    const auto at = run_holding(runs, chunk, first);
    return at == runs.end() ? first : std::min(next_first, at->first + at->count);
}

// A filter of 4096 bits over item addresses: one bit test rules out most
// items of a scan.
struct address_filter {
    uint64_t words[64] = {};
    static size_t bit(uintptr_t p) { return static_cast<size_t>(((p >> 4) * 0x9E3779B97F4A7C15ull) >> 52); }
    void add(uintptr_t p) { words[bit(p) >> 6] |= uint64_t{1} << (bit(p) & 63); }
    bool may_hold(uintptr_t p) const { return (words[bit(p) >> 6] >> (bit(p) & 63)) & 1; }
};

// The indices of the listed items (sorted addresses) in items, in order; a
// long list is scanned in slices on the pool.
std::vector<size_t> find_items(std::span<const gbr_item* const> items, const std::vector<uintptr_t>& sorted) {
    address_filter filter;
    for (uintptr_t p : sorted) filter.add(p);
    auto scan = [&filter, &sorted, items](size_t from, size_t to, std::vector<size_t>& out) {
        for (size_t i = from; i < to; ++i) {
            const auto p = reinterpret_cast<uintptr_t>(items[i]);
            if (filter.may_hold(p) && std::binary_search(sorted.begin(), sorted.end(), p)) out.push_back(i);
        }
    };
    if (items.size() < sliced_collection_min_items) {
        std::vector<size_t> found;
        scan(0, items.size(), found);
        return found;
    }
    worker_pool& pool = start_worker_pool();
    const size_t count = static_cast<size_t>(pool.slot_count()) + 1;
    std::vector<std::vector<size_t>> parts(count);
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < count; ++i)
        jobs.emplace_back([&scan, &parts, i, count, n = items.size()] { scan(n * i / count, n * (i + 1) / count, parts[i]); });
    pool.run(jobs);
    std::vector<size_t> found;
    for (const std::vector<size_t>& part : parts) found.insert(found.end(), part.begin(), part.end());
    return found;
}

// The first i below n for which differs(i), or n; a long range in pieces
// on the pool, taken in order, a piece after a difference found skipped.
template <class Differs> size_t first_difference(size_t n, Differs differs) {
    if (n < sliced_collection_min_items) {
        for (size_t i = 0; i < n; ++i)
            if (differs(i)) return i;
        return n;
    }
    worker_pool& pool = start_worker_pool();
    const size_t jobs = static_cast<size_t>(pool.slot_count()) + 1;
    const size_t pieces = jobs * 4;
    std::atomic<size_t> found{n};
    run_pieces(pool, jobs, pieces, [&found, &differs, n, pieces](size_t p) {
        const size_t from = n * p / pieces, to = n * (p + 1) / pieces;
        if (from >= found.load(std::memory_order_relaxed)) return;
        for (size_t i = from; i < to; ++i) {
            if (!differs(i)) continue;
            size_t seen = found.load(std::memory_order_relaxed);
            while (i < seen && !found.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
            }
            return;
        }
    });
    return found.load();
}

// Moves the notes [from, from + n) `by` places down. A long stretch is
// moved in pieces on the pool: each piece first keeps its own first `by`
// notes, which belong in the piece before it, then moves the rest within
// itself; the kept ones are put in place once all pieces are done.
void move_notes_down(item_notes notes, size_t from, size_t n, size_t by) {
    if (by == 0 || n == 0) return;
    const size_t jobs = static_cast<size_t>(start_worker_pool().slot_count()) + 1;
    const size_t pieces = jobs * 2;
    if (n < sliced_collection_min_items || by > n / pieces) {
        std::copy(notes.address + from, notes.address + from + n, notes.address + from - by);
        std::copy(notes.first + from, notes.first + from + n, notes.first + from - by);
        return;
    }
    std::vector<const gbr_item*> heads(pieces * by);
    std::vector<uint32_t> head_firsts(pieces * by);
    run_pieces(start_worker_pool(), jobs, pieces, [&, from, n, by, pieces](size_t p) {
        const size_t a = from + n * p / pieces, b = from + n * (p + 1) / pieces;
        std::copy(notes.address + a, notes.address + a + by, heads.begin() + static_cast<std::ptrdiff_t>(p * by));
        std::copy(notes.first + a, notes.first + a + by, head_firsts.begin() + static_cast<std::ptrdiff_t>(p * by));
        std::copy(notes.address + a + by, notes.address + b, notes.address + a);
        std::copy(notes.first + a + by, notes.first + b, notes.first + a);
    });
    for (size_t p = 0; p < pieces; ++p) {
        const size_t a = from + n * p / pieces;
        std::copy_n(heads.begin() + static_cast<std::ptrdiff_t>(p * by), by, notes.address + a - by);
        std::copy_n(head_firsts.begin() + static_cast<std::ptrdiff_t>(p * by), by, notes.first + a - by);
    }
}

}  // namespace

std::vector<uint8_t> gbr_sublayer::make_draw_records(draw_handle o, uint32_t colour) {
    kept_draw_records& k = kept_records_;
    // Read before collecting: a change made while collecting leaves the
    // records out of date, never taken for current.
    k.generation = drawing_generation.load(std::memory_order_relaxed);
    k.items_data = items.data();
    k.items_size = items.size();
    k.draw_mode = current_draw_mode.load();
    k.label_size = flash_label_size.load();
    k.outliner = reinterpret_cast<uintptr_t>(text_outline_callback.load());
    // The old records' arrays are filled again: no second set is held while
    // collecting, and a large list's pages are not asked of the system anew.
    std::vector<std::vector<ints_item>> storage = std::move(k.chunks);
    for (std::vector<ints_item>& c : storage) c.clear();
    k.chunks.clear();
    k.runs.clear();
    k.texts.clear();
    k.chunk_first_item.clear();
    k.append_chunk = -1;
    k.item_first.resize(items.size());
    k.item_addresses.resize(items.size());
    const item_notes notes{k.item_addresses.data(), k.item_first.data()};
    auto slices_from_storage = [&storage](std::vector<slice_records>& slices, size_t count) {
        slices.assign(count, {});
        for (size_t i = 0; i < count && i < storage.size(); ++i) slices[i].records = std::move(storage[i]);
    };
    std::vector<slice_records> slices;
    std::vector<uint8_t> drawn;
    bool sliced = false;
    if (items.size() >= sliced_collection_min_items) {
        const size_t threads = static_cast<size_t>(start_worker_pool().slot_count()) + 1;
        slices_from_storage(slices, slice_count(items.size(), threads));
        // Each slice is drawn by the thread that collected it while the
        // other threads still collect: the collection (memory work) and
        // the drawing (compute) overlap, instead of the drawing waiting for
        // the last slice.
        if (o && boardpaint_entries().drawObjINTS_made)
            sliced = collect_sliced_drawing(items, notes, slices, threads, o, colour, drawn);
        else
            sliced = collect_sliced(items, notes, slices, threads);
        if (!sliced) {
            drawn.clear();
            for (size_t i = 0; i < slices.size() && i < storage.size(); ++i) {
                storage[i] = std::move(slices[i].records);
                storage[i].clear();
            }
        }
    }
    if (!sliced) {
        slices_from_storage(slices, 1);
        collect_slice(items, notes, slices[0], false);
    }
    for (size_t i = 0; i < slices.size(); ++i) {
        slice_records& s = slices[i];
        const auto chunk = static_cast<uint32_t>(k.chunks.size());
        for (const slice_run& run : s.runs)
            if (run.count > 0) k.runs.push_back({chunk, static_cast<uint32_t>(run.count), run.first, run.polarity});
        const size_t first_item = items.size() * i / slices.size();
        for (size_t t : s.texts) k.texts.push_back(first_item + t);
        k.chunks.push_back(std::move(s.records));
        k.chunk_first_item.push_back(first_item);
    }
    k.made_runs = k.runs.size();
    ++k.collections;
    k.made = true;
    return drawn;
}

bool gbr_sublayer::mend_draw_records() {
    kept_draw_records& k = kept_records_;
    if (!k.made || !kept_settings_current()) return false;
    const uint64_t now = drawing_generation.load(std::memory_order_relaxed);
    if (now < k.generation || now - k.generation > drawing_journal_size) return false;
    std::vector<uintptr_t> changed;
    bool appended = false, list_changed = false;
    for (uint64_t g = k.generation + 1; g <= now; ++g) {
        uintptr_t subject = drawing_subject_any;
        if (!drawing_subject_of(g, subject) || subject == drawing_subject_any) return false;
        const uintptr_t tag = subject & drawing_tag_mask;
        if (tag == 0) {
            changed.push_back(subject);
        } else if ((subject & ~drawing_tag_mask) == bounds.key()) {
            (tag == drawing_tag_appended ? appended : list_changed) = true;
        }  // else another sub-layer's list
    }
    size_t kept = k.items_size;
    if (list_changed) {
        if (!mend_list(kept)) return false;
    } else if (items.size() < kept || (!appended && (items.size() != kept || items.data() != k.items_data))) {
        return false;
    }
    // Many new items are quicker collected whole, in slices; and records of
    // items appended and taken out again are not kept piling up.
    if (items.size() - kept > std::max(sliced_collection_min_items, kept / 4)) return false;
    if (k.append_chunk >= 0 && k.chunks[static_cast<size_t>(k.append_chunk)].size() >
                                   4 * (items.size() - k.chunk_first_item[static_cast<size_t>(k.append_chunk)]) + 65536)
        return false;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (changed.size() > max_mended_items) return false;
    if (!changed.empty()) {
        // Items appended since are collected whole below.
        const std::vector<size_t> found = find_items(std::span(k.item_addresses).first(kept), changed);
        if (found.size() > max_mended_items) return false;
        std::vector<ints_item> scratch;
        for (size_t i : found)
            if (!mend_changed_item(i, scratch)) return false;
    }
    if (items.size() > kept) append_draw_records(kept);
    k.generation = now;
    k.items_data = items.data();
    k.items_size = items.size();
    return true;
}

bool gbr_sublayer::mend_changed_item(size_t index, std::vector<ints_item>& scratch) {
    kept_draw_records& k = kept_records_;
    gbr_item& item = *items[index];
    scratch.clear();
    item.collect_draw_shapes(scratch);
    const size_t chunk = static_cast<size_t>(
        std::upper_bound(k.chunk_first_item.begin(), k.chunk_first_item.end(), index) - k.chunk_first_item.begin() - 1);
    std::vector<ints_item>& records = k.chunks[chunk];
    const bool next_in_chunk = index + 1 < k.items_size &&
                               (chunk + 1 == k.chunk_first_item.size() || index + 1 < k.chunk_first_item[chunk + 1]);
    const size_t first = k.item_first[index];
    const size_t end = live_records_end(k.runs, chunk, first, next_in_chunk ? k.item_first[index + 1] : records.size());
    if (scratch.size() != end - first) return false;  // another count: the records after it move
    std::copy(scratch.begin(), scratch.end(), records.begin() + static_cast<std::ptrdiff_t>(first));
    if (scratch.empty()) return true;
    // A polarity change splits the run around them.
    const auto at = run_holding(k.runs, chunk, first);
    const draw_run run = *at;
    if (run.polarity == item.polarity) return true;
    if (k.runs.size() + 2 > k.made_runs + max_split_runs) return false;
    std::vector<draw_run> pieces;
    if (first > run.first) pieces.push_back({run.chunk, static_cast<uint32_t>(first - run.first), run.first, run.polarity});
    pieces.push_back({run.chunk, static_cast<uint32_t>(end - first), first, item.polarity});
    if (run.first + run.count > end)
        pieces.push_back({run.chunk, static_cast<uint32_t>(run.first + run.count - end), end, run.polarity});
    k.runs.insert(k.runs.erase(at), pieces.begin(), pieces.end());
    return true;
}

void gbr_sublayer::append_draw_records(size_t from) {
    kept_draw_records& k = kept_records_;
    // Appended items go to a chunk of their own after the others, so the
    // collected chunks keep their places.
    if (k.append_chunk < 0) {
        k.append_chunk = static_cast<int32_t>(k.chunks.size());
        k.chunks.emplace_back();
        k.chunk_first_item.push_back(from);
    }
    const auto chunk = static_cast<uint32_t>(k.append_chunk);
    std::vector<ints_item>& records = k.chunks[chunk];
    k.item_first.resize(items.size());
    k.item_addresses.resize(from);
    for (size_t i = from; i < items.size(); ++i) {
        gbr_item& item = *items[i];
        const size_t first = records.size();
        k.item_first[i] = static_cast<uint32_t>(first);
        item.collect_draw_shapes(records);
        k.item_addresses.push_back(&item);
        if (item.kind() == item_kind_text) k.texts.push_back(i);
        const size_t added = records.size() - first;
        if (added == 0) continue;
        draw_run* last = k.runs.empty() ? nullptr : &k.runs.back();
        if (last && last->chunk == chunk && last->polarity == item.polarity && last->first + last->count == first)
            last->count += static_cast<uint32_t>(added);
        else
            k.runs.push_back({chunk, static_cast<uint32_t>(added), first, item.polarity});
    }
}

// Walks the list along the kept item addresses: a kept item the list no
// longer holds at the next place loses its records; the items matched are
// the list's first `kept`, those after them are new. The kept notes are
// moved to the items' new places. The items the list still holds at the
// same places at its start, and at its end, are found in pieces on the
// pool and their notes moved as a block: after a few items taken out of a
// long list only the stretch between is walked item by item.
bool gbr_sublayer::mend_list(size_t& kept) {
    kept_draw_records& k = kept_records_;
    const size_t old_count = k.items_size;
    const size_t new_count = items.size();
    const size_t common = std::min(old_count, new_count);
    const gbr_item* const* addresses = k.item_addresses.data();
    const item_ptr* now = items.data();
    const size_t prefix = first_difference(common, [addresses, now](size_t i) { return now[i].get() != addresses[i]; });
    const size_t suffix = first_difference(common - prefix, [addresses, now, old_count, new_count](size_t j) {
        return now[new_count - 1 - j].get() != addresses[old_count - 1 - j];
    });

    std::vector<size_t> chunk_first(k.chunk_first_item.size(), SIZE_MAX);
    size_t chunk = 0, text = 0, texts_kept = 0;
    // The items at their old places keep their notes.
    for (size_t c = 0; c < chunk_first.size() && k.chunk_first_item[c] < prefix; ++c)
        chunk_first[c] = k.chunk_first_item[c];
    while (text < k.texts.size() && k.texts[text] < prefix) ++text;
    texts_kept = text;
    size_t matched = prefix;
    // Old items [from, to) against the list up to `bound`.
    auto walk = [&](size_t from, size_t to, size_t bound) {
        for (size_t i = from; i < to; ++i) {
            while (chunk + 1 < k.chunk_first_item.size() && i >= k.chunk_first_item[chunk + 1]) ++chunk;
            const bool is_text = text < k.texts.size() && k.texts[text] == i;
            if (is_text) ++text;
            if (matched < bound && items[matched].get() == k.item_addresses[i]) {
                if (chunk_first[chunk] == SIZE_MAX) chunk_first[chunk] = matched;
                if (is_text) k.texts[texts_kept++] = matched;
                k.item_addresses[matched] = k.item_addresses[i];
                k.item_first[matched] = k.item_first[i];  // i + 1 is read before it is written
                ++matched;
                continue;
            }
            const bool next_in_chunk = i + 1 < old_count && (chunk + 1 == k.chunk_first_item.size() ||
                                                             i + 1 < k.chunk_first_item[chunk + 1]);
            const size_t first = k.item_first[i];
            const size_t end =
                live_records_end(k.runs, chunk, first, next_in_chunk ? k.item_first[i + 1] : k.chunks[chunk].size());
            if (!cut_records(chunk, first, end)) return false;
        }
        return true;
    };
    const size_t old_tail = old_count - suffix;
    if (!walk(prefix, old_tail, new_count - suffix)) return false;
    if (matched == new_count - suffix) {
        // The end of the list is the old end, `by` places earlier.
        const size_t by = old_tail - matched;
        for (size_t c = 0; c < chunk_first.size(); ++c) {
            const size_t end = c + 1 < chunk_first.size() ? k.chunk_first_item[c + 1] : old_count;
            if (chunk_first[c] == SIZE_MAX && end > old_tail && end > k.chunk_first_item[c])
                chunk_first[c] = std::max(k.chunk_first_item[c], old_tail) - by;
        }
        for (; text < k.texts.size(); ++text) k.texts[texts_kept++] = k.texts[text] - by;
        move_notes_down({k.item_addresses.data(), k.item_first.data()}, old_tail, suffix, by);
        matched = new_count;
    } else if (!walk(old_tail, old_count, new_count)) {
        return false;
    }
    // A chunk left without items starts where the next one does.
    for (size_t c = chunk_first.size(); c-- > 0;)
        if (chunk_first[c] == SIZE_MAX) chunk_first[c] = c + 1 < chunk_first.size() ? chunk_first[c + 1] : matched;
    k.chunk_first_item = std::move(chunk_first);
    k.texts.resize(texts_kept);
    k.item_addresses.resize(matched);
    k.item_first.resize(matched);
    k.items_size = matched;
    kept = matched;
    return true;
}

// Takes an item's records [first, end) of a chunk out of the run that
// holds them.
bool gbr_sublayer::cut_records(size_t chunk, size_t first, size_t end) {
    kept_draw_records& k = kept_records_;
    if (end == first) return true;
    const auto at = run_holding(k.runs, chunk, first);
    const draw_run run = *at;
    const size_t run_end = run.first + run.count;
    if (first > run.first && run_end > end) {
        if (k.runs.size() + 1 > k.made_runs + max_split_runs) return false;
        at->count = static_cast<uint32_t>(first - run.first);
        k.runs.insert(at + 1, {run.chunk, static_cast<uint32_t>(run_end - end), end, run.polarity});
    } else if (first > run.first) {
        at->count = static_cast<uint32_t>(first - run.first);
    } else if (run_end > end) {
        *at = {run.chunk, static_cast<uint32_t>(run_end - end), end, run.polarity};
    } else {
        k.runs.erase(at);
    }
    return true;
}

}  // namespace dova::boardcore
