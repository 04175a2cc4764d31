// The flat entries of odbimport.so. Shells only: check, convert, call the core.
//
// The host unloads the module after every read, so a read leaves nothing
// behind: its state lives on _AB's stack, 7z has ended and the private
// folder is gone when _AB returns.

#include <cstring>
#include <string_view>

#include "common/dova_export.h"
#include "common/plugin_contract.h"
#include "fs/fs.h"
#include "odb_job.h"
#include "odb_state.h"
#include "odb_unpack.h"

namespace {

// The most of the settings file looked at for the unpack budget [bytes].
constexpr std::size_t settings_file_bytes = std::size_t{1} << 20;

// The host registers its callbacks before each read; one read at a time.
reader_callbacks registered;

// The path up to its zero; empty when there is none in reach.
std::string_view narrow_path(const char* path) {
    if (!path) return {};
    const void* zero = std::memchr(path, '\0', reader_path_max_units);
    return zero ? std::string_view(path, static_cast<const char*>(zero) - path) : std::string_view();
}

}  // namespace

DOVA_EXPORT int32_t _AA(char* buffer) noexcept {
    static constexpr char id[] = "H_CAD_ODB_READ(V1.0)";
    static_assert(sizeof id <= reader_id_text_max);
    if (!buffer) return 0;
    std::memcpy(buffer, id, sizeof id);
    return static_cast<int32_t>(sizeof id - 1);
}

DOVA_EXPORT void _RBK_NW1(void** table) noexcept {
    if (table) registered = dova::odb::odb_callbacks_from_table(table);
}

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

// 1 when a step of the job was read, 0 when nothing could be (no archive,
// no 7z, no job, no step, or the user cancelled the choice).
DOVA_EXPORT int32_t _AB(const char* path, void* work, void* options, const char* host_folder) noexcept {
    (void)options;
    const std::string_view p = narrow_path(path);
    if (p.empty()) return 0;
    try {
        dova::odb::odb_module_state state;
        state.host = registered;
        state.host_context = work;
        if (host_folder) state.program_folder = std::string(narrow_path(host_folder));
        // The user's settings file may set the unpack's disk budget.
        dova::odb::odb_unpack_limits limits;
        const auto settings = dova::platform::read_file_start(
            dova::platform::user_files_folder() / "userfiles" / "env_dova.ini", settings_file_bytes);
        if (settings) limits.max_bytes = dova::odb::unpack_budget_from_settings(*settings);
        return dova::odb::read_odb_archive(state, dova::platform::path_from_gbk(p), limits) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
