#pragma once

// A real board's layer as the arrays that boardcore hands the drawing
// workers: read with the Gerber reader into the recording host, then one
// shape per flash primitive, trace, arc and region. Flash angles are left
// out; everything else is drawn as the board has it.

#include <deque>
#include <filesystem>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "common/shape_records.h"

namespace dova::test {

class fixture_board {
public:
    // Reads the Gerber file; ok() is false when it could not be read.
    explicit fixture_board(const std::filesystem::path& gerber);
    fixture_board(const fixture_board&) = delete;
    fixture_board& operator=(const fixture_board&) = delete;

    bool ok() const { return ok_; }
    // Items of dark polarity, then of clear, in file order.
    const std::vector<ints_item>& dark() const { return dark_; }
    const std::vector<ints_item>& clear() const { return clear_; }
    geo_rect bounds() const { return bounds_; }

private:
    void add(const shape_entry& e, bool dark, const geo_point* at);

    bool ok_ = false;
    geo_rect bounds_{};
    // Payloads and entries keep their addresses while items point at them.
    std::deque<shape_circle> circles_;
    std::deque<shape_center_rect> rects_;
    std::deque<shape_track> tracks_;
    std::deque<shape_arc> arcs_;
    std::deque<shape_polygon> polygons_;
    std::deque<shape_polyline> polylines_;
    std::deque<shape_arc_polygon> arc_polygons_;
    std::deque<shape_arc_polyline> arc_polylines_;
    std::deque<std::vector<geo_point>> points_;
    std::deque<std::vector<arc_vertex>> vertices_;
    std::deque<shape_entry> entries_;
    std::vector<ints_item> dark_;
    std::vector<ints_item> clear_;
};

}  // namespace dova::test
