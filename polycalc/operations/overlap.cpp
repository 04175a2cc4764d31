/*
 * Intersects two layered shape lists and collects the common pieces as new shapes. Both lists are
 * first resolved to dark shapes; their pairs then come from a double loop or, through a callback,
 * from the raster search, and both roads end in the same pair test. A shared context carries the
 * output, the pairs already handled and a failure flag, and the caller's list is filled only once
 * that flag is found clear.
 */
#include "operations/overlap.h"

#include <set>

#include "operations/polarity.h"
#include "list/primitives.h"
#include "frame/raster_search.h"
#include "operations/subtract.h"

namespace polycalc {
namespace {

struct pair_context {
    std::vector<shape_ptr>* out = nullptr;
    std::set<std::pair<const calc_shape*, const calc_shape*>> seen;  // a pair may be offered twice
    // Once set, later pairs are skipped without calling the clipper again.
    bool failed = false;
};

bool boxes_apart(const calc_shape& a, const calc_shape& b) { return !calc_boxes_overlap(a, b); }

void overlap_pair(pair_context& ctx, const calc_shape& a, const calc_shape& b) {
    if (ctx.failed || boxes_apart(a, b) || !ctx.seen.emplace(&a, &b).second) return;
    if (shape_common_part(a, b, *ctx.out) < 0) ctx.failed = true;
}

int32_t relay(void* context, calc_shape* stored, calc_shape* drawn) {
    overlap_pair(*static_cast<pair_context*>(context), *stored, *drawn);
    return 1;
}


}  // namespace

// The relation's codes are not the returned ones: relation 2 gives 1, relation 3 gives 2, and
// relation 1 gives 3 or -1.
int shape_common_part(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out) {
    switch (calc_shapes_relation(a, b)) {
    case 2:
        if (auto c = calc_shape_copy(a)) out.push_back(std::move(c));
        return 1;
    case 3:
        if (auto c = calc_shape_copy(b)) out.push_back(std::move(c));
        return 2;
    case 1:
        return common_part_shape(a, b, out) ? 3 : -1;
    default:
        return 0;
    }
}

bool overlap_lists(shape_set first, shape_set second, std::vector<shape_ptr>& result, calc_progress_callback progress,
                   overlap_road road) {
    if (first.empty() || second.empty()) return true;
    std::vector<shape_ptr> a, b;
    // Tolerance 0.0 makes a split around an enclosed clear shape use a plain line instead of a
    // strip, so the cut takes no area away.
    if (!resolve_list_polarity(first, a, progress, 0.0) || !resolve_list_polarity(second, b, progress, 0.0))
        return false;
    if (a.empty() || b.empty()) return true;
    std::vector<shape_ptr> found;
    pair_context ctx;
    ctx.out = &found;
    // For example, 150 shapes against 5000 go pairwise because 150 < 200, while 200 against 200 go
    // to the raster search.
    const bool pairwise = road == overlap_road::pairwise ||
                          (road == overlap_road::automatic &&
                           (a.size() < overlap_pairwise_below || b.size() < overlap_pairwise_below));
    if (pairwise) {
        for (const auto& x : a)
            for (const auto& y : b) overlap_pair(ctx, *x, *y);
    } else {
        const auto pa = pointers_of(a), pb = pointers_of(b);
        raster_search_job job;
        job.first_set = pa;
        job.second_set = pb;
        job.callback_context = &ctx;
        job.pair_callback = relay;
        job.compare_distance = -1.0;
        job.progress_callback = progress;
        raster_pair_search(job);
    }
    if (ctx.failed) return false;
    for (auto& s : found) result.push_back(std::move(s));
    return true;
}

}  // namespace polycalc
