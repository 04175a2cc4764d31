/*
 * Gives polygon tests a slow but simple answer to compare with. random_shapes makes the input,
 * raster_reference paints it cell by cell through shape_contains, and area() turns the painted
 * cells into an area that can be set beside signed_area of a result list. Painting is
 * order-dependent: a later shape overwrites the cells it covers, dark or clear. The painted area
 * is approximate, with an error that comes from the cells along the outlines.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "list/calc_list.h"
#include "list/primitives.h"

// A plain reference for polygon operations: shapes painted cell by cell
// (cell centres tested against the exact shape), areas counted in cells.
namespace polycalc::test {

// Borders count as inside for the kinds handled here. A type outside the switch contains nothing.
inline bool shape_contains(const calc_shape& s, geo_point p) {
    switch (s.type) {
    case CALC_ROUND:
        return std::hypot(p.x - s.round.centre.x, p.y - s.round.centre.y) <= s.round.diameter / 2;
    case CALC_RECT:
        return p.x >= s.rect.x1 && p.x <= s.rect.x2 && p.y >= s.rect.y1 && p.y <= s.rect.y2;
    case CALC_LINE:
        return point_segment_dist(p, s.line.p1, s.line.p2) <= s.line.width / 2;
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        // Both polygon kinds are tested against their straight-edged points, so an arc polygon is
        // only as exact as the points it holds.
        return calc_point_in_polygon(p, s.points) != 0;
    case CALC_ARC: {
        const arc_vertex& a = s.arc;
        const double r = a.diameter / 2, w = a.width / 2;
        auto at = [&](double deg) {
            const double t = deg * 0.017453292519943295;
            return geo_point{a.x + r * std::cos(t), a.y + r * std::sin(t)};
        };
        // The stroke has round caps: discs of half the width around the two end points, which
        // reach beyond the angle range tested below.
        for (const geo_point e : {at(a.start_angle), at(a.end_angle)})
            if (std::hypot(p.x - e.x, p.y - e.y) <= w) return true;
        const double d = std::hypot(p.x - a.x, p.y - a.y);
        if (d < r - w || d > r + w) return false;
        // Sorting the angles drops the drawing direction, so the arc is taken to run from the
        // smaller angle up to the larger.
        const double lo = std::min(a.start_angle, a.end_angle), hi = std::max(a.start_angle, a.end_angle);
        // atan2 answers within -180 to 180, so the angle is raised by full turns until it reaches
        // lo. For an arc from 300 to 500, a point at 40 becomes 400 and is inside, while one at
        // 200 becomes 560 and is outside.
        double ang = std::atan2(p.y - a.y, p.x - a.x) * 57.29577951308232;
        while (ang < lo) ang += 360;
        return ang <= hi;
    }
    default:
        return false;
    }
}

struct raster_reference {
    calc_box box;
    int n;
    // Cell width and height are separate, since the box need not be square. Cells are stored row
    // by row, at j * n + i.
    double cw, ch;
    std::vector<uint8_t> cells;

    // The side must be positive, and the box must have a width and a height, or paint() would
    // divide by zero.
    raster_reference(calc_box b, int side)
        : box(b), n(side), cw((b.xmax - b.xmin) / side), ch((b.ymax - b.ymin) / side),
          cells(static_cast<size_t>(side) * side, 0) {}

    // Sets (dark) or clears every cell whose centre lies in the shape.
    void paint(const calc_shape& s, bool dark) {
        calc_box sb = calc_shape_box(s);
        // The shape's box limits the work, and clamping cuts off what lies outside the grid.
        // Rounding outwards may take in a cell too many, which the centre test then rejects.
        const int i0 = std::max(0, static_cast<int>(std::floor((sb.xmin - box.xmin) / cw)));
        const int i1 = std::min(n - 1, static_cast<int>(std::ceil((sb.xmax - box.xmin) / cw)));
        const int j0 = std::max(0, static_cast<int>(std::floor((sb.ymin - box.ymin) / ch)));
        const int j1 = std::min(n - 1, static_cast<int>(std::ceil((sb.ymax - box.ymin) / ch)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (shape_contains(s, {box.xmin + (i + 0.5) * cw, box.ymin + (j + 0.5) * ch}))
                    cells[static_cast<size_t>(j) * n + i] = dark ? 1 : 0;
    }

    double area() const {
        return static_cast<double>(std::count(cells.begin(), cells.end(), 1)) * cw * ch;
    }
};

// Area of a result list: outer contours add, holes (negative tags) take away.
inline double signed_area(const calc_list& list) {
    double a = 0;
    for (const auto& s : list.shapes) a += (s->tag < 0 ? -1 : 1) * calc_shape_area(*s);
    return a;
}

// Rounds, rectangles, lines, triangles, stroked arcs and arc polygons,
// scattered over (0, 2) x (0, 2); tags 1, 2, ...
inline std::vector<shape_ptr> random_shapes(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0.2, 1.8), size(0.03, 0.25), angle(0, 360);
    std::vector<shape_ptr> out;
    for (int i = 0; i < count; ++i) {
        const geo_point c{pos(rng), pos(rng)};
        const double s = size(rng);
        shape_ptr shape;
        switch (i % 6) {
        case 0:
            shape = make_round(c, s);
            break;
        case 1:
            shape = make_rect(c.x, c.y, c.x + s, c.y + 0.6 * s);
            break;
        case 2:
            shape = make_line(c, {c.x + 2 * s, c.y + s}, 0.2 * s);
            break;
        case 3:
            shape = make_polygon(std::vector<geo_point>{c, {c.x + s, c.y + 0.2 * s}, {c.x + 0.3 * s, c.y + s}});
            break;
        case 4: {
            // The sweep runs from 100 to 220 degrees and the end angle may pass 360, so arcs that
            // wrap past the positive x axis are covered.
            const double a0 = angle(rng);
            shape = make_arc(arc_vertex{0.2 * s, c.x, c.y, 2 * s, a0, a0 + 100 + a0 / 3});
            break;
        }
        default:
            // A half disc: an arc and its chord.
            shape = make_arc_polygon(std::vector<arc_vertex>{{0, c.x, c.y, 2 * s, 0, 180}});
            break;
        }
        // Tags stay positive because signed_area reads a negative one as a hole.
        shape->tag = i + 1;
        out.push_back(std::move(shape));
    }
    return out;
}

// The pointers are borrowed: the owning vector must outlive them.
inline std::vector<calc_shape*> pointers(const std::vector<shape_ptr>& shapes) {
    std::vector<calc_shape*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
}

}  // namespace polycalc::test
