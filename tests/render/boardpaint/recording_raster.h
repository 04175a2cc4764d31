#pragma once

// A raster table that draws nothing and logs every call, for checking what
// the painters hand to the raster library.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/raster_canvas.h"
#include "draw_object.h"
#include "raster_binding.h"

namespace dova::test {

struct raster_call {
    std::string name;
    int32_t thread = -1;              // thread index of the thread-indexed entries
    std::vector<int32_t> ints;        // scalar arguments in order (width, height, counts, flags)
    std::vector<int32_t> points;      // x, y pairs handed over
    std::vector<raster_arc> arcs;     // raster arc records handed over
};

// The fake table; its calls land in recorded_calls().
const paint::raster_entry_table& recording_table();
std::vector<raster_call> recorded_calls();
void clear_recorded_calls();
// Calls of one entry only.
std::vector<raster_call> recorded_calls(const std::string& name);

// A draw object over the fake table: canvas w x h, logical origin at canvas
// pixel (0, 0) and the given scale.
// Destroyed with its fake canvas when it goes.
struct recording_object {
    explicit recording_object(double scale, int32_t w = 2000, int32_t h = 2000);
    ~recording_object() { paint::destroy_draw_object(std::move(object)); }
    paint::draw_object& operator*() const { return *object; }
    paint::draw_object* operator->() const { return object.get(); }
    std::unique_ptr<paint::draw_object> object;
};

}  // namespace dova::test
