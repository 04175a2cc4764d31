// The flat entries of ipcimport.so. Shells only: check, convert, call the core.

#include <cstring>
#include <string_view>

#include "common/dova_export.h"
#include "common/plugin_contract.h"
#include "ipc_document.h"

namespace {

// The host registers its callbacks before each read; one read at a time.
reader_callbacks registered;

// The path up to its zero; empty when there is none in reach.
std::string_view narrow_path(const char* path) {
    if (!path) return {};
    // The search stops after reader_path_max_units bytes. A path with no zero among them comes
    // back empty, so _AB answers 0 for it, as it does for a null or an empty path.
    const void* zero = std::memchr(path, '\0', reader_path_max_units);
    return zero ? std::string_view(path, static_cast<const char*>(zero) - path) : std::string_view();
}

}  // namespace

DOVA_EXPORT void _AA(char* buffer) noexcept {
    // sizeof counts the closing zero, 22 bytes here, so the host's buffer receives a terminated
    // string. The assertion breaks the build if the text outgrows reader_id_text_max.
    static constexpr char id[] = "H_READ_IPC_2581(V1.0)";
    static_assert(sizeof id <= reader_id_text_max);
    if (buffer) std::memcpy(buffer, id, sizeof id);
}

// Replaces the whole set of callbacks, as _AC does: whichever of the two ran last decides what the
// next _AB calls.
DOVA_EXPORT void _RBK_NW1(void** table) noexcept { registered = reader_callbacks_from_table(table); }

// The parameter unused keeps the arguments after it in their positions; its value is dropped.
DOVA_EXPORT void _AC(host_open_layer_fn open_layer, host_begin_aperture_fn begin_aperture,
                     host_aperture_circle_fn aperture_circle, host_aperture_rect_fn aperture_rect,
                     host_aperture_polygon_fn aperture_polygon, host_aperture_track_fn aperture_track,
                     host_end_aperture_fn end_aperture, host_add_flash_fn add_flash, host_add_trace_fn add_trace,
                     host_add_region_fn add_region, host_add_arc_fn add_arc, host_add_text_fn add_text, void* unused,
                     host_progress_fn progress, host_add_package_fn add_package,
                     host_package_element_fn package_element, host_add_part_fn add_part,
                     host_add_part_texts_fn add_part_texts) noexcept {
    (void)unused;
    registered = reader_callbacks_from_register(open_layer, begin_aperture, aperture_circle, aperture_rect,
                                                aperture_polygon, aperture_track, end_aperture, add_flash, add_trace,
                                                add_region, add_arc, add_text, progress, add_package, package_element,
                                                add_part, add_part_texts);
}

DOVA_EXPORT int32_t _AB(const char* path, void* work, void* options, const char* host_folder) noexcept {
    (void)options;
    (void)host_folder;
    const std::string_view p = narrow_path(path);
    if (p.empty()) return 0;
    try {
        return dova::ipc::ipc_read_file(p, registered, work);
    } catch (...) {
        // An exception leaving this noexcept function would end the process through
        // std::terminate, so a failed read becomes 0, the same answer as for an unusable path.
        return 0;
    }
}
