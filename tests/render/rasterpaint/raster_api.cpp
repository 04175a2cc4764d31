/*
 * Connects the tests to the raster library and gives them the means to judge its pictures.
 * raster() loads the library on first use and hands out one shared table of entry pointers,
 * through which test_canvas creates, erases and frees its canvas. The pixel queries read the
 * canvas memory directly rather than through the library, and the outline functions compute
 * reference answers from geometry alone, so neither depends on the drawing code being checked.
 */
#include "raster_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dova::test {

int32_t raster_api::bind(platform::dynamic_library& lib, const std::string& file_name) {
    using platform::bind_slot;
    const platform::entry_binding table[] = {
        bind_slot("_version", version),
        bind_slot("_createObj", createObj),
        bind_slot("_getWimp", getWimp),
        bind_slot("_desObj", desObj),
        bind_slot("_saveBp", saveBp),
        bind_slot("_eraseAll", eraseAll),
        bind_slot("_setC", setC),
        bind_slot("_setBkC", setBkC),
        bind_slot("_getC", getC),
        bind_slot("_solidLineC", solidLineC),
        bind_slot("_solidLineR", solidLineR),
        bind_slot("_colidC", colidC),
        bind_slot("_solidR", solidR),
        bind_slot("_solidP", solidP),
        bind_slot("_solidP_s", solidP_s),
        bind_slot("_sideLineC", sideLineC),
        bind_slot("_sideLineR", sideLineR),
        bind_slot("_sideC", sideC),
        bind_slot("_sideR", sideR),
        bind_slot("_sideP", sideP),
        bind_slot("_lineOnly", lineOnly),
        bind_slot("_tmp_buf_draw_start", tmp_start),
        bind_slot("_tmp_buf_draw_end", tmp_end),
        bind_slot("_xxa", xxa),
        bind_slot("_xxb", xxb),
        bind_slot("_xxc", xxc),
        bind_slot("_xxd", xxd),
        bind_slot("_xxe", xxe),
        bind_slot("_createObjex", createObjex),
        bind_slot("_lineonlyarc", lineonlyarc),
        bind_slot("_sideonlyarc", sideonlyarc),
        bind_slot("_solidonlyarc", solidonlyarc),
        bind_slot("_solidonlyarc_thread", solidonlyarc_thread),
        bind_slot("_solidarcPol", solidarcPol),
        bind_slot("_solidarcPol_thread", solidarcPol_thread),
    };
    // Ties the table to the struct's 35 slots: an entry added or dropped here stops the build
    // until the count is changed too.
    static_assert(std::size(table) == 35);
    return platform::load_and_bind(lib, file_name, table);
}

const raster_api& raster() {
    // Statics keep the library object and its pointers for the whole run, and the binding happens
    // once. The check on the stored code runs at every call, so each test that asks for the
    // library reports a failed binding, not just the first.
    static platform::dynamic_library lib;
    static raster_api api;
    static const int32_t code = api.bind(lib, "rasterpaint.so");
    EXPECT_EQ(code, platform::bind_ok) << lib.error();
    return api;
}

test_canvas::test_canvas(int32_t width, int32_t height, const raster_api& api) : api_(api) {
    c_ = api_.createObj(width, height);
    if (c_) api_.eraseAll(c_);
}

test_canvas::~test_canvas() {
    if (c_) api_.desObj(c_);
}

int test_canvas::count() const {
    int n = 0;
    for (int y = 0; y < c_->height; ++y)
        for (int x = 0; x < c_->width; ++x) n += at(x, y) != 0;
    return n;
}

std::set<std::pair<int, int>> test_canvas::pixels() const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < c_->height; ++y)
        for (int x = 0; x < c_->width; ++x)
            if (at(x, y) != 0) s.insert({x, y});
    return s;
}

// Gaps do not show here: lo stays at the first nonzero column while hi follows the last one.
// row_count tells a full row from one with holes.
std::pair<int, int> test_canvas::row_extent(int y) const {
    int lo = -1, hi = -1;
    for (int x = 0; x < c_->width; ++x) {
        if (at(x, y) == 0) continue;
        if (lo < 0) lo = x;
        hi = x;
    }
    return {lo, hi};
}

int test_canvas::row_count(int y) const {
    int n = 0;
    for (int x = 0; x < c_->width; ++x) n += at(x, y) != 0;
    return n;
}

std::pair<int, int> test_canvas::rows_used() const {
    int lo = -1, hi = -1;
    for (int y = 0; y < c_->height; ++y) {
        if (row_count(y) == 0) continue;
        if (lo < 0) lo = y;
        hi = y;
    }
    return {lo, hi};
}

std::vector<uint8_t> test_canvas::bytes() const {
    return {c_->bits, c_->bits + static_cast<std::size_t>(c_->stride) * c_->height};
}

// Starting j at the last point includes the closing edge. Comparing both ends with y in the same
// strict way counts a shared corner once and skips horizontal edges, so yj - yi is never zero in
// the division. For a square from 10 to 20 and the point (15, 15), only the right edge lies beyond
// x, so the result flips once to true.
bool even_odd_inside(const outline& p, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

double outline_distance(const outline& p, double x, double y) {
    double best = 1e300;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [ax, ay] = p[j];
        const auto [bx, by] = p[i];
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the edge: from (13, 4) to the edge (0, 0)-(10, 0), t
        // = 1.3 becomes 1 and the distance is 5. Two equal points have zero length and use t = 0,
        // which avoids dividing by zero.
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

raster_arc arc(int32_t x, int32_t y, int32_t diameter, double start, double end, int32_t width) {
    raster_arc a;
    // Clears the whole record first, so whatever is not assigned below is zero.
    std::memset(&a, 0, sizeof a);
    a.width = width;
    a.x = x;
    a.y = y;
    a.diameter = diameter;
    a.start = start;
    a.end = end;
    return a;
}

raster_arc vertex(int32_t x, int32_t y) { return arc(x, y, 0, 0, 0); }

}  // namespace dova::test
