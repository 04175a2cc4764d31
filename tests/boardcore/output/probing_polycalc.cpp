// polycalc with probes: the module needs the built polycalc.so, so every
// entry it does not define itself is found there (a lookup through the
// module searches its dependencies). The entries defined here forward to
// the real ones unless a test made them fail (they then return 0 and leave
// their results alone, as polycalc's do), and the centre-line cutter keeps
// a copy of the canvas it was given.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/dova_export.h"
#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"
#include "probing_polycalc.h"

namespace {

bool failing_gaps = false;
bool failing_polarity = false;
bool failing_cuts = false;
probe_canvas_list canvases;

template <class F> F real(const char* name) {
    static dova::platform::dynamic_library lib;
    if (!lib.is_open()) lib.open_in_program_folder("polycalc.so");
    return reinterpret_cast<F>(lib.symbol(name));
}

}  // namespace

DOVA_EXPORT void probe_set_failing(bool gaps, bool polarity, bool cuts) noexcept {
    failing_gaps = gaps;
    failing_polarity = polarity;
    failing_cuts = cuts;
}
DOVA_EXPORT const probe_canvas_list* probe_canvases() noexcept { return &canvases; }
DOVA_EXPORT void probe_clear() noexcept { canvases.clear(); }

DOVA_EXPORT int32_t _ac_prc_objs_gap_max(void* first, void* second, void* third, double max_gap, int64_t context,
                                         polycalc_api::gap_report_fn report,
                                         polycalc_api::progress_fn progress) noexcept {
    if (failing_gaps) return 0;
    return real<polycalc_api::gap_max_fn>("_ac_prc_objs_gap_max")(first, second, third, max_gap, context, report,
                                                                 progress);
}
DOVA_EXPORT int32_t _ac_prc_objs_gap_maxretf2(void* first, void* second, void* third, double max_gap,
                                              int64_t context, polycalc_api::gap_report_fn report,
                                              polycalc_api::progress_fn progress) noexcept {
    if (failing_gaps) return 0;
    return real<polycalc_api::gap_max_fn>("_ac_prc_objs_gap_maxretf2")(first, second, third, max_gap, context,
                                                                      report, progress);
}

DOVA_EXPORT int32_t _ac_prc_objs_pos(void* list, void* result, polycalc_api::progress_fn progress,
                                     double tolerance) noexcept {
    if (failing_polarity) return 0;
    return real<polycalc_api::polarity_fn>("_ac_prc_objs_pos")(list, result, progress, tolerance);
}

DOVA_EXPORT int32_t _ac_prc_objs_centerline_dis_gap(const raster_canvas* canvas, void* source, void* result,
                                                    polycalc_api::progress_fn progress, double piece_length,
                                                    double cut_width) noexcept {
    if (canvas) {
        probe_canvas copy;
        copy.width = canvas->width;
        std::vector<uint8_t>& pixels = copy.pixels;
        for (int32_t r = 0; r < canvas->height; ++r) {
            const uint8_t* row = canvas->bits + static_cast<size_t>(r) * canvas->stride;
            pixels.insert(pixels.end(), row, row + canvas->width);
        }
        canvases.push_back(std::move(copy));
    }
    if (failing_cuts) return 0;
    return real<polycalc_api::centre_line_cuts_fn>("_ac_prc_objs_centerline_dis_gap")(canvas, source, result,
                                                                                     progress, piece_length,
                                                                                     cut_width);
}
