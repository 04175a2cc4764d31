#pragma once

// The raster library as its callers see it: the built rasterpaint.so loaded
// from the program folder and its 35 entries bound by name.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/raster_canvas.h"
#include "common/rasterpaint_api.h"
#include "dynlib/dynlib.h"

namespace dova::test {

struct raster_api {
    rasterpaint_api::version_fn version = nullptr;
    rasterpaint_api::createObj_fn createObj = nullptr;
    rasterpaint_api::getWimp_fn getWimp = nullptr;
    rasterpaint_api::desObj_fn desObj = nullptr;
    rasterpaint_api::saveBp_fn saveBp = nullptr;
    rasterpaint_api::eraseAll_fn eraseAll = nullptr;
    rasterpaint_api::setC_fn setC = nullptr;
    rasterpaint_api::setBkC_fn setBkC = nullptr;
    rasterpaint_api::getC_fn getC = nullptr;
    rasterpaint_api::solidLineC_fn solidLineC = nullptr;
    rasterpaint_api::solidLineR_fn solidLineR = nullptr;
    rasterpaint_api::colidC_fn colidC = nullptr;
    rasterpaint_api::solidR_fn solidR = nullptr;
    rasterpaint_api::solidP_fn solidP = nullptr;
    rasterpaint_api::solidP_s_fn solidP_s = nullptr;
    rasterpaint_api::sideLineC_fn sideLineC = nullptr;
    rasterpaint_api::sideLineR_fn sideLineR = nullptr;
    rasterpaint_api::sideC_fn sideC = nullptr;
    rasterpaint_api::sideR_fn sideR = nullptr;
    rasterpaint_api::sideP_fn sideP = nullptr;
    rasterpaint_api::lineOnly_fn lineOnly = nullptr;
    rasterpaint_api::tmp_buf_draw_start_fn tmp_start = nullptr;
    rasterpaint_api::tmp_buf_draw_end_fn tmp_end = nullptr;
    rasterpaint_api::xxa_fn xxa = nullptr;
    rasterpaint_api::xxb_fn xxb = nullptr;
    rasterpaint_api::xxc_fn xxc = nullptr;
    rasterpaint_api::xxd_fn xxd = nullptr;
    rasterpaint_api::xxe_fn xxe = nullptr;
    rasterpaint_api::createObjex_fn createObjex = nullptr;
    rasterpaint_api::lineonlyarc_fn lineonlyarc = nullptr;
    rasterpaint_api::sideonlyarc_fn sideonlyarc = nullptr;
    rasterpaint_api::solidonlyarc_fn solidonlyarc = nullptr;
    rasterpaint_api::solidonlyarc_thread_fn solidonlyarc_thread = nullptr;
    rasterpaint_api::solidarcPol_fn solidarcPol = nullptr;
    rasterpaint_api::solidarcPol_thread_fn solidarcPol_thread = nullptr;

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
