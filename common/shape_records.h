#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geo_types.h"

// Primitive shape payloads. boardcore hands a shape to the drawing and
// calculation libraries as a shape_entry (type, payload pointer) whose payload
// has exactly the layout below: natural alignment with the padding shown.
// These records are read across library boundaries; boardcore alone allocates
// and frees them (see boardcore/geometry/shape.h).

inline constexpr int32_t SHAPE_NONE = 0;
inline constexpr int32_t SHAPE_POINT = 2;         // payload geo_point
inline constexpr int32_t SHAPE_RECT = 3;          // geo_rect by two corners, stored as given
inline constexpr int32_t SHAPE_CENTER_RECT = 4;   // shape_center_rect
inline constexpr int32_t SHAPE_CIRCLE = 5;        // shape_circle
inline constexpr int32_t SHAPE_TRACK = 6;         // shape_track
inline constexpr int32_t SHAPE_ARC = 7;           // shape_arc
inline constexpr int32_t SHAPE_POLYLINE = 8;      // shape_polyline
inline constexpr int32_t SHAPE_POLYGON = 9;       // shape_polygon
inline constexpr int32_t SHAPE_ARC_POLYLINE = 10; // shape_arc_polyline
inline constexpr int32_t SHAPE_ARC_POLYGON = 11;  // shape_arc_polygon

// True for the type codes that carry a payload; every other value is handled
// like an empty shape.
constexpr bool shape_type_known(int32_t type) { return type >= SHAPE_POINT && type <= SHAPE_ARC_POLYGON; }

struct shape_center_rect {
    double cx = 0.0;
    double cy = 0.0;
    double width = 0.0;
    double height = 0.0;
};
static_assert(sizeof(shape_center_rect) == 32);

struct shape_circle {
    double cx = 0.0;
    double cy = 0.0;
    double diameter = 0.0;
};
static_assert(sizeof(shape_circle) == 24);

// One stroked segment. w is the stroke width (x extent of a rectangular pen),
// h the y extent of a rectangular pen; rect_pen 0 means a round pen of diameter w.
struct shape_track {
    double w = 0.0;
    double h = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int32_t rect_pen = 0;
    int32_t pad_ = 0;
};
static_assert(sizeof(shape_track) == 56);
static_assert(offsetof(shape_track, rect_pen) == 48);

// One stroked arc, counter-clockwise from start to end (start <= end). Same
// layout as one arc_vertex, so it can be flattened as a one-element path.
struct shape_arc {
    double width = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double diameter = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
};
static_assert(sizeof(shape_arc) == sizeof(arc_vertex));
static_assert(offsetof(shape_arc, cx) == offsetof(arc_vertex, x));
static_assert(offsetof(shape_arc, end_angle) == offsetof(arc_vertex, end_angle));

struct shape_polyline {
    double w = 0.0;
    double h = 0.0;
    int32_t count = 0;
    int32_t pad0_ = 0;
    geo_point* points = nullptr;  // count points, owned by the payload
    int32_t rect_pen = 0;
    int32_t pad1_ = 0;
};
static_assert(sizeof(shape_polyline) == 40);
static_assert(offsetof(shape_polyline, count) == 16);
static_assert(offsetof(shape_polyline, points) == 24);
static_assert(offsetof(shape_polyline, rect_pen) == 32);

// Filled polygon; the closing point is not repeated.
struct shape_polygon {
    int32_t count = 0;
    int32_t pad_ = 0;
    geo_point* points = nullptr;  // owned by the payload
};
static_assert(sizeof(shape_polygon) == 16);
static_assert(offsetof(shape_polygon, points) == 8);

struct shape_arc_polyline {
    int32_t count = 0;
    int32_t pad_ = 0;
    double width = 0.0;               // stroke width of the whole path
    arc_vertex* vertices = nullptr;   // owned by the payload
};
static_assert(sizeof(shape_arc_polyline) == 24);
static_assert(offsetof(shape_arc_polyline, width) == 8);
static_assert(offsetof(shape_arc_polyline, vertices) == 16);

struct shape_arc_polygon {
    int32_t count = 0;
    int32_t pad_ = 0;
    arc_vertex* vertices = nullptr;   // owned by the payload
};
static_assert(sizeof(shape_arc_polygon) == 16);
static_assert(offsetof(shape_arc_polygon, vertices) == 8);

// The pair a shape list stores per shape and the drawing library receives.
struct shape_entry {
    int32_t type = SHAPE_NONE;
    int32_t pad_ = 0;
    void* payload = nullptr;
};
static_assert(sizeof(shape_entry) == 16);
static_assert(offsetof(shape_entry, type) == 0);
static_assert(offsetof(shape_entry, payload) == 8);
