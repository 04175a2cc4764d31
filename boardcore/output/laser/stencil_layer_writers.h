#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// The contours of one stencil layer: built (cut paths), put in travelling
// order and written in the job's format. Pads are cut through a kerf inset
// and a lead-in; outlines and texts as drawn; marks filled with lines.

// One distinct pad geometry of a layer: its shape (borrowed from the pad
// list), where it sits in that list, and its cut paths at its own place.
struct unique_pad_shape {
    const shape_value* shape = nullptr;
    double lead_in = 0.0;     // [in]
    int32_t shape_index = 0;  // in the pad list
    int32_t index = 0;        // among the unique pads
    std::vector<cut_path> paths;
};

// One pad of the layer as a moved copy of a unique pad.
struct pad_placement {
    int32_t unique = 0;
    geo_point offset{};  // [in], added to the unique pad's paths
};

// Worker job 5: the cut paths of a slice of unique pads. Reads the pads'
// shapes, writes only their path vectors and its own failures: contours
// without a lead-in point, and the outline of a pad that leaves nothing to
// cut (smaller than the kerf).
struct pad_path_batch {
    unique_pad_shape* first = nullptr;
    int32_t count = 0;
    double laser_dia = 0.0;          // [in]
    std::vector<cut_path> failures;  // closed contours without a lead-in point
    std::thread::id ran_on{};        // the thread that ran it, for the caller's checks

    void run();
};

// The unique pads of a pad list and where each pad goes. A pad finds the
// first unique pad, in order of creation, of which it is a moved copy;
// the candidates are bucketed by shape type and size, so the search stays
// near-linear in the number of pads while giving the same first match a
// scan over every unique pad gives.
class unique_pad_index {
public:
    // Places the shape at index of pads: a placement on an equal unique
    // pad (0), or a new unique pad with a placement at offset 0 (-1).
    int32_t find_equal_unique_shape(const Tbase_shapeEx& pads, int32_t index, double lead_in,
                                    std::vector<unique_pad_shape>& uniques, std::vector<pad_placement>& placements);

private:
    struct bucket_key {
        int32_t type;
        int64_t w;  // the shape's box in size cells
        int64_t h;
        bool operator==(const bucket_key&) const = default;
    };
    struct key_hash {
        size_t operator()(const bucket_key& k) const noexcept;
    };
    static bucket_key key_of(const shape_value& s);

    std::unordered_map<bucket_key, std::vector<int32_t>, key_hash> buckets_;  // unique pads in creation order
};

// The slices of u unique pads over t workers: share s = (u + 2t) / t,
// slice i from i s up to min((i + 1) s, u), for every i with i s < u.
struct pad_batch_range {
    int32_t first = 0;
    int32_t count = 0;
    bool operator==(const pad_batch_range&) const = default;
};
std::vector<pad_batch_range> plan_pad_batches(int32_t unique_count, int32_t workers);

// Above this many unique pads the cut paths are computed on the worker pool.
inline constexpr int32_t pads_on_calling_thread_max = 9;

// What building a pad layer's contours made: the contours in list order,
// the unique pads and the batches that computed them (batch i ran on slot
// i of the pool, or on the calling thread when there is one batch of at
// most pads_on_calling_thread_max pads).
struct pad_contour_build {
    std::vector<cut_path> contours;
    std::vector<unique_pad_shape> uniques;
    std::vector<pad_placement> placements;
    std::vector<pad_path_batch> batches;
    bool on_pool = false;
};

// The cut paths of every solid pad of the list (tag >= 0): unique pads
// computed once, in batches on the worker pool when there are more than
// pads_on_calling_thread_max, and copied to every placement. Failures go to
// the job's error contours once per unique pad, at the place of the pad
// that made it. The polygon offset join is 1 while the paths are computed
// and as before afterwards, whatever happens.
pad_contour_build build_pad_contours(const Tbase_shapeEx& pads, double stick_len, double laser_dia,
                                     stencil_job& job);

// The three writers. Each builds its contours, orders them (tour order
// when calc_path is set and there are more than three) and writes them in
// the job's format. False when the stream refused a write.
bool write_pad_contours(const Tbase_shapeEx& pads, std::FILE* stream, double stick_len, double laser_dia,
                        stencil_job& job);
// One outline contour per solid shape, or per shape of any polarity for a
// text layer, whose contours are then also put in tour order.
bool write_shape_contours(const Tbase_shapeEx& shapes, std::FILE* stream, bool text, stencil_job& job);
// One fill contour per mark region, given the regions' merged outlines.
bool write_mark_contours(std::span<const Tbase_shapeEx* const> regions, std::FILE* stream, stencil_job& job);

// The contours of the writers above, before ordering (for their tests).
std::vector<cut_path> shape_contours(const Tbase_shapeEx& shapes, bool text);
std::vector<cut_path> mark_contours(std::span<const Tbase_shapeEx* const> regions, const stencil_job& job);

}  // namespace dova::boardcore
