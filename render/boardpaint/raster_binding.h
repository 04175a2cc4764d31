#pragma once

#include <cstdint>
#include <filesystem>

#include "common/geo_types.h"
#include "common/raster_canvas.h"

namespace dova::paint {

// The 35 entries of a raster library, in the order in which they are bound.
// Every drawing of boardpaint goes through one of these tables.
struct raster_entry_table {
    const char* (*_version)() = nullptr;
    raster_canvas* (*_createObj)(int32_t, int32_t) = nullptr;
    raster_canvas* (*_getWimp)(raster_canvas*) = nullptr;
    void (*_desObj)(raster_canvas*) = nullptr;
    int32_t (*_saveBp)(raster_canvas*, const char*) = nullptr;
    void (*_eraseAll)(raster_canvas*) = nullptr;
    void (*_setC)(raster_canvas*, uint32_t) = nullptr;
    void (*_setBkC)(raster_canvas*, uint32_t) = nullptr;
    uint32_t (*_getC)(raster_canvas*) = nullptr;
    void (*_solidLineC)(raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*_solidLineR)(raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*_colidC)(raster_canvas*, int32_t, int32_t, int32_t) = nullptr;
    void (*_solidR)(raster_canvas*, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*_solidP)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*_solidP_s)(raster_canvas*, int32_t**, int32_t*, int32_t) = nullptr;
    void (*_sideLineC)(raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*_sideLineR)(raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*_sideC)(raster_canvas*, int32_t, int32_t, int32_t) = nullptr;
    void (*_sideR)(raster_canvas*, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*_sideP)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*_lineOnly)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*_tmp_buf_draw_start)(raster_canvas*) = nullptr;
    void (*_tmp_buf_draw_end)(raster_canvas*) = nullptr;
    int32_t (*_xxa)(raster_canvas*, int32_t) = nullptr;
    void (*_xxb)(int32_t, raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*_xxc)(int32_t, raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*_xxd)(int32_t, raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*_xxe)(int32_t, raster_canvas*, int32_t**, int32_t*, int32_t) = nullptr;
    raster_canvas* (*_createObjex)(int32_t, int32_t, void*) = nullptr;
    void (*_lineonlyarc)(raster_canvas*, raster_arc*, int32_t, int32_t) = nullptr;
    void (*_sideonlyarc)(raster_canvas*, raster_arc*) = nullptr;
    void (*_solidonlyarc)(raster_canvas*, raster_arc*) = nullptr;
    void (*_solidonlyarc_thread)(int32_t, raster_canvas*, raster_arc*) = nullptr;
    void (*_solidarcPol)(raster_canvas*, raster_arc*, int32_t) = nullptr;
    void (*_solidarcPol_thread)(int32_t, raster_canvas*, raster_arc*, int32_t) = nullptr;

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
double round_half_away(double v);
// round_half_away as an int32, values beyond the int32 range pinned to it.
int32_t round_to_int(double v);

// A double pixel coordinate as int32, truncated toward zero; values far
// beyond any canvas are pinned far outside it.
int32_t to_pixel_int(double v);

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
