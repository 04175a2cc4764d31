// The unions of a layer's outline regions, on the calling thread or in
// slices on the worker pool.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "model/layer_regions.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "output/region_merge.h"

namespace dova::boardcore {

namespace {

enum class merge_result : uint8_t { pending, merged, failed };

// Unions one region; with a limit, a region whose list holds that many
// objects or more is left pending. Runs on worker threads: it touches only
// its own region and lists of its own. Only a union on the thread that
// drives the document reports to the host (progress), which may stop it:
// the region then failed.
merge_result merge_region(outline_region& region, int64_t object_limit, polycalc_api::progress_fn progress = nullptr) {
    const polycalc_table& pc = polycalc();
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    region.union_outline.clear();
    if (!pc.create || !pc.destroy || !unite) return merge_result::failed;
    renumber_ids(region.contours);
    region.contours.remove_duplicates();
    // A lent view: the loader drops and retags what it loads, and the
    // contours keep their ids. Kept per thread, emptied after each region:
    // its arrays are not allocated again for every region of a layer.
    thread_local Tbase_shapeEx view;
    struct emptied {
        Tbase_shapeEx& list;
        ~emptied() { list.clear(); }
    } empty_after{view};
    view.clear();
    for (int32_t i = 0; i < region.contours.size(); ++i) {
        view.set_current_tag(region.contours.tags()[static_cast<size_t>(i)]);
        view.add_lent(region.contours.at(i));
    }
    calc_list_handle source(pc);
    calc_list_handle result(pc);
    if (!source.get() || !result.get()) return merge_result::failed;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline(view, source.get(), capacity, has_clear);
    if (object_limit > 0 && pc.size && pc.size(source.get()) >= object_limit) return merge_result::pending;
    if (host_asked_to_stop()) return merge_result::failed;
    if (unite(source.get(), result.get(), progress ? polycalc_api::progress_word(progress) : 0) != 1)
        return merge_result::failed;
    calc_list_read_outline(result.get(), region.union_outline);
    return merge_result::merged;
}

// Regions whose one contour gives polycalc one object. The union of one
// object is that object, so these regions share one list: each object goes
// in under its member's tag (position + 1), and one read hands every object
// back to its region. A lone pad or trace, most regions of a layer, then
// costs no lists, union call or copy of its own.
class single_object_batch {
public:
    static constexpr size_t max_members = 64;

    explicit single_object_batch(const polycalc_table& pc) : pc_(pc) {}
    single_object_batch(const single_object_batch&) = delete;
    single_object_batch& operator=(const single_object_batch&) = delete;

    // Loads the region's contour (its ids numbered first); false when it is
    // not a single contour giving exactly one object: the region then needs
    // the full union (its objects stay in the list, read by no one).
    bool add(outline_region& region) {
        if (region.contours.size() != 1 || !pc_.create || !pc_.destroy || !pc_.side_polygons || !pc_.set_tag ||
            !pc_.size)
            return false;
        if (!list_) list_.emplace(pc_);
        const polycalc_api::list list = list_->get();
        if (!list) return false;
        renumber_ids(region.contours);
        const int64_t before = pc_.size(list);
        pc_.set_tag(list, static_cast<int32_t>(members_.size() + 1));
        add_grown_shape_to_calc(list, region.contours.at(0), 0.0);
        const bool one = pc_.size(list) == before + 1;
        members_.push_back(one ? &region : nullptr);
        if (one) region.union_outline.clear();
        return one;
    }

    bool full() const { return members_.size() >= max_members; }

    // Reads every member's union (tag 1, the contour's id) and starts a new
    // list.
    void finish() {
        if (list_)
            calc_list_read_routed(list_->get(), [this](int32_t tag) -> Tbase_shapeEx* {
                const auto at = static_cast<size_t>(tag) - 1;
                if (tag < 1 || at >= members_.size() || !members_[at]) return nullptr;
                Tbase_shapeEx& u = members_[at]->union_outline;
                u.set_current_tag(1);
                return &u;
            });
        members_.clear();
        list_.reset();
    }

private:
    const polycalc_table& pc_;
    std::optional<calc_list_handle> list_;
    std::vector<outline_region*> members_;  // null: left to the full union
};

// Merges regions one after the other, the single-object ones through a
// shared batch: done(i, result) hears of region i when its union is made,
// for a batched region at the next flush.
class merge_sequence {
public:
    using done_fn = std::function<void(size_t i, merge_result result)>;

    merge_sequence(int64_t object_limit, done_fn done)
        : batch_(polycalc()), object_limit_(object_limit), done_(std::move(done)) {}

    void merge(outline_region& region, size_t i) {
        if (batch_.add(region)) {
            batched_.push_back(i);
            if (batch_.full()) flush();
            return;
        }
        done_(i, merge_region(region, object_limit_));
    }

    void flush() {
        batch_.finish();
        for (size_t i : batched_) done_(i, merge_result::merged);
        batched_.clear();
    }

private:
    single_object_batch batch_;
    int64_t object_limit_;
    done_fn done_;
    std::vector<size_t> batched_;
};

// A layer's regions lie scattered over the heap and a large layer's do not
// stay in cache between passes, so a loop over them asks ahead for what it
// is about to read: the region 8 places on (each of its cache lines), its
// contour arrays 4 on (their addresses are in the region), the first
// payload 2 on (its address is in the arrays). ahead(d) is the region d
// places on, or null past the end.
constexpr size_t cache_line_bytes = 64;  // x86-64 and most ARM cores

template <class Ahead>
void prefetch_ahead(Ahead&& ahead) {
    if (const outline_region* r = ahead(8)) {
        const char* const bytes = reinterpret_cast<const char*>(r);
        for (size_t at = 0; at < sizeof(outline_region); at += cache_line_bytes) __builtin_prefetch(bytes + at);
    }
    if (const outline_region* r = ahead(4); r && r->contours.size() > 0) {
        __builtin_prefetch(&r->contours.at(0));
        __builtin_prefetch(r->contours.tags().data());
    }
    if (const outline_region* r = ahead(2); r && r->contours.size() > 0)
        __builtin_prefetch(r->contours.at(0).payload());
}

// Entries of the region list a lone-object job claims at a time.
constexpr size_t lone_claim_regions = 256;

// Whether the shape's object in polycalc is small whatever the shape's
// size: a rectangle, round, line or arc, or a track's band or sweep (six
// points at most). Polygons and arc paths come with point arrays that grow
// with them, the larger of which are large requests to the allocator.
bool gives_fixed_size_object(const shape_value& s) {
    switch (s.type()) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
    case SHAPE_CIRCLE:
    case SHAPE_TRACK:
    case SHAPE_ARC:
        return true;
    default:
        return false;
    }
}

// Unites the lone-object regions among entries [first, last) through shared
// batches; every other region is left as it was (a single contour that
// gives several objects has only its ids renumbered). Regions whose shape
// gives a fixed-size object go first, the rest after them: the allocator
// answers a large request by first merging every small block freed so far,
// which would undo what merging lone regions first is for (see
// merge_lone_regions). The few others are collected in a deque, whose
// blocks are small requests too.
void merge_lone_run(region_list& regions, size_t first, size_t last) {
    single_object_batch batch(polycalc());
    std::deque<size_t> later;
    for (size_t i = first; i < last; ++i) {
        prefetch_ahead([&](size_t d) { return i + d < last ? regions[i + d].get() : nullptr; });
        outline_region& r = *regions[i];
        if (r.contours.size() != 1 || r.union_outline.size() != 0) continue;
        if (!gives_fixed_size_object(r.contours.at(0)))
            later.push_back(i);
        else if (batch.add(r) && batch.full())
            batch.finish();
    }
    batch.finish();
    for (size_t i : later)
        if (batch.add(*regions[i]) && batch.full()) batch.finish();
    batch.finish();
}

// Lone-object regions go first, before any other union of the merge but
// those of the large regions (which keep their place ahead of the pool): their
// payloads then take the small blocks that the layer's last unions freed
// while those are still where they were, instead of finding them merged
// into larger free blocks by the unions' first large allocation, which the
// allocator then has to sort and split for every payload. lone is the
// number of candidates (one contour, empty union); more than a serial merge
// takes go to the pool, each job claiming runs of the list.
void merge_lone_regions(region_list& regions, size_t lone, const std::function<worker_pool&()>& start_pool) {
    const size_t n = regions.size();
    if (lone == 0) return;
    if (lone <= static_cast<size_t>(merge_serial_up_to_shapes)) return merge_lone_run(regions, 0, n);
    worker_pool& pool = start_pool();
    const int32_t k = usable_worker_slots(pool);
    if (k <= 1) return merge_lone_run(regions, 0, n);
    std::atomic<size_t> next{0};
    const std::function<void()> job = [&] {
        for (size_t first; (first = next.fetch_add(lone_claim_regions, std::memory_order_relaxed)) < n;)
            merge_lone_run(regions, first, std::min(first + lone_claim_regions, n));
    };
    const std::vector<std::function<void()>> jobs(static_cast<size_t>(k), job);
    pool.run(jobs);
}

void report_progress(size_t i, size_t n) {
    forward_progress_to_host(static_cast<uint32_t>(100 * (i + 1) / n), static_cast<uint32_t>(100 * (i + 1) % n),
                             static_cast<uint32_t>(n));
}

}  // namespace

bool merge_outline_region(outline_region& region) {
    bind_polycalc();
    return merge_region(region, 0) == merge_result::merged;
}

bool regions_merge_outlines_serial(region_list& regions) {
    bind_polycalc();
    bool all = true;
    merge_sequence sequence(0, [&all](size_t, merge_result result) {
        if (result != merge_result::merged) all = false;
    });
    const size_t n = regions.size();
    for (size_t i = 0; i < n; ++i) {
        outline_region& r = *regions[i];
        if (r.contours.size() == 0) continue;
        report_progress(i, n);
        if (r.union_outline.size() == 0) sequence.merge(r, i);
    }
    sequence.flush();
    return all;
}

bool regions_merge_outlines(region_list& regions, const std::function<worker_pool&()>& start_pool) {
    bind_polycalc();
    const size_t n = regions.size();
    // Large regions alone, before the pool is used, then the lone-object
    // regions. Nothing else is allocated before the lone ones (see
    // merge_lone_regions); the large regions' results are kept only when
    // there are large regions, which are rare.
    std::vector<std::pair<size_t, merge_result>> alone;
    size_t lone = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(regions[i + 8].get());
        outline_region& r = *regions[i];
        if (r.union_outline.size() > 0) continue;
        const int32_t count = r.contours.size();
        if (count >= merge_alone_from_shapes)
            alone.emplace_back(i, merge_region(r, 0, forward_progress_to_host));
        else if (count == 1)
            ++lone;
    }
    merge_lone_regions(regions, lone, start_pool);

    // One merge's view of the list (W in the slicing rule): a region is done
    // once merged or failed, so a failure is not retried on another path.
    // Each entry is written by the one job that claimed its region. The shape counts
    // are read once here: each later pass over a large layer's regions
    // would miss the cache on every one.
    std::vector<merge_result> state(n, merge_result::pending);
    std::vector<int32_t> shapes(n);
    size_t lone_left = 0;  // candidates that gave several objects
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(regions[i + 8].get());
        const outline_region& r = *regions[i];
        shapes[i] = r.contours.size();
        if (r.union_outline.size() > 0 || shapes[i] == 0)
            state[i] = merge_result::merged;
        else if (shapes[i] == 1)
            ++lone_left;
    }
    for (const auto& [i, result] : alone) state[i] = result;
    const auto at = [](int32_t i) { return static_cast<size_t>(i); };

    region_merge_ops ops;
    ops.region_count = static_cast<int32_t>(n);
    ops.shapes_merged_before = static_cast<int64_t>(lone - lone_left);
    ops.contour_shapes = [&](int32_t i) { return shapes[at(i)]; };
    ops.merged = [&](int32_t i) { return state[at(i)] != merge_result::pending; };
    ops.merge_one = [&](int32_t i) { state[at(i)] = merge_region(*regions[at(i)], 0, forward_progress_to_host); };
    const auto record = [&state](size_t i, merge_result result) { state[i] = result; };
    ops.merge_serial = [&] {
        merge_sequence sequence(0, record);
        for (size_t i = 0; i < n; ++i) {
            if (shapes[i] == 0) continue;
            report_progress(i, n);
            if (state[i] != merge_result::pending) continue;
            prefetch_ahead([&](size_t d) { return i + d < n ? regions[i + d].get() : nullptr; });
            sequence.merge(*regions[i], i);
        }
        sequence.flush();
    };
    ops.merge_job = [&](std::span<const int32_t> slice) {
        merge_sequence sequence(merge_job_max_objects, record);
        for (size_t k = 0; k < slice.size(); ++k) {
            const size_t i = at(slice[k]);
            if (state[i] != merge_result::pending) continue;
            prefetch_ahead([&](size_t d) { return k + d < slice.size() ? regions[at(slice[k + d])].get() : nullptr; });
            sequence.merge(*regions[i], i);
        }
        sequence.flush();
    };
    run_region_merge(ops, start_pool);

    if (std::none_of(state.begin(), state.end(), [](merge_result s) { return s == merge_result::failed; }))
        return true;
    for (const std::unique_ptr<outline_region>& r : regions) r->union_outline.clear();
    return false;
}

}  // namespace dova::boardcore
