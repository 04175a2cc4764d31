// A stand-in reader plug-in. Which entries it offers is chosen when it is
// built (FAKE_AA, FAKE_RBK, FAKE_AB_ADD, FAKE_AB_END, and one registration:
// FAKE_REGISTER_GERBER, FAKE_REGISTER_PLAIN or FAKE_REGISTER_CAD); its _AB
// replays the test's script with the callbacks it was given.
#include "common/dova_export.h"
#include "common/plugin_contract.h"
#include "fake_reader_script.h"

namespace {

// What the last registration handed over, kept until _AB copies it into its read. The unnamed
// namespace gives each plug-in built from this source its own copy, while the script and the log
// live in the shared library and are common to them.
reader_callbacks registered;
std::vector<void*> table;
// Points only at string literals, so it needs no owner; it tells a test which registration ran
// last.
const char* registration = "";

}  // namespace

#ifdef FAKE_AA
// Writes the terminator alone, so one byte of room is enough, and a null buffer is left alone.
DOVA_EXPORT void _AA(char* buffer) noexcept {
    if (buffer) buffer[0] = '\0';
}
#endif

#ifdef FAKE_RBK
DOVA_EXPORT void _RBK_NW1(void** host_table) noexcept {
    registered = reader_callbacks_from_table(host_table);
    // Copies reader_host_table_size pointers, so the host's array must have at least that many;
    // the copy lets a test look at the table without relying on the host's array.
    table.assign(host_table, host_table + reader_host_table_size);
    registration = "RBK_NW1";
}
#endif

#ifdef FAKE_REGISTER_GERBER
DOVA_EXPORT void _AC_ex2(host_open_layer_fn a1, host_begin_aperture_fn a2, host_aperture_circle_fn a3,
                         host_aperture_rect_fn a4, host_aperture_polygon_fn a5, host_aperture_track_fn a6,
                         host_end_aperture_fn a7, host_add_flash_fn a8, host_add_trace_fn a9, host_add_region_fn a10,
                         host_add_arc_fn a11, host_add_text_fn a12, host_progress_fn progress,
                         host_add_arc_region_fn arc_region, host_add_arc_trace_fn arc_trace,
                         host_next_layer_fn next_layer) noexcept {
    // The four nulls take the places of the package, element, part and part text callbacks, which
    // this registration does not receive.
    registered = reader_callbacks_from_register(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, progress, nullptr,
                                                nullptr, nullptr, nullptr);
    // These three have no place in the call above and must be set after it, since that assignment
    // replaces the whole struct.
    registered.add_arc_region = arc_region;
    registered.add_arc_trace = arc_trace;
    registered.next_layer = next_layer;
    // Drops the table of an earlier _RBK_NW1, so that a read never pairs these callbacks with a
    // stale table.
    table.clear();
    registration = "AC_ex2";
}
#endif

#ifdef FAKE_REGISTER_PLAIN
// The unnamed void* is ignored but must stay in the list: without it progress and the four
// callbacks after it would each be read from the wrong argument.
DOVA_EXPORT void _AC(host_open_layer_fn a1, host_begin_aperture_fn a2, host_aperture_circle_fn a3,
                     host_aperture_rect_fn a4, host_aperture_polygon_fn a5, host_aperture_track_fn a6,
                     host_end_aperture_fn a7, host_add_flash_fn a8, host_add_trace_fn a9, host_add_region_fn a10,
                     host_add_arc_fn a11, host_add_text_fn a12, void*, host_progress_fn progress,
                     host_add_package_fn package, host_package_element_fn element, host_add_part_fn part,
                     host_add_part_texts_fn part_texts) noexcept {
    registered = reader_callbacks_from_register(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, progress, package,
                                                element, part, part_texts);
    table.clear();
    registration = "AC";
}
#endif

#ifdef FAKE_REGISTER_CAD
DOVA_EXPORT void _AC(host_open_layer_fn a1, host_begin_aperture_fn a2, host_aperture_circle_fn a3,
                     host_aperture_rect_fn a4, host_aperture_polygon_fn a5, host_aperture_track_fn a6,
                     host_end_aperture_fn a7, host_add_flash_fn a8, host_add_trace_fn a9, host_add_region_fn a10,
                     host_add_arc_fn a11, host_add_text_fn a12, host_add_polyline_fn polyline,
                     host_add_arc_region_fn arc_region, host_add_arc_trace_fn arc_trace) noexcept {
    registered = reader_callbacks_from_cad_register(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, polyline,
                                                    arc_region, arc_trace);
    table.clear();
    // Both forms of _AC export the same name with different argument lists, so this label is what
    // tells a test which of them the host called.
    registration = "AC_cad";
}
#endif

#ifdef FAKE_AB_ADD
// Logs the call and its scale even when work is null; only the result differs, 0 for null and 1
// otherwise. The script is not run.
DOVA_EXPORT int32_t _AB_add(void* work, double scale) noexcept {
    ++dova::test::fake_log().read_again;
    dova::test::fake_log().again_scale = scale;
    return work ? 1 : 0;
}
#endif

#ifdef FAKE_AB_END
DOVA_EXPORT int32_t _AB_end() noexcept {
    ++dova::test::fake_log().read_end;
    return 1;
}
#endif

// The path is the host's, UTF-16 or narrow by the plug-in's type; the
// script knows which it asked for.
DOVA_EXPORT int32_t _AB(const void* path, void* work, void* options, const char* host_folder) noexcept {
    dova::test::fake_reader_read read;
    read.registration = registration;
    read.callbacks = registered;
    read.table = table;
    read.path = path;
    read.work = work;
    read.options = options;
    read.host_folder = host_folder ? host_folder : "";
    ++dova::test::fake_log().reads;
    // Logged before the script runs, so the script can already consult the log and the entry
    // survives a throw. Changes the script makes to its read do not show here, and path, work and
    // options are kept as bare pointers.
    dova::test::fake_log().last = read;
    try {
        // An exception leaving a noexcept function would end the process, so a throwing script
        // becomes the result 0.
        return dova::test::run_fake_reader_script(read);
    } catch (...) {
        return 0;
    }
}
