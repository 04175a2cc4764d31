/*
 * Works out which canvas rows a record can ink, erring towards too many. extent_of reduces the
 * shape to a logical y range plus a reach for pens and radii, and gives up by clearing known.
 * record_rows then moves the range by the record's position, maps it through the view, widens it
 * by the reach and the slack, and clamps it to the canvas. Whatever cannot be bounded falls back
 * to every row.
 */
#include "band_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/draw_records.h"

namespace dova::paint {

namespace {

// Pens and radii round to whole pixels, even pens sit half a pixel off
// their line, and the smallest pen is a pixel wide: a few rows cover all.
constexpr double slack_rows = 4.0;

// A logical y range and what reaches beyond it (a pen's half width or a
// radius), in logical units.
struct y_extent {
    // The range starts inside out, so an extent that never took a y stays infinite and ends up as
    // every row.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    double reach = 0.0;
    bool known = true;

    void take(double y) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    void reach_at_least(double r) { reach = std::max(reach, std::fabs(r)); }
    template <class Points> void take_points(const Points* p, int32_t count) {
        if (!p || count <= 0) {
            known = false;
            return;
        }
        for (int32_t i = 0; i < count; ++i) take(p[i].y);
    }
};

y_extent extent_of(const shape_entry& e) {
    y_extent x;
    switch (e.type) {
        case SHAPE_POINT:
            x.take(static_cast<const geo_point*>(e.payload)->y);
            break;
        case SHAPE_RECT: {
            const auto* r = static_cast<const geo_rect*>(e.payload);
            x.take(r->y1);
            x.take(r->y2);
            break;
        }
        case SHAPE_CENTER_RECT: {
            const auto* r = static_cast<const shape_center_rect*>(e.payload);
            x.take(r->cy);
            x.reach_at_least(r->height / 2);
            break;
        }
        case SHAPE_CIRCLE: {
            const auto* c = static_cast<const shape_circle*>(e.payload);
            x.take(c->cy);
            x.reach_at_least(c->diameter / 2);
            break;
        }
        case SHAPE_TRACK: {
            const auto* t = static_cast<const shape_track*>(e.payload);
            x.take(t->y1);
            x.take(t->y2);
            // The pen may differ in width and height, so the larger side counts.
            x.reach_at_least(std::max(std::fabs(t->w), std::fabs(t->h)) / 2);
            break;
        }
        case SHAPE_ARC: {
            // Taken as the full circle about the centre whatever part of it is swept, which can
            // only widen the range.
            const auto* a = static_cast<const shape_arc*>(e.payload);
            x.take(a->cy);
            x.reach_at_least(std::fabs(a->diameter) / 2 + std::fabs(a->width) / 2);
            break;
        }
        case SHAPE_POLYLINE: {
            const auto* l = static_cast<const shape_polyline*>(e.payload);
            x.take_points(l->points, l->count);
            x.reach_at_least(std::max(std::fabs(l->w), std::fabs(l->h)) / 2);
            break;
        }
        case SHAPE_POLYGON: {
            const auto* p = static_cast<const shape_polygon*>(e.payload);
            x.take_points(p->points, p->count);
            break;
        }
        case DRAW_SHAPE_TURNED_RECT: {
            geo_point corners[4];
            if (turned_rect_corners(*static_cast<const turned_rect_record*>(e.payload), corners))
                x.take_points(corners, 4);
            else
                x.known = false;
            break;
        }
        case SHAPE_ARC_POLYLINE:
        case SHAPE_ARC_POLYGON: {
            const bool stroked = e.type == SHAPE_ARC_POLYLINE;
            // Both pointers view the same payload; only the one that matches the type is read.
            const auto* path = static_cast<const shape_arc_polyline*>(e.payload);
            const auto* ring = static_cast<const shape_arc_polygon*>(e.payload);
            const arc_vertex* v = stroked ? path->vertices : ring->vertices;
            const int32_t count = stroked ? path->count : ring->count;
            x.take_points(v, count);
            // Every element may be an arc about its point, with its own pen.
            double widest = 0.0;
            // take_points has already cleared known for a null array, but the loop still needs its
            // own null test.
            for (int32_t i = 0; v && i < count; ++i)
                widest = std::max(widest, std::fabs(v[i].diameter) / 2 + std::fabs(v[i].width) / 2);
            // With a vertex of diameter 10 and width 2 the reach is 6; a stroked path of width 4
            // makes it 8.
            x.reach_at_least(widest + (stroked ? std::fabs(path->width) / 2 : 0.0));
            break;
        }
        default:
            x.known = false;
            break;
    }
    return x;
}

}  // namespace

// For a circle at cy 10 with diameter 4, scale 0.5 and oy 100, the centre is row 120 and the reach
// 2 / 0.5 + 4 = 8, giving rows 112 to 128.
row_span record_rows(const view_transform& v, const ints_item& item) {
    // One row past the canvas on both sides, the same limits that clamp_row uses.
    const row_span every_row{-1, v.canvas_height};
    // lo above hi is the empty span.
    if (!item.shape) return {1, 0};  // drawn as nothing
    if (!item.shape->payload) return every_row;
    const y_extent x = extent_of(*item.shape);
    // Scales are logical units per pixel, so dividing by the smallest gives the largest reach in
    // pixels.
    const double finest = std::min({std::fabs(v.scale), std::fabs(v.scale_x), std::fabs(v.scale_y)});
    if (!x.known || !(finest > 0.0) || v.scale_y == 0.0) return every_row;
    const double dy = item.positioned ? item.position.y : 0.0;
    const double a = (x.lo + dy) / v.scale_y + v.oy;
    const double b = (x.hi + dy) / v.scale_y + v.oy;
    const double reach = x.reach / finest + slack_rows;
    // The order of a and b depends on the sign of scale_y, so both ends are picked by min and max.
    const double lo = std::floor(std::min(a, b) - reach);
    const double hi = std::ceil(std::max(a, b) + reach);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return every_row;
    // Clamping happens before the cast because converting a double outside the int32 range is
    // undefined. A shape wholly off one side collapses to -1 or to the canvas height.
    const auto clamp_row = [&v](double row) {
        return static_cast<int32_t>(std::clamp(row, -1.0, static_cast<double>(v.canvas_height)));
    };
    return {clamp_row(lo), clamp_row(hi)};
}

}  // namespace dova::paint
