#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "list/calc_shape.h"
#include "list/progress.h"

namespace polycalc {

// An object list: shapes in insertion order plus the tag and attribute
// words that inserted shapes inherit. Callers fill one, hand it to an
// operation and read results back through the cursor.
struct calc_list {
    std::vector<shape_ptr> shapes;
    std::vector<std::string> segment_names;
    // For each name, the shape count when it was given (never decreasing).
    std::vector<uint32_t> segment_starts;
    int32_t tag = 0;
    uint32_t attr1 = 0;
    uint32_t attr2 = 0;
    int32_t cursor = 0;
    // Outline handed out by read_next_outline; valid until the next such read.
    std::vector<geo_point> scratch_points;
};

// Inserts grow rounds, rectangles and lines by this much so that shapes that
// exactly abut still touch after rounding [inch].
inline constexpr double insert_growth_in = 1e-8;
// Polygons of this area or less are passed over by the readers [inch^2].
inline constexpr double negligible_area = 1e-7;

// Appends the shape with the list's tag and attribute words; returns it.
calc_shape& calc_list_append(calc_list& list, shape_ptr shape);
// Appends with an explicit tag, attribute words 0.
calc_shape& calc_list_append_tagged(calc_list& list, shape_ptr shape, int32_t tag);

void calc_list_insert_round(calc_list& list, geo_point centre, double diameter);
void calc_list_insert_rect(calc_list& list, double x1, double y1, double x2, double y2);
void calc_list_insert_line(calc_list& list, geo_point p1, geo_point p2, double width);
void calc_list_insert_polygon(calc_list& list, std::span<const geo_point> points);
void calc_list_insert_arc_polygon(calc_list& list, std::span<const arc_vertex> vertices);
void calc_list_insert_arc_polyline(calc_list& list, std::span<const arc_vertex> vertices);
void calc_list_insert_arc(calc_list& list, const arc_vertex& arc);

// Builders of the operations: explicit tag, no growth.
void calc_list_add_polygon(calc_list& list, int32_t tag, std::span<const geo_point> points);
void calc_list_add_round_tagged(calc_list& list, int32_t tag, geo_point centre, double diameter);

void calc_list_give_name(calc_list& list, std::string name);
// Releases everything the list owns and leaves it empty and reusable.
void calc_list_clear(calc_list& list);

// Sequential reads from the cursor; 0 once past the end.
int32_t calc_list_read_next(calc_list& list, const primitive_out& out, int32_t* tag);
int32_t calc_list_read_next_reduced(calc_list& list, const primitive_out& out, int32_t* tag);
// Next shape with a closed outline of 3 points or more and some area; its
// point count, 0 at the end (then *points is null and *tag 0).
int32_t calc_list_read_next_outline(calc_list& list, geo_point** points, int32_t* tag);
// Mark of the shape at the cursor, -1 at the end. `part_ref`, when given,
// receives the shape's attribute word 2 (the caller's 1-based reference).
int64_t calc_list_read_next_mark(calc_list& list, int32_t* part_ref);
// The shape at `index` without moving the cursor or skipping; 0 outside.
int32_t calc_list_read_at(const calc_list& list, int64_t index, const primitive_out& out, int32_t* tag);
// Tags every shape with its index (all become dark).
void calc_list_reset_id_sort(calc_list& list);
// Walks the list from its first shape (the cursor ends past the last) and
// reports 100 k / n for the k-th shape that is not a negligible polygon.
void calc_list_walk_progress(calc_list& list, calc_progress_callback progress);

}  // namespace polycalc
