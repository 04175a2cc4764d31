// The flat entries of cadimport.so. Shells only: check, convert, call the core.

#include <new>

#include "cad_import.h"
#include "common/dova_export.h"
#include "common/plugin_contract.h"

namespace {

// The plug-in stays loaded between its read and the end of the import and
// keeps the drawing here; one import at a time, on the host's thread.
dova::cad::cad_import importer;

}  // namespace

// cadimport writes no identification text.
DOVA_EXPORT void _AA(char* buffer) noexcept { (void)buffer; }

DOVA_EXPORT void _AC(host_open_layer_fn open_layer, host_begin_aperture_fn begin_aperture,
                     host_aperture_circle_fn aperture_circle, host_aperture_rect_fn aperture_rect,
                     host_aperture_polygon_fn aperture_polygon, host_aperture_track_fn aperture_track,
                     host_end_aperture_fn end_aperture, host_add_flash_fn add_flash, host_add_trace_fn add_trace,
                     host_add_region_fn add_region, host_add_arc_fn add_arc, host_add_text_fn add_text,
                     host_add_polyline_fn add_polyline, host_add_arc_region_fn add_arc_region,
                     host_add_arc_trace_fn add_arc_trace) noexcept {
    importer.set_callbacks(reader_callbacks_from_cad_register(
        open_layer, begin_aperture, aperture_circle, aperture_rect, aperture_polygon, aperture_track, end_aperture,
        add_flash, add_trace, add_region, add_arc, add_text, add_polyline, add_arc_region, add_arc_trace));
}

// The path is code page 936; the option pointer and the host folder are not used.
DOVA_EXPORT int32_t _AB(const char* path, void* work, void* options, const char* host_folder) noexcept {
    (void)options;
    (void)host_folder;
    try {
        return importer.read(path, work);
    } catch (...) {
        return 0;
    }
}

DOVA_EXPORT int32_t _AB_add(void* work, double scale) noexcept {
    try {
        return importer.read_again(work, scale);
    } catch (...) {
        return 1;
    }
}

DOVA_EXPORT int32_t _AB_end() noexcept { return importer.end(); }
