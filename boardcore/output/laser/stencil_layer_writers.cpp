/*
 * Builds the cut contours of one stencil layer and hands them, with a visiting order, to the
 * contour writer. Pads take the longest way: equal ones are merged, each distinct one has its
 * paths computed once, and the results are copied by offset to every placement. These steps can't
 * be swapped, since the batches point into the list of unique pads and the placements read the
 * finished paths. Batches share no output; their failures join the job's error contours on the
 * calling thread. Outlines, texts and marks become contours directly.
 */
#include "output/laser/stencil_layer_writers.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/shape_records.h"
#include "output/contour_offset.h"
#include "output/laser/contour_records.h"
#include "output/laser/cut_steps.h"
#include "output/laser/hatch_fill.h"
#include "output/laser/pad_cut_paths.h"
#include "output/laser/tour_partition.h"
#include "output/worker_pool.h"

namespace dova::boardcore {

namespace {

// The size cell of the unique-pad buckets [in]: far above the tolerance of
// a moved copy (shape_equal_tolerance on each size), so two equal pads lie
// in the same cell or in neighbouring ones.
constexpr double pad_size_cell_in = 1e-3;
// The corner join of the kerf offsets: round.
constexpr int32_t kerf_join_type = 1;

// The polygon offset join is the kerf's while the guard lives and the
// user's again after, on every way out.
class kerf_join_guard {
public:
    // The old value is read in the member initialiser, before the body sets the new one; read any
    // later, it would be the kerf's own join.
    kerf_join_guard() : saved_(polygon_offset_join_type.load()) { set_polygon_offset_join_type(kerf_join_type); }
    ~kerf_join_guard() { set_polygon_offset_join_type(saved_); }
    kerf_join_guard(const kerf_join_guard&) = delete;
    kerf_join_guard& operator=(const kerf_join_guard&) = delete;

private:
    int32_t saved_;
};

// Sizes past any board's (a damaged project's) share the outermost cells, so
// neither the cast nor the neighbouring-cell steps leave the integer's range.
int64_t size_cell(double v) {
    constexpr double outermost_cell = 0x1p62;
    // A NaN would pass through the clamp, and casting it to an integer is undefined; infinities go
    // to cell 0 with it. An ordinary size of 0.0254 gives floor(25.4), cell 25.
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(std::floor(v / pad_size_cell_in), -outermost_cell, outermost_cell));
}

// A shape past the end of the tag list counts as solid, so a list without tags is solid
// throughout.
bool solid(const Tbase_shapeEx& list, int32_t i) {
    const auto& tags = list.tags();
    return static_cast<size_t>(i) >= tags.size() || tags[static_cast<size_t>(i)] >= 0;
}

cut_path moved_path(const cut_path& path, geo_point offset) {
    cut_path out = path;
    for (cut_step& s : out) {
        // A radius is not a place: adding the offset to this step would change the arc's size
        // instead of moving it.
        if (s.code == CUT_ARC_RADIUS) continue;
        s.x += offset.x;
        s.y += offset.y;
    }
    return out;
}

bool write_in_tour_order(const std::vector<cut_path>& contours, std::FILE* stream, stencil_job& job) {
    const std::vector<int32_t> order = order_contours_by_tour(contours, job.params.calc_path != 0);
    return write_contours_in_order(stream, order, contours, job);
}

}  // namespace

void pad_path_batch::run() {
    ran_on = std::this_thread::get_id();
    for (int32_t i = 0; i < count; ++i) {
        unique_pad_shape& u = first[i];
        // The emptiness test below must see the paths of this run only.
        u.paths.clear();
        pad_cut_paths(*u.shape, u.lead_in, u.paths, failures, laser_dia);
        if (!u.paths.empty()) continue;
        // Nothing left to cut (a pad smaller than the kerf): the pad would
        // be missing from the stencil, so its outline is shown as a failure.
        cut_path outline;
        append_outline_steps(*u.shape, outline);
        if (!outline.empty()) failures.push_back(std::move(outline));
    }
}

// Multiplying after each xor makes the result depend on the field order, so boxes of 2 by 3 and 3
// by 2 cells normally part. A collision costs only time, as the map still compares whole keys.
size_t unique_pad_index::key_hash::operator()(const bucket_key& k) const noexcept {
    const auto mix = [](size_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; };
    size_t h = 0xcbf29ce484222325ull;
    h = mix(h, static_cast<uint32_t>(k.type));
    h = mix(h, static_cast<uint64_t>(k.w));
    return mix(h, static_cast<uint64_t>(k.h));
}

// The box's size enters and its position does not, so a moved copy gets the same cells up to
// rounding.
unique_pad_index::bucket_key unique_pad_index::key_of(const shape_value& s) {
    const geo_rect b = s.get_bounds();
    return {s.type(), size_cell(b.x2 - b.x1), size_cell(b.y2 - b.y1)};
}

// The buckets hold indices into uniques, so one index object must be used with the same vector
// throughout. The lead-in is not compared: a pad matched to an earlier one is cut with that one's
// lead-in.
int32_t unique_pad_index::find_equal_unique_shape(const Tbase_shapeEx& pads, int32_t index, double lead_in,
                                                  std::vector<unique_pad_shape>& uniques,
                                                  std::vector<pad_placement>& placements) {
    const shape_value& shape = pads.at(index);
    const bool comparable = shape.type() >= SHAPE_RECT && shape.type() <= SHAPE_ARC_POLYGON;
    const bucket_key key = key_of(shape);
    if (comparable) {
        // The first match in creation order among the neighbouring cells.
        int32_t best = -1;
        geo_point best_offset{};
        // Rounding can put equal sizes on either side of a cell border: widths 0.0199999 and
        // 0.0200001 fall in cells 19 and 20. Hence the search over nine cells.
        for (int64_t dw = -1; dw <= 1; ++dw)
            for (int64_t dh = -1; dh <= 1; ++dh) {
                const auto it = buckets_.find({key.type, key.w + dw, key.h + dh});
                if (it == buckets_.end()) continue;
                for (const int32_t u : it->second) {
                    // Indices ascend within a bucket, so nothing from here on can beat the match
                    // already held: with best 4 and a bucket of 2, 5, 9, only 2 is compared.
                    if (best >= 0 && u >= best) break;
                    geo_point offset{};
                    if (!shape.is_moved_copy_of(*uniques[static_cast<size_t>(u)].shape, offset)) continue;
                    best = u;
                    best_offset = offset;
                    break;
                }
            }
        if (best >= 0) {
            placements.push_back({best, best_offset});
            return 0;
        }
    }
    const auto u = static_cast<int32_t>(uniques.size());
    // Keeps the address of the list's own shape, so the pad list must outlive the unique pads and
    // stay unchanged meanwhile.
    uniques.push_back({&shape, lead_in, index, u, {}});
    if (comparable) buckets_[key].push_back(u);
    placements.push_back({u, {0.0, 0.0}});
    return -1;
}

// The share is u / t rounded down, plus 2, so t slices always suffice and the last workers may get
// none. For 10 pads and 4 workers s = 18 / 4 = 4, giving slices of 4, 4 and 2 pads.
std::vector<pad_batch_range> plan_pad_batches(int32_t unique_count, int32_t workers) {
    const int32_t t = std::max(workers, 1);
    const int32_t s = (unique_count + 2 * t) / t;
    std::vector<pad_batch_range> out;
    // The product is taken in 64 bits because i * s may pass the 32-bit range before the
    // comparison ends the loop.
    for (int32_t i = 0; i < t && static_cast<int64_t>(i) * s < unique_count; ++i) {
        const int32_t first = i * s;
        out.push_back({first, std::min(first + s, unique_count) - first});
    }
    return out;
}

pad_contour_build build_pad_contours(const Tbase_shapeEx& pads, double stick_len, double laser_dia,
                                     stencil_job& job) {
    pad_contour_build b;
    unique_pad_index index;
    for (int32_t i = 0; i < pads.size(); ++i)
        if (solid(pads, i)) index.find_equal_unique_shape(pads, i, stick_len, b.uniques, b.placements);
    const auto u = static_cast<int32_t>(b.uniques.size());
    // Leaves before the guard exists, so a layer without solid pads never touches the join
    // setting.
    if (u == 0) return b;

    const kerf_join_guard join;
    b.on_pool = u > pads_on_calling_thread_max;
    if (b.on_pool) {
        worker_pool& pool = start_worker_pool();
        for (const pad_batch_range& r : plan_pad_batches(u, usable_worker_slots(pool)))
            b.batches.push_back({b.uniques.data() + r.first, r.count, laser_dia, {}, {}});
        std::vector<std::function<void()>> jobs;
        // Each job refers to its batch in place, so the batch vector must be complete by now:
        // another push_back could move the batches.
        for (pad_path_batch& batch : b.batches) jobs.emplace_back([&batch] { batch.run(); });
        pool.run(jobs);
    } else {
        b.batches.push_back({b.uniques.data(), u, laser_dia, {}, {}});
        b.batches.front().run();
    }
    // Merging in batch order keeps the error contours in unique-pad order, whichever worker
    // finished first.
    for (pad_path_batch& batch : b.batches)
        for (cut_path& f : batch.failures) job.error_contours.push_back(std::move(f));

    // Placements follow the pad list, so the contours do too. For pads A, a copy of A, then B, the
    // unique indices read 0, 0, 1 and A's paths are emitted twice.
    for (const pad_placement& p : b.placements)
        for (const cut_path& path : b.uniques[static_cast<size_t>(p.unique)].paths)
            b.contours.push_back(moved_path(path, p.offset));
    return b;
}

bool write_pad_contours(const Tbase_shapeEx& pads, std::FILE* stream, double stick_len, double laser_dia,
                        stencil_job& job) {
    const pad_contour_build b = build_pad_contours(pads, stick_len, laser_dia, job);
    return write_in_tour_order(b.contours, stream, job);
}

std::vector<cut_path> shape_contours(const Tbase_shapeEx& shapes, bool text) {
    std::vector<cut_path> out;
    for (int32_t i = 0; i < shapes.size(); ++i) {
        if (!text && !solid(shapes, i)) continue;
        cut_path path;
        append_outline_steps(shapes.at(i), path);
        if (!path.empty()) out.push_back(std::move(path));
    }
    return out;
}

bool write_shape_contours(const Tbase_shapeEx& shapes, std::FILE* stream, bool text, stencil_job& job) {
    const std::vector<cut_path> contours = shape_contours(shapes, text);
    if (text) return write_in_tour_order(contours, stream, job);
    // Outlines keep their list order: the order is simply 0, 1, 2 and so on, counted over
    // contours, not over shapes, as some shapes may have given none.
    std::vector<int32_t> order(contours.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    return write_contours_in_order(stream, order, contours, job);
}

std::vector<cut_path> mark_contours(std::span<const Tbase_shapeEx* const> regions, const stencil_job& job) {
    std::vector<cut_path> out;
    for (const Tbase_shapeEx* region : regions) {
        if (!region) continue;
        cut_path path;
        mark_region_steps(*region, path, job.params.line_gap, job.params.mark_type);
        if (!path.empty()) out.push_back(std::move(path));
    }
    return out;
}

bool write_mark_contours(std::span<const Tbase_shapeEx* const> regions, std::FILE* stream, stencil_job& job) {
    return write_in_tour_order(mark_contours(regions, job), stream, job);
}

}  // namespace dova::boardcore
