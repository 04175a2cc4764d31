#pragma once

#include <string>
#include <utility>
#include <vector>

#include "list/calc_list.h"

namespace polycalc::test {

// Builds a list shape by shape with explicit tags (negative = clear), sizes
// exactly as given.
struct list_builder {
    calc_list list;

    list_builder& round(int32_t tag, double x, double y, double diameter) {
        return add(make_round({x, y}, diameter), tag);
    }
    list_builder& line(int32_t tag, geo_point a, geo_point b, double width) { return add(make_line(a, b, width), tag); }
    list_builder& rect(int32_t tag, double x1, double y1, double x2, double y2) {
        return add(make_rect(x1, y1, x2, y2), tag);
    }
    list_builder& polygon(int32_t tag, const std::vector<geo_point>& points) { return add(make_polygon(points), tag); }
    list_builder& arc(int32_t tag, const arc_vertex& a) { return add(make_arc(a), tag); }
    list_builder& arc_polygon(int32_t tag, const std::vector<arc_vertex>& v) { return add(make_arc_polygon(v), tag); }
    list_builder& arc_polyline(int32_t tag, const std::vector<arc_vertex>& v) {
        return add(make_arc_polyline(v), tag);
    }
    // Names the segment that starts with the next shape.
    list_builder& name(const std::string& n) {
        calc_list_give_name(list, n);
        return *this;
    }

private:
    list_builder& add(shape_ptr s, int32_t tag) {
        calc_list_append_tagged(list, std::move(s), tag);
        return *this;
    }
};

// A plain point of an arc path.
inline arc_vertex point_vertex(double x, double y, double width = 0) { return {width, x, y, 0, 0, 0}; }

}  // namespace polycalc::test
