// Flat exports: boardcore's settings and the life of the work object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/work_exports.h"
#include "document/work/polygon_offset_type.h"
#include "document/work/settings.h"
#include "dynlib/dynlib.h"

using namespace dova::boardcore;

namespace {

// _getVersio's types.
constexpr int32_t version_program_folder = 0;
constexpr int32_t version_text_outliner = 1;
constexpr int32_t version_pads_name = 21;
constexpr int32_t version_ready_pads_name = 22;
constexpr int32_t version_placement_export = 31;

// _ssgetWorkO's widths that ask for no document.
constexpr int32_t no_document_width_1 = -1;
constexpr int32_t no_document_width_2 = -2;

// _pcb_modify's types.
constexpr int32_t modify_mark_saved = 1;
constexpr int32_t modify_mark_changed = 2;

// Takes the name whole or not at all: a null text, or one longer than pad_layer_name_max, leaves
// the target as it was. A text of exactly that length is accepted.
void set_pad_layer_name(std::string& target, const char* text) {
    if (text && std::strlen(text) <= pad_layer_name_max) target = text;
}

// Ownership leaves the unique_ptr here and passes to the caller as an untyped handle, to be given
// back through _destroyObj. The result is null when guarded falls back.
void* new_work(int32_t width, int32_t height) {
    return guarded<void*>(nullptr, [&] {
        return static_cast<void*>(std::make_unique<pcb_work>(width, height).release());
    });
}

std::string& path_of(pcb_work& w, int32_t which) {
    // Only the low byte of which counts: 1 and -1 choose last_read_path, while 0 and also 256
    // choose second_path.
    return static_cast<uint8_t>(which) != 0 ? w.last_read_path : w.second_path;
}

}  // namespace

DOVA_EXPORT int32_t _getVersio(int32_t type, int32_t, double, const void* value) noexcept {
    guarded([&] {
        switch (type) {
        case version_program_folder:
            // A null value keeps the folder already set; constructing a string from null would be
            // undefined.
            if (value) program_dir = static_cast<const char*>(value);
            break;
        case version_text_outliner:
            // Unlike the text types, null is stored here too and so removes the callback. The
            // const_cast is needed because reinterpret_cast may not drop const.
            text_outline_callback = reinterpret_cast<text_outline_fn>(const_cast<void*>(value));
            break;
        case version_pads_name: set_pad_layer_name(pads_layer_name, static_cast<const char*>(value)); break;
        case version_ready_pads_name:
            set_pad_layer_name(ready_pads_layer_name, static_cast<const char*>(value));
            break;
        case version_placement_export: app_mode = app_mode_placement_export; break;
        default: break;
        }
    });
    return 0;
}
BOARDCORE_CHECK_ROW(_getVersio);

DOVA_EXPORT int32_t _getVersifuns(int32_t keep, int32_t, double, const char* folder) noexcept {
    guarded([&] {
        // A nonzero keep, or a null folder, leaves the folder alone, and the call then just prints
        // the one in force.
        if (keep == 0 && folder) program_dir = folder;
        std::printf("  path:  %s\r\n", program_dir.c_str());
        std::fflush(stdout);
    });
    return 0;
}
BOARDCORE_CHECK_ROW(_getVersifuns);

DOVA_EXPORT int32_t _give_pol_ofst_tp(int32_t join_type) noexcept {
    return guarded<int32_t>(dova::platform::bind_library_missing, [&] { return give_polygon_offset_type(join_type); });
}
BOARDCORE_CHECK_ROW(_give_pol_ofst_tp);

DOVA_EXPORT void* _ssgetWorkO2(int32_t width, int32_t height, int32_t* out, const void* settings,
                               int32_t workers) noexcept {
    if (out) *out = 0;
    worker_count = workers;
    app_mode = app_mode_main;
    void* work = new_work(width, height);
    // Assigned after the constructor has run, so the constructor still meets the earlier value,
    // whereas worker_count and app_mode are already the new ones. It is set even when no document
    // could be made.
    host_settings = static_cast<const dova::env_color_table*>(settings);
    return work;
}
BOARDCORE_CHECK_ROW(_ssgetWorkO2);

DOVA_EXPORT void* _ssgetWorkO(int32_t width, int32_t height, const void*, const void*, const void*) noexcept {
    // These widths leave before anything is touched: the callbacks stay as they are and the
    // placement export mode does not end the program.
    if (width == no_document_width_1 || width == no_document_width_2) return nullptr;
    progress_callback = no_host_progress;
    host_status_callback = no_host_status;
    // The order of earlier calls decides this branch: _getVersio with type 31 sets the mode, and
    // _ssgetWorkO2 sets it back to app_mode_main. When it is taken, the process ends with code 0
    // and the caller gets no result.
    if (app_mode.load() == app_mode_placement_export) {
        // The placement export ends the program that loaded it here.
        std::fflush(stdout);
        std::exit(0);
    }
    return new_work(width, height);
}
BOARDCORE_CHECK_ROW(_ssgetWorkO);

// Makes a document without touching the mode, the callbacks or the host settings.
DOVA_EXPORT void* _ssgetWorkOexx(int32_t width, int32_t height) noexcept { return new_work(width, height); }
BOARDCORE_CHECK_ROW(_ssgetWorkOexx);

DOVA_EXPORT int32_t _clear(void* work) noexcept {
    if (pcb_work* w = work_of(work)) guarded([&] { w->clear(); });
    return 0;
}
BOARDCORE_CHECK_ROW(_clear);

// The unique_ptr takes the document back and deletes it on leaving; null does nothing. The handle
// and the pointers obtained from _set_path, _get_path and _get_testPoint are invalid afterwards.
DOVA_EXPORT void _destroyObj(void* work) noexcept { std::unique_ptr<pcb_work> gone(work_of(work)); }
BOARDCORE_CHECK_ROW(_destroyObj);

DOVA_EXPORT int32_t _get_gbr_bmp(const char* folder) noexcept {
    guarded([&] {
        if (folder) program_dir = folder;
    });
    return 0;
}
BOARDCORE_CHECK_ROW(_get_gbr_bmp);

DOVA_EXPORT int32_t _pcb_modify(void* work, int32_t type) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    // Types 1 and 2 write the flag and return 0, so after type 2 the result is 0 although the flag
    // is now 1. Any other type only reads it.
    if (type == modify_mark_saved || type == modify_mark_changed) {
        w->modified = type == modify_mark_changed ? 1 : 0;
        return 0;
    }
    return w->modified;
}
BOARDCORE_CHECK_ROW(_pcb_modify);

DOVA_EXPORT const void* _set_path(void* work, int32_t which, const char* text) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return nullptr;
    std::string& path = path_of(*w, which);
    if (text) guarded([&] { path = text; });
    // Points into the document's own string, so it holds only until that path is next changed or
    // the document is destroyed. With a null text the call is a plain query.
    return path.c_str();
}
BOARDCORE_CHECK_ROW(_set_path);

DOVA_EXPORT const char* _get_path(void* work, int32_t which) noexcept {
    pcb_work* w = work_of(work);
    return w ? path_of(*w, which).c_str() : nullptr;
}
BOARDCORE_CHECK_ROW(_get_path);

DOVA_EXPORT int32_t _get_testPoint(void* work, const test_point_record** out) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !out) return 0;
    // The records stay the document's and are lent, not copied. An empty list sets *out to null,
    // but without a document *out is not written at all, so the caller must go by the returned
    // count.
    const size_t n = w->test_point_records.size();
    *out = n ? w->test_point_records.data() : nullptr;
    return static_cast<int32_t>(n);
}
BOARDCORE_CHECK_ROW(_get_testPoint);
