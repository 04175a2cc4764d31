/*
 * Builds lists of shapes and reads them back one at a time. Inserts and tagged adds make a shape
 * and pass it to one of two append functions, which stamp its tag, attribute words and mark. The
 * sequential readers share one cursor, so a different reader carries on where the last one
 * stopped; appending leaves the cursor alone. Data pointers given to the caller refer to storage
 * owned by the list or its shapes.
 */
#include "list/calc_list.h"

#include <algorithm>

#include "list/primitives.h"

namespace polycalc {
namespace {

// Advances the cursor past shapes that `skip` rejects; the next shape or null.
template <class Skip>
const calc_shape* next_shape(calc_list& list, Skip&& skip) {
    while (list.cursor >= 0 && static_cast<size_t>(list.cursor) < list.shapes.size()) {
        const calc_shape& s = *list.shapes[static_cast<size_t>(list.cursor)];
        // Moving on before the test consumes rejected shapes too, so the next read starts after
        // the shape returned here.
        ++list.cursor;
        if (!skip(s)) return &s;
    }
    return nullptr;
}

// A polygon of fewer than 3 points has area 0 and is rejected as well; arc polygons pass whatever
// their area.
bool negligible_polygon(const calc_shape& s) {
    return s.type == CALC_POLYGON && calc_polygon_area(s.points) <= negligible_area;
}

void put_tag(int32_t* tag, int32_t value) {
    if (tag) *tag = value;
}

}  // namespace

calc_shape& calc_list_append(calc_list& list, shape_ptr shape) {
    shape->tag = list.tag;
    shape->attr1 = list.attr1;
    shape->attr2 = list.attr2;
    shape->mark = 0;
    list.shapes.push_back(std::move(shape));
    return *list.shapes.back();
}

calc_shape& calc_list_append_tagged(calc_list& list, shape_ptr shape, int32_t tag) {
    shape->tag = tag;
    shape->attr1 = 0;
    shape->attr2 = 0;
    shape->mark = 0;
    list.shapes.push_back(std::move(shape));
    return *list.shapes.back();
}

void calc_list_insert_round(calc_list& list, geo_point centre, double diameter) {
    calc_list_append(list, make_round(centre, diameter + insert_growth_in));
}

void calc_list_insert_rect(calc_list& list, double x1, double y1, double x2, double y2) {
    auto s = make_rect(x1, y1, x2, y2);
    // make_rect has already ordered the sides, so the growth goes outward even when the caller
    // gave x1 = 2 and x2 = 1.
    s->rect.x1 -= insert_growth_in;
    s->rect.x2 += insert_growth_in;
    s->rect.y1 -= insert_growth_in;
    s->rect.y2 += insert_growth_in;
    calc_list_append(list, std::move(s));
}

void calc_list_insert_line(calc_list& list, geo_point p1, geo_point p2, double width) {
    calc_list_append(list, make_line(p1, p2, width + insert_growth_in));
}

void calc_list_insert_polygon(calc_list& list, std::span<const geo_point> points) {
    calc_list_append(list, make_polygon(points));
}

void calc_list_insert_arc_polygon(calc_list& list, std::span<const arc_vertex> vertices) {
    calc_list_append(list, make_arc_polygon(vertices));
}

void calc_list_insert_arc_polyline(calc_list& list, std::span<const arc_vertex> vertices) {
    calc_list_append(list, make_arc_polyline(vertices));
}

void calc_list_insert_arc(calc_list& list, const arc_vertex& arc) { calc_list_append(list, make_arc(arc)); }

void calc_list_add_polygon(calc_list& list, int32_t tag, std::span<const geo_point> points) {
    calc_list_append_tagged(list, make_polygon(points), tag);
}

void calc_list_add_round_tagged(calc_list& list, int32_t tag, geo_point centre, double diameter) {
    calc_list_append_tagged(list, make_round(centre, diameter), tag);
}

void calc_list_give_name(calc_list& list, std::string name) {
    list.segment_names.push_back(std::move(name));
    // This is the index the next appended shape will get, so two names given with no shape between
    // them share a start.
    list.segment_starts.push_back(static_cast<uint32_t>(list.shapes.size()));
}

void calc_list_clear(calc_list& list) {
    // Swapping with an empty vector gives the memory back, which clear() need not do. The tag and
    // attribute words stay, so later inserts inherit them.
    std::vector<shape_ptr>().swap(list.shapes);
    std::vector<geo_point>().swap(list.scratch_points);
    list.segment_names.clear();
    list.segment_starts.clear();
    list.cursor = 0;
}

int32_t calc_list_read_next(calc_list& list, const primitive_out& out, int32_t* tag) {
    const calc_shape* s = next_shape(list, negligible_polygon);
    if (!s) return 0;
    put_tag(tag, s->tag);
    return calc_shape_primitive(*s, out, nullptr);
}

int32_t calc_list_read_next_reduced(calc_list& list, const primitive_out& out, int32_t* tag) {
    const calc_shape* s = next_shape(list, negligible_polygon);
    if (!s) return 0;
    put_tag(tag, s->tag);
    switch (s->type) {
    case CALC_ROUND:
    case CALC_RECT:
    case CALC_LINE:
    case CALC_POLYGON:
        return calc_shape_primitive(*s, out, nullptr);
    // Arc polygons are reported as code 2 with their flattened points instead of their vertices.
    // Arcs and arc polylines take the default and write the tag alone.
    case CALC_ARC_POLYGON:
        if (out.data) *out.data = const_cast<geo_point*>(s->points.data());
        if (out.count) *out.count = static_cast<int32_t>(s->points.size());
        return 2;
    default:
        return 1;
    }
}

int32_t calc_list_read_next_outline(calc_list& list, geo_point** points, int32_t* tag) {
    // The test itself builds the outline, so an accepted shape's points are still in
    // scratch_points afterwards. The clear is needed because the outline function appends.
    const calc_shape* s = next_shape(list, [&](const calc_shape& shape) {
        list.scratch_points.clear();
        calc_shape_outline_points(shape, list.scratch_points);
        return list.scratch_points.size() < 3 || calc_polygon_area(list.scratch_points) <= negligible_area;
    });
    if (!s) {
        list.scratch_points.clear();
        put_tag(tag, 0);
        if (points) *points = nullptr;
        return 0;
    }
    put_tag(tag, s->tag);
    if (points) *points = list.scratch_points.data();
    return static_cast<int32_t>(list.scratch_points.size());
}

int64_t calc_list_read_next_mark(calc_list& list, int32_t* part_ref) {
    // Nothing is skipped here, so negligible polygons yield their marks too.
    const calc_shape* s = next_shape(list, [](const calc_shape&) { return false; });
    if (!s) return -1;
    if (part_ref) *part_ref = static_cast<int32_t>(s->attr2);
    return s->mark;
}

int32_t calc_list_read_at(const calc_list& list, int64_t index, const primitive_out& out, int32_t* tag) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.shapes.size()) return 0;
    const calc_shape& s = *list.shapes[static_cast<size_t>(index)];
    put_tag(tag, s.tag);
    return calc_shape_primitive(s, out, nullptr);
}

void calc_list_reset_id_sort(calc_list& list) {
    for (size_t i = 0; i < list.shapes.size(); ++i) list.shapes[i]->tag = static_cast<int32_t>(i);
}

void calc_list_walk_progress(calc_list& list, calc_progress_callback progress) {
    const uint64_t n = list.shapes.size();
    uint64_t k = 0;
    list.cursor = 0;
    while (next_shape(list, negligible_polygon)) {
        ++k;
        // n counts skipped polygons too, so 4 shapes with one skipped end at 75. The second value
        // is the remainder: n = 3 and k = 2 report 66 and 2. An empty list does not enter the
        // loop, so n is not 0 here.
        if (progress) progress(static_cast<uint32_t>(100 * k / n), static_cast<uint32_t>(100 * k % n), 0);
    }
}

}  // namespace polycalc
