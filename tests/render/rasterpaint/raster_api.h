#pragma once

// The raster library as its callers see it: the built rasterpaint.so loaded
// from the program folder and its 35 entries bound by name.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/raster_canvas.h"
#include "dynlib/dynlib.h"

namespace dova::test {

struct raster_api {
    const char* (*version)() = nullptr;
    raster_canvas* (*createObj)(int32_t, int32_t) = nullptr;
    raster_canvas* (*getWimp)(raster_canvas*) = nullptr;
    void (*desObj)(raster_canvas*) = nullptr;
    int32_t (*saveBp)(raster_canvas*, const char*) = nullptr;
    void (*eraseAll)(raster_canvas*) = nullptr;
    void (*setC)(raster_canvas*, uint32_t) = nullptr;
    void (*setBkC)(raster_canvas*, uint32_t) = nullptr;
    uint32_t (*getC)(raster_canvas*) = nullptr;
    void (*solidLineC)(raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*solidLineR)(raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*colidC)(raster_canvas*, int32_t, int32_t, int32_t) = nullptr;
    void (*solidR)(raster_canvas*, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*solidP)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*solidP_s)(raster_canvas*, int32_t**, int32_t*, int32_t) = nullptr;
    void (*sideLineC)(raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*sideLineR)(raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*sideC)(raster_canvas*, int32_t, int32_t, int32_t) = nullptr;
    void (*sideR)(raster_canvas*, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*sideP)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*lineOnly)(raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*tmp_start)(raster_canvas*) = nullptr;
    void (*tmp_end)(raster_canvas*) = nullptr;
    int32_t (*xxa)(raster_canvas*, int32_t) = nullptr;
    void (*xxb)(int32_t, raster_canvas*, int32_t*, int32_t, int32_t) = nullptr;
    void (*xxc)(int32_t, raster_canvas*, int32_t*, int32_t, int32_t, int32_t) = nullptr;
    void (*xxd)(int32_t, raster_canvas*, int32_t*, int32_t) = nullptr;
    void (*xxe)(int32_t, raster_canvas*, int32_t**, int32_t*, int32_t) = nullptr;
    raster_canvas* (*createObjex)(int32_t, int32_t, void*) = nullptr;
    void (*lineonlyarc)(raster_canvas*, raster_arc*, int32_t, int32_t) = nullptr;
    void (*sideonlyarc)(raster_canvas*, raster_arc*) = nullptr;
    void (*solidonlyarc)(raster_canvas*, raster_arc*) = nullptr;
    void (*solidonlyarc_thread)(int32_t, raster_canvas*, raster_arc*) = nullptr;
    void (*solidarcPol)(raster_canvas*, raster_arc*, int32_t) = nullptr;
    void (*solidarcPol_thread)(int32_t, raster_canvas*, raster_arc*, int32_t) = nullptr;

    // Binds every entry from the named library of the program folder;
    // the dynlib binder code (0 when all 35 were found).
    int32_t bind(platform::dynamic_library& lib, const std::string& file_name);
};

// rasterpaint.so, bound once for the whole test program; the test fails
// when it cannot be bound.
const raster_api& raster();

// A canvas of the library, erased, drawing white (index 1); freed with it.
class test_canvas {
public:
    test_canvas(int32_t width, int32_t height, const raster_api& api = raster());
    ~test_canvas();
    test_canvas(const test_canvas&) = delete;
    test_canvas& operator=(const test_canvas&) = delete;

    raster_canvas* get() const { return c_; }
    raster_canvas* operator->() const { return c_; }
    operator raster_canvas*() const { return c_; }

    uint8_t at(int x, int y) const { return c_->row_table[y][x]; }
    // Pixels with a nonzero index.
    int count() const;
    std::set<std::pair<int, int>> pixels() const;
    // First and last nonzero column of a row, or (-1, -1).
    std::pair<int, int> row_extent(int y) const;
    int row_count(int y) const;
    // Rows holding any nonzero pixel, lowest and highest, or (-1, -1).
    std::pair<int, int> rows_used() const;
    // All pixel bytes (with row padding) for byte-identical comparisons.
    std::vector<uint8_t> bytes() const;

private:
    const raster_api& api_;
    raster_canvas* c_;
};

// A closed outline in pixel coordinates, for brute-force references.
using outline = std::vector<std::pair<double, double>>;
// Even-odd inside test of a point (crossings of a ray towards +x).
bool even_odd_inside(const outline& p, double x, double y);
// Distance from a point to the nearest edge of the closed outline.
double outline_distance(const outline& p, double x, double y);

// One raster_arc record.
raster_arc arc(int32_t x, int32_t y, int32_t diameter, double start, double end, int32_t width = 0);
raster_arc vertex(int32_t x, int32_t y);

}  // namespace dova::test
