// Flat entries of gapraster: argument checks, then the grid. The grid's
// callbacks run inside the drawing entries, on the caller's thread.
#include <climits>
#include <span>
#include <vector>

#include "common/dova_export.h"
#include "common/gapraster_api.h"
#include "proximity_grid.h"

using gapraster::proximity_grid;

namespace {

// A 4096 by 4096 grid has exactly 16,777,216 cells and is the largest square one that passes.
constexpr int64_t max_cells = int64_t{1} << 24;  // 64 MB of cell heads
// Halving the range keeps 2 * count, and so the largest index in bands (2 * count - 1), within
// int32_t.
constexpr int32_t max_points = INT32_MAX / 2;

proximity_grid* as_grid(void* h) { return static_cast<proximity_grid*>(h); }

// Runs one drawing as a unit: f fills the footprint from begin_draw, then end_draw handles it
// under id. If f throws, end_draw is not reached. Catching everything matters because the exported
// entries are noexcept, so an escaping exception would end the process; callers get 0 instead.
template <class F>
int32_t draw(void* grid, uint64_t id, F&& f) noexcept {
    if (!grid) return 0;
    try {
        proximity_grid& g = *as_grid(grid);
        f(g.begin_draw());
        g.end_draw(id);
        return 1;
    } catch (...) {
        return 0;
    }
}

// Reads count x, y pairs, so points must hold 2 * count values. Each int32_t converts to double
// exactly.
std::vector<double> widened(const int32_t* points, int32_t count) {
    return std::vector<double>(points, points + static_cast<size_t>(count) * 2);
}

// Joins consecutive points by bands, so 3 points give 2 bands, all collected in one footprint
// under one id. A single point becomes a band of no length, which add_band draws as a disc or a
// square.
int32_t bands(uint64_t id, void* grid, const int32_t* points, int32_t count, int32_t width, bool round) {
    if (!points || count < 1 || count > max_points) return 0;
    return draw(grid, id, [&](gapraster::footprint& f) {
        const auto xy = widened(points, count);
        if (count == 1) {
            f.add_band(xy[0], xy[1], xy[0], xy[1], width, round);
            return;
        }
        for (int32_t i = 0; i + 1 < count; ++i)
            f.add_band(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3], width, round);
    });
}

}  // namespace

DOVA_EXPORT void* _SPCcreateObj(int32_t columns, int32_t rows) noexcept {
    // The product is taken in 64 bits because 65536 * 65536 does not fit in int32_t and could slip
    // past the limit.
    if (columns < 1 || rows < 1 || int64_t{columns} * rows > max_cells) return nullptr;
    try {
        return new proximity_grid(columns, rows);
    } catch (...) {
        return nullptr;
    }
}

DOVA_EXPORT void _SPCdesObj(void* grid) noexcept { delete as_grid(grid); }

DOVA_EXPORT int32_t _SPCbkfunid(void* grid, gapraster_api::pair_callback callback, void* context,
                                int32_t /*reserved*/) noexcept {
    if (!grid) return 0;
    as_grid(grid)->set_callback(callback, context);
    return 1;
}

DOVA_EXPORT int32_t _SPCaddtypechange(void* grid, int32_t mode) noexcept {
    // The null test comes first, so set_mode runs only on a real grid; its refusal is also
    // reported as 0.
    return grid && as_grid(grid)->set_mode(mode) ? 1 : 0;
}

DOVA_EXPORT int32_t _SPCcmpdis(void* grid, int32_t cells) noexcept {
    if (!grid) return 0;
    as_grid(grid)->set_compare_distance(cells);
    return 1;
}

DOVA_EXPORT int32_t _SPCsolidLineC(uint64_t id, void* grid, const int32_t* points, int32_t count,
                                   int32_t width) noexcept {
    return bands(id, grid, points, count, width, true);
}

DOVA_EXPORT int32_t _SPCsolidLineR(uint64_t id, void* grid, const int32_t* points, int32_t count,
                                   int32_t width) noexcept {
    return bands(id, grid, points, count, width, false);
}

// A negative radius is not refused here: add_disc treats it as 0.
DOVA_EXPORT int32_t _SPCcolidC(uint64_t id, void* grid, int32_t x, int32_t y, int32_t radius) noexcept {
    return draw(grid, id, [&](gapraster::footprint& f) { f.add_disc(x, y, radius); });
}

DOVA_EXPORT int32_t _SPCsolidR(uint64_t id, void* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
    return draw(grid, id, [&](gapraster::footprint& f) { f.add_rect(x1, y1, x2, y2); });
}

// The outline need not repeat its first point, since add_polygon closes it.
DOVA_EXPORT int32_t _SPCsolidP(uint64_t id, void* grid, const int32_t* points, int32_t count) noexcept {
    if (!points || count < 1 || count > max_points) return 0;
    return draw(grid, id, [&](gapraster::footprint& f) { f.add_polygon(widened(points, count)); });
}

// The grid keeps no picture: there is nothing to save or hand out.
DOVA_EXPORT int32_t gapraster_save_picture(void* /*grid*/, const char* /*path*/) noexcept { return 0; }

DOVA_EXPORT const uint8_t* gapraster_picture(void* /*grid*/, int32_t* columns, int32_t* rows) noexcept {
    if (columns) *columns = 0;
    if (rows) *rows = 0;
    return nullptr;
}
