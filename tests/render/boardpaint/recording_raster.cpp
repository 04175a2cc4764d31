/*
 * Stands in for the raster library with a table of entries that write their arguments to a log
 * instead of painting. The painters call through the table held by their draw object, each drawing
 * entry adds a raster_call to one log shared by the whole process, and tests read copies of it.
 * One mutex guards the log, because threaded entries may add to it at the same time. Building a
 * recording_object empties the log, so create it before the drawing to be checked; a second object
 * discards what the first recorded.
 */
#include "recording_raster.h"

#include <algorithm>
#include <mutex>

namespace dova::test {

namespace {

std::mutex calls_mutex;
std::vector<raster_call>& calls() {
    // Built on first use, so the log exists no matter which entry or test touches it first.
    static std::vector<raster_call> c;
    return c;
}

void log(raster_call call) {
    std::lock_guard lock(calls_mutex);
    calls().push_back(std::move(call));
}

// Here n counts points, so 2 * n ints are copied; the copy is needed because the caller may reuse
// its buffer. A null pointer or a count of 0 or less leaves points empty, though the count is
// still in ints. A thread of -1 marks an entry that takes no thread number.
raster_call with_points(const char* name, const int32_t* p, int32_t n, std::vector<int32_t> ints, int32_t t = -1) {
    raster_call c{name, t, std::move(ints), {}, {}};
    if (p && n > 0) c.points.assign(p, p + 2 * n);
    return c;
}

raster_canvas* create(int32_t w, int32_t h) noexcept {
    // The canvas is owned by whoever called create and is released by destroy through the table.
    auto* c = new raster_canvas{};
    c->width = w;
    c->height = h;
    log({"_createObj", -1, {w, h}, {}, {}});
    return c;
}
raster_canvas* create_ex(int32_t w, int32_t h, void*) noexcept {
    log({"_createObjex", -1, {w, h}, {}, {}});
    auto* c = new raster_canvas{};
    c->width = w;
    c->height = h;
    return c;
}
void destroy(raster_canvas* c) noexcept {
    log({"_desObj", -1, {}, {}, {}});
    delete c;
}
uint32_t colour_of(raster_canvas* c) noexcept { return c->colour; }
void set_colour(raster_canvas* c, uint32_t v) noexcept {
    c->colour = v;
    // The log holds signed ints, so white, 0xFFFFFFFF, is stored as -1. Tests cast it back before
    // comparing.
    log({"_setC", -1, {static_cast<int32_t>(v)}, {}, {}});
}

paint::raster_entry_table make_table() {
    paint::raster_entry_table t;
    // The plain queries, _saveBp and _setBkC leave no trace in the log, so calling them does not
    // upset tests that count calls or index into them.
    t._version = []() noexcept { return "recording"; };
    t._createObj = create;
    t._getWimp = [](raster_canvas* c) noexcept { return c; };
    t._desObj = destroy;
    t._saveBp = [](raster_canvas*, const char*) noexcept { return int32_t{0}; };
    t._eraseAll = [](raster_canvas*) noexcept { log({"_eraseAll", -1, {}, {}, {}}); };
    t._setC = set_colour;
    t._setBkC = [](raster_canvas*, uint32_t) noexcept {};
    t._getC = colour_of;
    t._solidLineC = [](raster_canvas*, const int32_t* p, int32_t n, int32_t w) noexcept { log(with_points("_solidLineC", p, n, {n, w})); };
    // The order in ints is point count, pen width, pen height, and tests rely on it.
    t._solidLineR = [](raster_canvas*, const int32_t* p, int32_t n, int32_t w, int32_t h) noexcept {
        log(with_points("_solidLineR", p, n, {n, w, h}));
    };
    t._colidC = [](raster_canvas*, int32_t x, int32_t y, int32_t r) noexcept { log({"_colidC", -1, {x, y, r}, {}, {}}); };
    t._solidR = [](raster_canvas*, int32_t a, int32_t b, int32_t c, int32_t d) noexcept { log({"_solidR", -1, {a, b, c, d}, {}, {}}); };
    t._solidP = [](raster_canvas*, int32_t* p, int32_t n) noexcept { log(with_points("_solidP", p, n, {n})); };
    // Only the number of polygons is kept; their points are not recorded.
    t._solidP_s = [](raster_canvas*, int32_t**, const int32_t*, int32_t n) noexcept { log({"_solidP_s", -1, {n}, {}, {}}); };
    t._sideLineC = [](raster_canvas*, const int32_t* p, int32_t n, int32_t w) noexcept { log(with_points("_sideLineC", p, n, {n, w})); };
    t._sideLineR = [](raster_canvas*, const int32_t* p, int32_t n, int32_t w, int32_t h) noexcept {
        log(with_points("_sideLineR", p, n, {n, w, h}));
    };
    t._sideC = [](raster_canvas*, int32_t x, int32_t y, int32_t r) noexcept { log({"_sideC", -1, {x, y, r}, {}, {}}); };
    t._sideR = [](raster_canvas*, int32_t a, int32_t b, int32_t c, int32_t d) noexcept { log({"_sideR", -1, {a, b, c, d}, {}, {}}); };
    t._sideP = [](raster_canvas*, int32_t* p, int32_t n) noexcept {
        // The real entry writes the closing copy into the spare point.
        p[2 * n] = p[0];
        p[2 * n + 1] = p[1];
        log(with_points("_sideP", p, n, {n}));
    };
    t._lineOnly = [](raster_canvas*, const int32_t* p, int32_t n) noexcept { log(with_points("_lineOnly", p, n, {n})); };
    t._tmp_buf_draw_start = [](raster_canvas*) noexcept { log({"_tmp_buf_draw_start", -1, {}, {}, {}}); };
    t._tmp_buf_draw_end = [](raster_canvas*) noexcept { log({"_tmp_buf_draw_end", -1, {}, {}, {}}); };
    t._xxa = [](raster_canvas*, int32_t n) noexcept {
        log({"_xxa", -1, {n}, {}, {}});
        // Grants at most 32 and never a negative number: a request for 40 returns 32, and -1
        // returns 0. The log keeps the number as requested.
        return std::clamp(n, 0, 32);
    };
    // The thread number goes to the thread field and not into ints, so the ints have the same
    // layout as those of _solidLineC.
    t._xxb = [](int32_t th, raster_canvas*, const int32_t* p, int32_t n, int32_t w) noexcept { log(with_points("_xxb", p, n, {n, w}, th)); };
    t._xxc = [](int32_t th, raster_canvas*, const int32_t* p, int32_t n, int32_t w, int32_t h) noexcept {
        log(with_points("_xxc", p, n, {n, w, h}, th));
    };
    t._xxd = [](int32_t th, raster_canvas*, int32_t* p, int32_t n) noexcept {
        // Writes the closing point as _sideP does, so job painters need the same spare point.
        p[2 * n] = p[0];
        p[2 * n + 1] = p[1];
        log(with_points("_xxd", p, n, {n}, th));
    };
    t._xxe = [](int32_t th, raster_canvas*, int32_t**, const int32_t*, int32_t n) noexcept { log({"_xxe", th, {n}, {}, {}}); };
    t._createObjex = create_ex;
    t._lineonlyarc = [](raster_canvas*, const raster_arc* a, int32_t n, int32_t closed) noexcept {
        // Copies all n arcs, since the painter's array may be gone by the time a test looks.
        log({"_lineonlyarc", -1, {n, closed}, {}, std::vector<raster_arc>(a, a + n)});
    };
    t._sideonlyarc = [](raster_canvas*, const raster_arc* a) noexcept { log({"_sideonlyarc", -1, {}, {}, {*a}}); };
    t._solidonlyarc = [](raster_canvas*, const raster_arc* a) noexcept { log({"_solidonlyarc", -1, {}, {}, {*a}}); };
    t._solidonlyarc_thread = [](int32_t th, raster_canvas*, const raster_arc* a) noexcept {
        log({"_solidonlyarc_thread", th, {}, {}, {*a}});
    };
    t._solidarcPol = [](raster_canvas*, const raster_arc* a, int32_t n) noexcept {
        log({"_solidarcPol", -1, {n}, {}, std::vector<raster_arc>(a, a + n)});
    };
    t._solidarcPol_thread = [](int32_t th, raster_canvas*, const raster_arc* a, int32_t n) noexcept {
        log({"_solidarcPol_thread", th, {n}, {}, std::vector<raster_arc>(a, a + n)});
    };
    return t;
}

}  // namespace

const paint::raster_entry_table& recording_table() {
    // Built once and kept until the program ends, so draw objects may go on referring to it.
    static const paint::raster_entry_table t = make_table();
    return t;
}

std::vector<raster_call> recorded_calls() {
    std::lock_guard lock(calls_mutex);
    // Returns a copy made under the lock, so a test can keep it across a clear or further drawing.
    return calls();
}

void clear_recorded_calls() {
    std::lock_guard lock(calls_mutex);
    calls().clear();
}

std::vector<raster_call> recorded_calls(const std::string& name) {
    std::vector<raster_call> out;
    // Walks a private copy, so the lock is not held while filtering. Calls keep their order.
    for (auto& c : recorded_calls())
        if (c.name == name) out.push_back(c);
    return out;
}

recording_object::recording_object(double scale, int32_t w, int32_t h)
    : object(paint::make_draw_object(recording_table(), w, h)) {
    // Both axes get the same positive scale, so a pixel is the logical value divided by scale,
    // plus the origin. Tests that need another origin set it after construction.
    object->view.scale = object->view.scale_x = object->view.scale_y = scale;
    object->view.ox = object->view.oy = 0;
    // Drops the calls made while the object was being created, so the first entry a test sees is
    // its own.
    clear_recorded_calls();
}

}  // namespace dova::test
