// Flat exports: the questions the program asks about the selection. Each
// list it hands out lives in a buffer of this library, one per export,
// shared by every document and valid until the next call of that export.
#include <vector>

#include "common/dova_export.h"
#include "common/selection_records.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/selection_query_exports.h"

using namespace dova::boardcore;

namespace {

std::vector<geo_point>& measure_buffer() {
    static std::vector<geo_point> points;
    return points;
}

std::vector<pad_info_record>& pad_buffer() {
    static std::vector<pad_info_record> rows;
    return rows;
}

std::vector<geo_point>& distance_buffer() {
    static std::vector<geo_point> points;
    return points;
}

}  // namespace

DOVA_EXPORT double _getObjsArea(void* work, double* per_layer) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0.0;
    return guarded(0.0, [&] { return w->selected_area(per_layer); });
}
BOARDCORE_CHECK_ROW(_getObjsArea);

DOVA_EXPORT double _lay_objects_Area(void* work, int32_t index) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0.0;
    return guarded(0.0, [&] { return w->layer_area(index); });
}
BOARDCORE_CHECK_ROW(_lay_objects_Area);

DOVA_EXPORT double _getObjsLength(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0.0;
    return guarded(0.0, [&] { return w->selected_length(); });
}
BOARDCORE_CHECK_ROW(_getObjsLength);

DOVA_EXPORT int32_t _getObjsInfo(void* work, geo_point** first) noexcept {
    pcb_work* w = work_of(work);
    if (first) *first = nullptr;
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        std::vector<geo_point>& points = measure_buffer();
        w->selected_measures(points);
        if (points.empty()) return 0;
        if (first) *first = points.data();
        return static_cast<int32_t>(points.size() / measure_points);
    });
}
BOARDCORE_CHECK_ROW(_getObjsInfo);

// With first: the layer's pad list. Without: the rows the program flagged
// in the last list become the layer's selection.
DOVA_EXPORT int32_t _getPadsInfo(void* work, pad_info_record** first, int32_t index) noexcept {
    pcb_work* w = work_of(work);
    if (first) *first = nullptr;
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        std::vector<pad_info_record>& rows = pad_buffer();
        if (!first) {
            w->select_flagged_pads(index, rows);
            return 0;
        }
        w->list_pads(index, rows);
        if (rows.empty()) return 0;
        *first = rows.data();
        return static_cast<int32_t>(rows.size());
    });
}
BOARDCORE_CHECK_ROW(_getPadsInfo);

DOVA_EXPORT bool _getObjObjDistance(void* work, geo_point** first, const geo_point* point, int32_t mode) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return false;
    return guarded(false, [&] {
        std::vector<geo_point>& points = distance_buffer();
        if (!w->object_distance(points, point, mode)) return false;
        if (first) *first = points.data();
        return true;
    });
}
BOARDCORE_CHECK_ROW(_getObjObjDistance);
