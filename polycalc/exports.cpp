// Flat entries of polycalc: argument checks, then the core.
#include <new>
#include <span>

#include "list/calc_list.h"
#include "common/dova_export.h"
#include "common/polycalc_api.h"
#include "common/geo_types.h"
#include "frame/library_state.h"

using polycalc::calc_list;

namespace {

// The cast is unchecked: a handle must be one that _ac_code_Nw returned and _ac_code_Dl has not
// yet freed.
calc_list* as_list(void* handle) { return static_cast<calc_list*>(handle); }

// Runs an insert; an allocation failure leaves the list as it was.
template <class F>
void guarded(F&& f) noexcept {
    // The entries that use this are noexcept, so an exception that got past here would end the
    // process. They return void, so the call itself gives the caller no sign of a failure.
    try {
        f();
    } catch (...) {
    }
}

// The braces fill primitive_out by position: a and b share a type, as do va and vb, so swapping
// two of them would still compile and send results to the wrong place. The pointers go on
// unchecked, and the tag pointer travels apart from them.
polycalc::primitive_out out_of(geo_point* a, geo_point* b, double* va, double* vb, void** data, int32_t* count) {
    return {a, b, va, vb, data, count};
}

}  // namespace

DOVA_EXPORT void* _ac_code_Nw(int64_t /*unused*/, int32_t worker_threads) noexcept {
    // The count is process-wide, not kept per list: the last create wins, and it is stored even
    // when the allocation below fails. A worker pool that has already started keeps the count it
    // read.
    polycalc::settings().worker_thread_count.store(worker_threads);
    try {
        return new calc_list;
    } catch (...) {
        return nullptr;
    }
}

// Deleting null does nothing, so a null list needs no check here.
DOVA_EXPORT void _ac_code_Dl(void* list) noexcept { delete as_list(list); }

DOVA_EXPORT void _ac_code_StDta(void* list, int32_t tag) noexcept {
    if (list) as_list(list)->tag = tag;
}

DOVA_EXPORT void _ac_code_St123(void* list, uint32_t attr1, uint32_t attr2) noexcept {
    if (!list) return;
    as_list(list)->attr1 = attr1;
    as_list(list)->attr2 = attr2;
}

DOVA_EXPORT int32_t _ac_code_GtDta(void* list) noexcept { return list ? as_list(list)->tag : 0; }

DOVA_EXPORT int64_t _ac_code_GtSiz(void* list) noexcept {
    return list ? static_cast<int64_t>(as_list(list)->shapes.size()) : 0;
}

DOVA_EXPORT void _ac_give_sp_lname(void* list, const char* name) noexcept {
    if (!list) return;
    guarded([&] { polycalc::calc_list_give_name(*as_list(list), name ? name : ""); });
}

DOVA_EXPORT void _ac_code_mru(void* list, const geo_point* centre, double diameter) noexcept {
    if (!list || !centre) return;
    guarded([&] { polycalc::calc_list_insert_round(*as_list(list), *centre, diameter); });
}

DOVA_EXPORT void _ac_code_iRc(void* list, double x1, double y1, double x2, double y2) noexcept {
    if (!list) return;
    guarded([&] { polycalc::calc_list_insert_rect(*as_list(list), x1, y1, x2, y2); });
}

DOVA_EXPORT void _ac_code_iLn(void* list, const geo_point* p1, const geo_point* p2, double width) noexcept {
    if (!list || !p1 || !p2) return;
    guarded([&] { polycalc::calc_list_insert_line(*as_list(list), *p1, *p2, width); });
}

DOVA_EXPORT void _ac_code_mpl(void* list, const geo_point* points, int32_t count) noexcept {
    // The sign matters because the cast to size_t would turn -1 into a huge span length. A count
    // of 0 with null points is let through as an empty span; null with a positive count is
    // refused.
    if (!list || count < 0 || (count > 0 && !points)) return;
    guarded([&] {
        polycalc::calc_list_insert_polygon(*as_list(list), std::span(points, static_cast<size_t>(count)));
    });
}

DOVA_EXPORT void _ac_code_iPlA(void* list, const arc_vertex* vertices, int32_t count) noexcept {
    if (!list || count < 0 || (count > 0 && !vertices)) return;
    guarded([&] {
        polycalc::calc_list_insert_arc_polygon(*as_list(list), std::span(vertices, static_cast<size_t>(count)));
    });
}

DOVA_EXPORT void _ac_code_iLiA(void* list, const arc_vertex* vertices, int32_t count) noexcept {
    if (!list || count < 0 || (count > 0 && !vertices)) return;
    guarded([&] {
        polycalc::calc_list_insert_arc_polyline(*as_list(list), std::span(vertices, static_cast<size_t>(count)));
    });
}

DOVA_EXPORT void _ac_code_iarc(void* list, const arc_vertex* arc) noexcept {
    if (!list || !arc) return;
    guarded([&] { polycalc::calc_list_insert_arc(*as_list(list), *arc); });
}

DOVA_EXPORT void _ac_code_GSt(void* list) noexcept {
    if (list) as_list(list)->cursor = 0;
}

DOVA_EXPORT int32_t _ac_code_GSp(void* list, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag,
                                 void** data, int32_t* count) noexcept {
    // With a null list the out parameters are left untouched, so the caller must test for 0 before
    // using them. _ac_code_GPl differs: it clears its own.
    if (!list) return 0;
    return polycalc::calc_list_read_next(*as_list(list), out_of(a, b, va, vb, data, count), tag);
}

DOVA_EXPORT int32_t _ac_code_GSp3(void* list, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag,
                                  void** data, int32_t* count) noexcept {
    if (!list) return 0;
    return polycalc::calc_list_read_next_reduced(*as_list(list), out_of(a, b, va, vb, data, count), tag);
}

DOVA_EXPORT int32_t _ac_code_id_GSp(int32_t index, void* list, geo_point* a, geo_point* b, double* va, double* vb,
                                    int32_t* tag, void** data, int32_t* count) noexcept {
    if (!list) return 0;
    return polycalc::calc_list_read_at(*as_list(list), index, out_of(a, b, va, vb, data, count), tag);
}

DOVA_EXPORT int32_t _ac_code_GPl(void* list, geo_point** points, int32_t* tag) noexcept {
    if (!list) {
        if (points) *points = nullptr;
        if (tag) *tag = 0;
        return 0;
    }
    try {
        return polycalc::calc_list_read_next_outline(*as_list(list), points, tag);
    } catch (...) {
        // When the read throws, points is nulled so that the caller cannot follow a stale pointer.
        // The tag is not reset on this path, unlike with a null list.
        if (points) *points = nullptr;
        return 0;
    }
}

DOVA_EXPORT int64_t _ac_code_Gf3(void* list, int32_t* part_ref) noexcept {
    // -1 keeps a null list apart from a result of 0.
    if (!list) return -1;
    return polycalc::calc_list_read_next_mark(*as_list(list), part_ref);
}

DOVA_EXPORT int32_t _ac_code_ResetIDsort(void* list) noexcept {
    if (!list) return 0;
    polycalc::calc_list_reset_id_sort(*as_list(list));
    // 1 says just that there was a list to reset.
    return 1;
}
