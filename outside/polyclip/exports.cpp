// Flat entries of polyclip: argument checks, then the engine. Nothing
// throws out of here; a failed operation gives a null result.
#include <memory>
#include <span>

#include "clip_engine.h"
#include "common/dova_export.h"
#include "common/polyclip_api.h"

using polyclip::path_set;
using polyclip::polygon_set;

namespace {

// The handles carry no type, so the caller must keep the two kinds apart: _cclp_create makes sets,
// while _cclp_outpol, _cclp_sub, _cclp_xor and _cclp_ofset make results.
path_set* as_set(void* h) { return static_cast<path_set*>(h); }
polygon_set* as_result(void* h) { return static_cast<polygon_set*>(h); }

// Runs the operation and moves its answer to the heap, where it belongs to the caller until
// _cclp_destroy_ex. An empty answer is still a non-null result.
template <class F>
void* make_result(F&& f) noexcept {
    try {
        return new polygon_set(f());
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

// The count only limits the indices that _cclp_add accepts; with 0 every path is refused.
DOVA_EXPORT void* _cclp_create(int32_t path_count) noexcept {
    if (path_count < 0) return nullptr;
    try {
        auto set = std::make_unique<path_set>();
        set->capacity = path_count;
        return set.release();
    } catch (...) {
        return nullptr;
    }
}

DOVA_EXPORT void _cclp_destroy(void* clipper) noexcept { delete as_set(clipper); }

// This also ends the life of the pointers _cclp_get gave out for the result.
DOVA_EXPORT void _cclp_destroy_ex(void* result) noexcept { delete as_result(result); }

// hole: 0 a solid path, 1 a path taken out of the union, 2 a ring of an
// earlier result whose orientation says whether it adds or takes away.
DOVA_EXPORT int32_t _cclp_add(void* clipper, int32_t index, const double* points, int32_t count,
                              uint8_t hole) noexcept {
    // The test of hole must come before the cast to path_kind. A count of 0 is accepted, even with
    // null points, and stores an empty path.
    if (!clipper || count < 0 || (count > 0 && !points) || hole > 2) return 0;
    try {
        // count is in points, two doubles each, and is widened before doubling so that it cannot
        // overflow int32_t. Adding to a used index replaces its path; a refused coordinate clears
        // it.
        return polyclip::add_path(*as_set(clipper), index, std::span(points, static_cast<size_t>(count) * 2),
                                  static_cast<polyclip::path_kind>(hole))
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

// The set is only read, so it can take more paths and be used again.
DOVA_EXPORT void* _cclp_outpol(void* clipper) noexcept {
    if (!clipper) return nullptr;
    return make_result([&] { return polyclip::union_of(*as_set(clipper)); });
}

DOVA_EXPORT void* _cclp_sub(void* a, void* b) noexcept {
    if (!a || !b) return nullptr;
    return make_result([&] { return polyclip::subtract(*as_set(a), *as_set(b)); });
}

// Gives the area common to both sets: squares spanning 0..10 and 5..15 on both axes give the
// square 5..10.
DOVA_EXPORT void* _cclp_xor(void* a, void* b) noexcept {
    if (!a || !b) return nullptr;
    return make_result([&] { return polyclip::common_area(*as_set(a), *as_set(b)); });
}

// Works on bare points without a set. A refused coordinate or delta gives an empty result, not
// null.
DOVA_EXPORT void* _cclp_ofset(const double* points, int32_t count, double delta, int32_t join_type) noexcept {
    if (count < 0 || (count > 0 && !points)) return nullptr;
    return make_result(
        [&] { return polyclip::offset(std::span(points, static_cast<size_t>(count) * 2), delta, join_type); });
}

// The points stay owned by the result. An index past the last polygon gives null, so a caller can
// count up from 0 until then.
DOVA_EXPORT const double* _cclp_get(void* result, int32_t index, int32_t* count, int32_t* hole) noexcept {
    // Cleared first, so that every failing return leaves zeros behind.
    if (count) *count = 0;
    if (hole) *hole = 0;
    if (!result || index < 0) return nullptr;
    const polygon_set& r = *as_result(result);
    if (static_cast<size_t>(index) >= r.polygons.size()) return nullptr;
    const auto& poly = r.polygons[static_cast<size_t>(index)];
    if (count) *count = static_cast<int32_t>(poly.size() / 2);
    if (hole) *hole = r.holes[static_cast<size_t>(index)];
    return poly.data();
}
