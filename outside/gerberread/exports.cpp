// The flat entries of gerberread.so. Shells only: check, convert, call the core.

#include <cstring>

#include "common/dova_export.h"
#include "common/plugin_contract.h"
#include "gerber_file.h"

namespace {

// The host registers its callbacks before each read; one read at a time.
reader_callbacks registered;

}  // namespace

// The copy includes the terminating zero; the assertion keeps text and zero within
// reader_id_text_max, the room a caller has to provide.
DOVA_EXPORT void _AA(char* buffer) noexcept {
    static constexpr char id[] = "gerberread RS-274X/RS-274D reader 1.0";
    static_assert(sizeof id <= reader_id_text_max);
    if (buffer) std::memcpy(buffer, id, sizeof id);
}

DOVA_EXPORT void _AC_ex2(host_open_layer_fn open_layer, host_begin_aperture_fn begin_aperture,
                         host_aperture_circle_fn aperture_circle, host_aperture_rect_fn aperture_rect,
                         host_aperture_polygon_fn aperture_polygon, host_aperture_track_fn aperture_track,
                         host_end_aperture_fn end_aperture, host_add_flash_fn add_flash,
                         host_add_trace_fn add_trace, host_add_region_fn add_region, host_add_arc_fn add_arc,
                         host_add_text_fn add_text, host_progress_fn progress,
                         host_add_arc_region_fn add_arc_region, host_add_arc_trace_fn add_arc_trace,
                         host_next_layer_fn next_layer) noexcept {
    // Starting from a fresh value keeps a callback of an earlier registration from surviving in a
    // field not set below.
    registered = reader_callbacks{};
    registered.open_layer = open_layer;
    registered.begin_aperture = begin_aperture;
    registered.aperture_circle = aperture_circle;
    registered.aperture_rect = aperture_rect;
    registered.aperture_polygon = aperture_polygon;
    registered.aperture_track = aperture_track;
    registered.end_aperture = end_aperture;
    registered.add_flash = add_flash;
    registered.add_trace = add_trace;
    registered.add_region = add_region;
    registered.add_arc = add_arc;
    registered.add_text = add_text;
    registered.progress = progress;
    registered.add_arc_region = add_arc_region;
    registered.add_arc_trace = add_arc_trace;
    registered.next_layer = next_layer;
}

// Returns 0 when the path is empty, no open_layer is registered or the core throws. The options
// pointer is cast unchecked, so it must point to a GerberReadOptions.
DOVA_EXPORT int32_t _AB(const char16_t* path, void* work, void* options, const char* host_folder) noexcept {
    (void)host_folder;
    const std::u16string_view p = reader_path_text(path);
    if (p.empty() || !registered.open_layer) return 0;
    // An exception leaving a noexcept function would end the whole host process, so it becomes a
    // return value here.
    try {
        return dova::gerber::read_gerber_file(p, registered, work, static_cast<const GerberReadOptions*>(options));
    } catch (...) {
        return 0;
    }
}

// Needs no registered callbacks, so it can be called before _AC_ex2.
DOVA_EXPORT int32_t _ZA(const char16_t* path, char* notation, char* units, char* zeros, int32_t* integer_digits,
                        int32_t* decimal_digits) noexcept {
    const std::u16string_view p = reader_path_text(path);
    // The five results are passed on as references, so each pointer has to be tested before it is
    // dereferenced.
    if (p.empty() || !notation || !units || !zeros || !integer_digits || !decimal_digits) return file_kind_unknown;
    try {
        return dova::gerber::detect_gerber_file(p, *notation, *units, *zeros, *integer_digits, *decimal_digits);
    } catch (...) {
        return file_kind_unknown;
    }
}
