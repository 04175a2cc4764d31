/*
 * Fills a table of entry points from a shared library chosen by mode, then paints through it after
 * rewriting double coordinates as int32. A load binds into a private table and publishes it only
 * when every slot is set, so a failed load leaves the previous table in use. The paint functions
 * call through the table unchecked, so a load must have returned 0 first. They convert in the
 * caller's memory, so a filled array serves one paint call.
 */
#include "raster_binding.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "dynlib/dynlib.h"

namespace dova::paint {

namespace {

using platform::bind_slot;
using platform::entry_binding;

// Each binding refers to a slot inside t, so the array must not outlive t. Loading and complete()
// both use this list, so an entry added here is bound and checked alike; raster_entry_count must
// grow with it.
std::array<entry_binding, raster_entry_count> bindings_of(raster_entry_table& t) {
    return {
        bind_slot("_version", t._version),
        bind_slot("_createObj", t._createObj),
        bind_slot("_getWimp", t._getWimp),
        bind_slot("_desObj", t._desObj),
        bind_slot("_saveBp", t._saveBp),
        bind_slot("_eraseAll", t._eraseAll),
        bind_slot("_setC", t._setC),
        bind_slot("_setBkC", t._setBkC),
        bind_slot("_getC", t._getC),
        bind_slot("_solidLineC", t._solidLineC),
        bind_slot("_solidLineR", t._solidLineR),
        bind_slot("_colidC", t._colidC),
        bind_slot("_solidR", t._solidR),
        bind_slot("_solidP", t._solidP),
        bind_slot("_solidP_s", t._solidP_s),
        bind_slot("_sideLineC", t._sideLineC),
        bind_slot("_sideLineR", t._sideLineR),
        bind_slot("_sideC", t._sideC),
        bind_slot("_sideR", t._sideR),
        bind_slot("_sideP", t._sideP),
        bind_slot("_lineOnly", t._lineOnly),
        bind_slot("_tmp_buf_draw_start", t._tmp_buf_draw_start),
        bind_slot("_tmp_buf_draw_end", t._tmp_buf_draw_end),
        bind_slot("_xxa", t._xxa),
        bind_slot("_xxb", t._xxb),
        bind_slot("_xxc", t._xxc),
        bind_slot("_xxd", t._xxd),
        bind_slot("_xxe", t._xxe),
        bind_slot("_createObjex", t._createObjex),
        bind_slot("_lineonlyarc", t._lineonlyarc),
        bind_slot("_sideonlyarc", t._sideonlyarc),
        bind_slot("_solidonlyarc", t._solidonlyarc),
        bind_slot("_solidonlyarc_thread", t._solidonlyarc_thread),
        bind_slot("_solidarcPol", t._solidarcPol),
        bind_slot("_solidarcPol_thread", t._solidarcPol_thread),
    };
}

// Serialises loads only. Painting does not take it, so a load must not overlap painting through
// the same table.
std::mutex load_mutex;

}  // namespace

bool raster_entry_table::complete() const {
    raster_entry_table copy = *this;
    for (const entry_binding& b : bindings_of(copy))
        if (!*b.slot) return false;
    return true;
}

const char* raster_library_name(int32_t mode) {
    if (mode == raster_mode_alternate) return "rasterpaintalt.so";
    if (mode == raster_mode_mono) return "monopaint.so";
    return "rasterpaint.so";
}

// The address stays fixed for the process; a later load replaces the contents, so holders of the
// reference see the new entries.
raster_entry_table& shared_raster_table() {
    static raster_entry_table table;
    return table;
}

int32_t load_raster_file(const std::filesystem::path& absolute_path, raster_entry_table& table) {
    std::lock_guard lock(load_mutex);
    platform::dynamic_library library;
    if (!library.open(absolute_path)) return 1;
    raster_entry_table candidate;
    auto slots = bindings_of(candidate);
    if (platform::bind_entries(library, slots) != platform::bind_ok || !candidate.complete()) return 1;
    // Kept open for the life of the process: drawing goes through the table.
    platform::keep_library_open(std::move(library));
    // Assigned last, once the library is set to stay open, so the table's pointers remain valid.
    table = candidate;
    return 0;
}

int32_t load_raster_library(int32_t mode) {
    std::filesystem::path path;
    // Failing to build the path is reported as 1, like a failed load, and leaves the table alone.
    try {
        path = platform::program_folder() / raster_library_name(mode);
    } catch (...) {
        return 1;
    }
    return load_raster_file(path, shared_raster_table());
}

int32_t round_to_int(double v) {
    const double r = round_half_away(v);
    // Negated so that NaN, which fails the comparison, also yields the minimum; casting NaN or an
    // out-of-range value would be undefined. 3e9 gives 2147483647.
    if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int32_t* points_to_ints(geo_point* points, int32_t count) {
    auto* bytes = reinterpret_cast<unsigned char*>(points);
    // Walking upwards, pair i (bytes 8i..8i+7) never overwrites a double
    // that is still to be read (bytes 16i and beyond).
    for (int32_t i = 0; i < count; ++i) {
        // Both doubles are read before the write: the ints of point 0 land on bytes 0 to 7, where
        // its x was.
        double xy[2];
        std::memcpy(xy, bytes + 16 * static_cast<std::size_t>(i), sizeof xy);
        const int32_t ints[2] = {to_pixel_int(xy[0]), to_pixel_int(xy[1])};
        std::memcpy(bytes + 8 * static_cast<std::size_t>(i), ints, sizeof ints);
    }
    return reinterpret_cast<int32_t*>(points);
}

// Records keep their size and place, so raster_arc must be as large as arc_vertex. Width, x, y and
// diameter become int32 at offsets 0, 8, 12 and 24; the two angles, from byte 32 on, stay doubles.
raster_arc* arcs_to_raster(arc_vertex* arcs, int32_t count) {
    auto* bytes = reinterpret_cast<unsigned char*>(arcs);
    for (int32_t i = 0; i < count; ++i) {
        unsigned char* rec = bytes + sizeof(arc_vertex) * static_cast<std::size_t>(i);
        double d[4];
        std::memcpy(d, rec, sizeof d);
        const int32_t w = to_pixel_int(d[0]), x = to_pixel_int(d[1]), y = to_pixel_int(d[2]),
                      dia = to_pixel_int(d[3]);
        std::memcpy(rec + 0, &w, 4);
        std::memcpy(rec + 8, &x, 4);
        std::memcpy(rec + 12, &y, 4);
        std::memcpy(rec + 24, &dia, 4);
    }
    return reinterpret_cast<raster_arc*>(arcs);
}

// The points must already be in pixels, as the conversion only rounds and limits them. n counts
// points, not ints.
void paint_solidLineC(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w) {
    r._solidLineC(c, points_to_ints(p, n), n, w);
}
void paint_solidLineR(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w, int32_t h) {
    r._solidLineR(c, points_to_ints(p, n), n, w, h);
}
void paint_solidP(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n) {
    r._solidP(c, points_to_ints(p, n), n);
}
// Calls running at once need separate point arrays, since each rewrites its own; t is only handed
// on.
void paint_xxd(const raster_entry_table& r, int32_t t, raster_canvas* c, geo_point* p, int32_t n) {
    r._xxd(t, c, points_to_ints(p, n), n);
}
void paint_sideLineC(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w) {
    r._sideLineC(c, points_to_ints(p, n), n, w);
}
void paint_sideLineR(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w, int32_t h) {
    r._sideLineR(c, points_to_ints(p, n), n, w, h);
}
void paint_sideP(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n) {
    r._sideP(c, points_to_ints(p, n), n);
}
void paint_lineOnly(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n) {
    r._lineOnly(c, points_to_ints(p, n), n);
}
// Centres, widths and diameters must be in pixels beforehand.
void paint_lineonlyarc(const raster_entry_table& r, raster_canvas* c, arc_vertex* a, int32_t n, int32_t closed) {
    r._lineonlyarc(c, arcs_to_raster(a, n), n, closed);
}
void paint_solidarcPol(const raster_entry_table& r, raster_canvas* c, arc_vertex* a, int32_t n) {
    r._solidarcPol(c, arcs_to_raster(a, n), n);
}
void paint_solidarcPol_thread(const raster_entry_table& r, int32_t t, raster_canvas* c, arc_vertex* a, int32_t n) {
    r._solidarcPol_thread(t, c, arcs_to_raster(a, n), n);
}

}  // namespace dova::paint
