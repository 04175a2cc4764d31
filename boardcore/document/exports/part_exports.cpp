// Flat exports: the part, pin and net lists, the body line of a part and
// the Gerber-to-CAD steps.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

namespace {

// A list export: the list and its count, or null and 0.
template <class R, class F>
R* listed(void* work, int32_t* count, F&& build) noexcept {
    // build reports its count into this local, so the host's count is written once, after the
    // outcome is known. A null handle, a null list and an exception all end as null and 0.
    int32_t n = 0;
    pcb_work* w = work_of(work);
    R* list = w ? guarded<R*>(nullptr, [&] { return build(*w, n); }) : nullptr;
    if (count) *count = list ? n : 0;
    return list;
}

}  // namespace

DOVA_EXPORT part_list_record* _getPtocs(void* work, int32_t* count) noexcept {
    pcb_work* w = work_of(work);
    if (!count) return nullptr;
    if (!w) {
        // A count of -1 from the host is a request value and is left standing, on this path and
        // after the list is built.
        if (*count != -1) *count = 0;
        return nullptr;
    }
    return guarded<part_list_record*>(nullptr, [&] {
        // The count goes in as well as out: get_part_list sees the host's value in n. Working on a
        // copy keeps a -1 in the host's variable whatever the method writes to n.
        int32_t n = *count;
        part_list_record* list = w->get_part_list(n);
        if (*count != -1) *count = list ? n : 0;
        return list;
    });
}
BOARDCORE_CHECK_ROW(_getPtocs);

DOVA_EXPORT const part_pin_record* _getPartPins(void* work, int32_t* count) noexcept {
    return listed<const part_pin_record>(work, count, [](pcb_work& w, int32_t& n) { return w.get_part_pins(n); });
}
BOARDCORE_CHECK_ROW(_getPartPins);

DOVA_EXPORT const part_pin_record* _getPartPinsEx(void* work, int32_t* count) noexcept {
    return listed<const part_pin_record>(work, count, [](pcb_work& w, int32_t& n) { return w.get_part_pins_ex(n); });
}
BOARDCORE_CHECK_ROW(_getPartPinsEx);

DOVA_EXPORT net_list_record* _giveNetList(void* work, int32_t* mode) noexcept {
    pcb_work* w = work_of(work);
    if (!mode) return nullptr;
    // mode is both read and written, so it is required; without a document it is set to 0.
    if (!w) {
        *mode = 0;
        return nullptr;
    }
    // The host's variable itself is passed, so what give_net_list writes to it reaches the host
    // directly.
    return guarded<net_list_record*>(nullptr, [&] { return w->give_net_list(*mode); });
}
BOARDCORE_CHECK_ROW(_giveNetList);

DOVA_EXPORT const geo_point* _getPartBodyLine(void* work, int32_t index, int32_t* count) noexcept {
    return listed<const geo_point>(work, count,
                                   [index](pcb_work& w, int32_t& n) { return w.part_body_line(index, n); });
}
BOARDCORE_CHECK_ROW(_getPartBodyLine);

DOVA_EXPORT int32_t _s_gbr_to_cad(void* work, int32_t op, void* argument) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return -1;
    // Failure is -1 here, for a null handle and for an exception alike; op and argument are passed
    // on unchecked.
    return guarded<int32_t>(-1, [&] { return w->gerber_to_cad_step(op, argument); });
}
BOARDCORE_CHECK_ROW(_s_gbr_to_cad);
