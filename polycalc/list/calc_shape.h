#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace polycalc {

// Kind codes of a calculation shape. The values cross the library boundary
// (readers return them), so they are fixed.
enum calc_shape_type : uint32_t {
    CALC_ROUND = 1,
    CALC_RECT = 2,
    CALC_LINE = 3,
    CALC_POLYGON = 4,
    CALC_ARC_POLYGON = 5,
    CALC_ARC = 7,
    CALC_ARC_POLYLINE = 21,
};

// Bounding box in the order xmin, xmax, ymin, ymax. Not the geo_rect order:
// the library's routines and records all use this one.
struct calc_box {
    double xmin = 1e9;
    double xmax = -1e9;
    double ymin = 1e9;
    double ymax = -1e9;

    bool is_empty() const { return xmin > xmax || ymin > ymax; }
    void add(geo_point p);
    void add(const calc_box& other);
    void grow(double by);
};

struct round_payload {
    geo_point centre;
    double diameter;
};
// x1 and y1 are the low sides; inserts keep them ordered.
struct rect_payload {
    double x1, x2, y1, y2;
};
// A band of the width around the segment, with round ends.
struct line_payload {
    geo_point p1, p2;
    double width;
};

// One calculation shape: a header every operation reads (kind, tag, the
// caller's attribute words, a scratch mark) and the payload of its kind.
// A negative tag is a clear shape (a hole); zero or positive is dark.
struct calc_shape {
    calc_shape_type type = CALC_ROUND;
    int32_t tag = 0;
    uint32_t attr1 = 0;
    uint32_t attr2 = 0;
    int64_t mark = 0;

    union {
        round_payload round;
        rect_payload rect;
        line_payload line;
        arc_vertex arc;  // CALC_ARC: width, centre, diameter, start and end angle
    };
    // CALC_POLYGON: its points. CALC_ARC_POLYGON and CALC_ARC_POLYLINE: the
    // flattened points of `vertices`. Kept as a vector so readers can hand
    // out a pointer that lives as long as the shape.
    std::vector<geo_point> points;
    std::vector<arc_vertex> vertices;
    // Box of the path kinds and of arcs, computed when the shape is built
    // (rounds, rectangles and lines are boxed on the fly).
    calc_box bounds;

    calc_shape() : arc{} {}
};

using shape_ptr = std::unique_ptr<calc_shape>;

// Builders. Each computes the stored box; tags and attributes are the caller's.
shape_ptr make_round(geo_point centre, double diameter);
// Corners in any order; the record keeps x1 <= x2 and y1 <= y2.
shape_ptr make_rect(double x1, double y1, double x2, double y2);
shape_ptr make_line(geo_point p1, geo_point p2, double width);
shape_ptr make_polygon(std::span<const geo_point> points);
shape_ptr make_arc_polygon(std::span<const arc_vertex> vertices);
shape_ptr make_arc_polyline(std::span<const arc_vertex> vertices);
shape_ptr make_arc(const arc_vertex& arc);

// Flattens `vertices` into `points` and sets the box; for an arc polyline the
// box also takes in half the widest stroke.
void calc_arc_path_init(calc_shape& shape);

// Deep copy of kinds 1 to 5 and 7 with the same tag (attributes and mark 0);
// null for any other kind.
shape_ptr calc_shape_copy(const calc_shape& shape);

// c -> (c + offset) * s for coordinates, size -> size * s.
void calc_shape_shift_scale(calc_shape& shape, geo_point offset, double s);
// c -> c * s + offset for coordinates, size -> size * s.
void calc_shape_scale_shift(calc_shape& shape, geo_point offset, double s);

bool calc_boxes_overlap(const calc_shape& a, const calc_shape& b);
// The box of a lies within the box of b grown by 1e-9.
bool calc_box_inside(const calc_shape& a, const calc_shape& b);
bool calc_shapes_equal(const calc_shape& a, const calc_shape& b);
// a lies inside b.
bool calc_shape_inside(const calc_shape& a, const calc_shape& b);
// 0 apart, 1 touching, 2 a inside b, 3 b inside a.
int calc_shapes_relation(const calc_shape& a, const calc_shape& b);

double calc_polygon_area(std::span<const geo_point> points);
double calc_shape_area(const calc_shape& shape);

// Out-parameters of the list readers; any of them may be null.
struct primitive_out {
    geo_point* a = nullptr;
    geo_point* b = nullptr;
    double* va = nullptr;
    double* vb = nullptr;
    void** data = nullptr;
    int32_t* count = nullptr;
};
// Writes the kind's values and returns the reader's kind code (round 1,
// polygon 2, line 3, rectangle 4, arc polygon 5, arc 7, arc polyline 21,
// anything else 1 with nothing written). `area` is 1 except for polygons.
int32_t calc_shape_primitive(const calc_shape& shape, const primitive_out& out, double* area);

// The closed outline of the shape as points (nothing for arcs and arc
// polylines); appended to `out`.
void calc_shape_outline_points(const calc_shape& shape, std::vector<geo_point>& out);

}  // namespace polycalc
