// The unions of a layer's outline regions, on the calling thread or in
// slices on the worker pool.
#include <algorithm>
#include <cstdint>

#include "document/host_progress.h"
#include "document/polycalc_binding.h"
#include "model/layer_regions.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/region_merge.h"

namespace dova::boardcore {

namespace {

enum class merge_result : uint8_t { pending, merged, failed };

// Unions one region; with a limit, a region whose list holds that many
// objects or more is left pending. Runs on worker threads: it touches only
// its own region and lists of its own.
merge_result merge_region(outline_region& region, int64_t object_limit) {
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
    if (unite(source.get(), result.get(), 0) != 1) return merge_result::failed;
    calc_list_read_outline(result.get(), region.union_outline);
    return merge_result::merged;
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
    const size_t n = regions.size();
    for (size_t i = 0; i < n; ++i) {
        outline_region& r = *regions[i];
        if (r.contours.size() == 0) continue;
        report_progress(i, n);
        if (r.union_outline.size() == 0 && merge_region(r, 0) != merge_result::merged) all = false;
    }
    return all;
}

bool regions_merge_outlines(region_list& regions, const std::function<worker_pool&()>& start_pool) {
    bind_polycalc();
    // One merge's view of the list (W in the slicing rule): a region is done
    // once merged or failed, so a failure is not retried on another path.
    // Workers write only the entries of their own slice.
    std::vector<merge_result> state(regions.size(), merge_result::pending);
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i]->union_outline.size() > 0 || regions[i]->contours.size() == 0) state[i] = merge_result::merged;
    const auto at = [](int32_t i) { return static_cast<size_t>(i); };

    region_merge_ops ops;
    ops.region_count = static_cast<int32_t>(regions.size());
    ops.contour_shapes = [&](int32_t i) { return regions[at(i)]->contours.size(); };
    ops.merged = [&](int32_t i) { return state[at(i)] != merge_result::pending; };
    ops.merge_one = [&](int32_t i) { state[at(i)] = merge_region(*regions[at(i)], 0); };
    ops.merge_serial = [&] {
        const size_t n = regions.size();
        for (size_t i = 0; i < n; ++i) {
            if (regions[i]->contours.size() == 0) continue;
            report_progress(i, n);
            if (state[i] == merge_result::pending) state[i] = merge_region(*regions[i], 0);
        }
    };
    ops.merge_job = [&](std::span<const int32_t> slice) {
        for (int32_t i : slice)
            if (state[at(i)] == merge_result::pending)
                state[at(i)] = merge_region(*regions[at(i)], merge_job_max_objects);
    };
    run_region_merge(ops, start_pool);

    if (std::none_of(state.begin(), state.end(), [](merge_result s) { return s == merge_result::failed; }))
        return true;
    for (const std::unique_ptr<outline_region>& r : regions) r->union_outline.clear();
    return false;
}

}  // namespace dova::boardcore
