#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "common/geo_types.h"
#include "common/raster_canvas.h"
#include "common/rasterpaint_api.h"

namespace dova::paint {

// The 35 entries of a raster library, in the order in which they are bound.
// Every drawing of boardpaint goes through one of these tables.
struct raster_entry_table {
    rasterpaint_api::version_fn _version = nullptr;
    rasterpaint_api::createObj_fn _createObj = nullptr;
    rasterpaint_api::getWimp_fn _getWimp = nullptr;
    rasterpaint_api::desObj_fn _desObj = nullptr;
    rasterpaint_api::saveBp_fn _saveBp = nullptr;
    rasterpaint_api::eraseAll_fn _eraseAll = nullptr;
    rasterpaint_api::setC_fn _setC = nullptr;
    rasterpaint_api::setBkC_fn _setBkC = nullptr;
    rasterpaint_api::getC_fn _getC = nullptr;
    rasterpaint_api::solidLineC_fn _solidLineC = nullptr;
    rasterpaint_api::solidLineR_fn _solidLineR = nullptr;
    rasterpaint_api::colidC_fn _colidC = nullptr;
    rasterpaint_api::solidR_fn _solidR = nullptr;
    rasterpaint_api::solidP_fn _solidP = nullptr;
    rasterpaint_api::solidP_s_fn _solidP_s = nullptr;
    rasterpaint_api::sideLineC_fn _sideLineC = nullptr;
    rasterpaint_api::sideLineR_fn _sideLineR = nullptr;
    rasterpaint_api::sideC_fn _sideC = nullptr;
    rasterpaint_api::sideR_fn _sideR = nullptr;
    rasterpaint_api::sideP_fn _sideP = nullptr;
    rasterpaint_api::lineOnly_fn _lineOnly = nullptr;
    rasterpaint_api::tmp_buf_draw_start_fn _tmp_buf_draw_start = nullptr;
    rasterpaint_api::tmp_buf_draw_end_fn _tmp_buf_draw_end = nullptr;
    rasterpaint_api::xxa_fn _xxa = nullptr;
    rasterpaint_api::xxb_fn _xxb = nullptr;
    rasterpaint_api::xxc_fn _xxc = nullptr;
    rasterpaint_api::xxd_fn _xxd = nullptr;
    rasterpaint_api::xxe_fn _xxe = nullptr;
    rasterpaint_api::createObjex_fn _createObjex = nullptr;
    rasterpaint_api::lineonlyarc_fn _lineonlyarc = nullptr;
    rasterpaint_api::sideonlyarc_fn _sideonlyarc = nullptr;
    rasterpaint_api::solidonlyarc_fn _solidonlyarc = nullptr;
    rasterpaint_api::solidonlyarc_thread_fn _solidonlyarc_thread = nullptr;
    rasterpaint_api::solidarcPol_fn _solidarcPol = nullptr;
    rasterpaint_api::solidarcPol_thread_fn _solidarcPol_thread = nullptr;

    // True when every slot holds an address.
    bool complete() const;
};

inline constexpr int raster_entry_count = 35;

// Load modes of the raster library.
inline constexpr int32_t raster_mode_mono = 1;
inline constexpr int32_t raster_mode_palette = 8;
inline constexpr int32_t raster_mode_alternate = 1024;

// File name of the raster library for a load mode: every mode that is not
// monochrome or alternate loads the palette library.
const char* raster_library_name(int32_t mode);

// The process-wide table that draw objects use by default.
raster_entry_table& shared_raster_table();

// Opens the library at an absolute path and binds all 35 entries into a
// candidate table; only a complete table replaces `table`. A library that
// lacks an entry is refused as a whole, so no call can reach a null slot and
// the previous library stays in use. Libraries are never unloaded: canvases
// made through an earlier table may still be alive. 0 bound, 1 not.
int32_t load_raster_file(const std::filesystem::path& absolute_path, raster_entry_table& table);

// load_raster_file for the mode's library in the program folder, into the
// shared table.
int32_t load_raster_library(int32_t mode);

// Rounds half away from zero: 2.5 -> 3, -2.5 -> -3. The result stays a double.
// Inline, like to_pixel_int: every drawn point passes through both.
inline double round_half_away(double v) { return v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }
// round_half_away as an int32, values beyond the int32 range pinned to it.
int32_t round_to_int(double v);

// A double pixel coordinate as int32, truncated toward zero; values far
// beyond any canvas are pinned far outside it.
// Beyond this a pixel coordinate lies far outside any canvas the fills
// handle, and stays there after truncation to int32.
inline constexpr double pixel_int_limit = 1 << 29;
inline int32_t to_pixel_int(double v) {
    if (!(v > -pixel_int_limit)) return -static_cast<int32_t>(pixel_int_limit);  // also NaN
    if (v > pixel_int_limit) return static_cast<int32_t>(pixel_int_limit);
    return static_cast<int32_t>(v);
}

// The adapters: double pixel coordinates become int32 pairs in place (each
// truncated toward zero), then the entry is called. Point arrays must hold
// one spare point behind the last (the closing copy of the polygon entries).
int32_t* points_to_ints(geo_point* points, int32_t count);
// arc_vertex records in pixels become raster_arc records in place.
raster_arc* arcs_to_raster(arc_vertex* arcs, int32_t count);

void paint_solidLineC(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w);
void paint_solidLineR(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w, int32_t h);
void paint_solidP(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n);
void paint_xxd(const raster_entry_table& r, int32_t t, raster_canvas* c, geo_point* p, int32_t n);
void paint_sideLineC(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w);
void paint_sideLineR(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n, int32_t w, int32_t h);
void paint_sideP(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n);
void paint_lineOnly(const raster_entry_table& r, raster_canvas* c, geo_point* p, int32_t n);
void paint_lineonlyarc(const raster_entry_table& r, raster_canvas* c, arc_vertex* a, int32_t n, int32_t closed);
void paint_solidarcPol(const raster_entry_table& r, raster_canvas* c, arc_vertex* a, int32_t n);
void paint_solidarcPol_thread(const raster_entry_table& r, int32_t t, raster_canvas* c, arc_vertex* a, int32_t n);

}  // namespace dova::paint
