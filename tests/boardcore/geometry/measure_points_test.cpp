#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/shape_measure_points.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

struct pick {
    std::string name;
    geo_rect rect;
    bool found;
    geo_point want;
};

void expect_picks(const shape_value& shape, const std::vector<pick>& picks) {
    for (const pick& p : picks) {
        SCOPED_TRACE(p.name);
        geo_point out{-7, -7};
        EXPECT_EQ(shape_measure_points_in_rect(shape, p.rect, out), p.found);
        if (!p.found) {
            EXPECT_EQ(out.x, -7.0);
            continue;
        }
        EXPECT_NEAR(out.x, p.want.x, 1e-9);
        EXPECT_NEAR(out.y, p.want.y, 1e-9);
    }
}

TEST(MeasurePoints, RectanglesAndPolygons) {
    shape_value rect;
    rect.set_rect({0, 0, 10, 10});
    expect_picks(rect, {
                           {"corner wins over a crossing edge", {-1, -1, 1, 1}, true, {0, 0}},
                           {"first corner of the chain", {-1, -1, 1, 11}, true, {0, 0}},
                           {"edge passage", {4, -1, 6, 1}, true, {5, 0}},
                           {"wholly inside", {4, 4, 6, 6}, false, {}},
                       });
    const pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    shape_value polygon;
    polygon.set_polygon(square.data(), 4);
    expect_picks(polygon, {{"closing edge of a polygon", {-1, 4, 1, 6}, true, {0, 5}}});
    std::vector<arc_vertex> plain;
    for (const geo_point p : square) plain.push_back({0, p.x, p.y, 0, 0, 0});
    shape_value arc_polygon;
    arc_polygon.set_arc_polygon(plain.data(), 4);
    expect_picks(arc_polygon, {{"no closing edge on an arc polygon", {-1, 4, 1, 6}, false, {}},
                               {"its other edges", {4, -1, 6, 1}, true, {5, 0}}});
}

TEST(MeasurePoints, WideStrokesGiveTheirCentreLine) {
    shape_value track;
    track.set_track(1, 1, {0, 0}, {10, 0}, 0);
    expect_picks(track, {
                            {"both sides crossed", {4, -2, 6, 2}, true, {5, 0}},
                            {"one side crossed", {4, 0.2, 6, 2}, true, {5, 0.5}},
                            {"inside the band, no cap", {4, -0.2, 6, 0.2}, false, {}},
                        });
    // Thin polylines along their vertices, wider ones as bands.
    const pts l{{0, 0}, {10, 0}};
    shape_value thin, wide;
    thin.set_polyline(l.data(), 2, 5e-7, 0, 0);
    wide.set_polyline(l.data(), 2, 1.0, 0, 0);
    expect_picks(thin, {{"thin", {4, -2, 6, 2}, true, {5, 0}}, {"thin, off the line", {4, 0.2, 6, 2}, false, {}}});
    expect_picks(wide, {{"wide, one side", {4, 0.2, 6, 2}, true, {5, 0.5}}});
}

TEST(MeasurePoints, CirclesAndArcs) {
    shape_value circle;
    circle.set_circle({0, 0}, 2);
    geo_point out{};
    ASSERT_TRUE(shape_measure_points_in_rect(circle, {-2, 0.9, 2, 2}, out));
    EXPECT_NEAR(out.x, 0.0, 1e-12);
    EXPECT_NEAR(out.y, 1.0, 1e-12);  // the 90-degree compass point
    // No compass point inside: the middle of the first run counted from 0 degrees.
    ASSERT_TRUE(shape_measure_points_in_rect(circle, {0.95, 0.05, 1.1, 0.3}, out));
    const double a = std::atan2(out.y, out.x) * 180 / std::numbers::pi;
    EXPECT_NEAR(std::hypot(out.x, out.y), 1.0, 1e-12);
    EXPECT_GT(a, 2.8);
    EXPECT_LT(a, 17.5);

    // A stroked arc crossed between its chords: the inner arc's run.
    shape_value arc;
    arc.set_arc(0.2, {0, 0}, 2, 0, 90);
    ASSERT_TRUE(shape_measure_points_in_rect(arc, {0.56, 0.56, 0.85, 0.85}, out));
    EXPECT_NEAR(std::hypot(out.x, out.y), 0.9, 1e-9);
    EXPECT_NEAR(std::atan2(out.y, out.x) * 180 / std::numbers::pi, 45.0, 3.0);

    // The run is the first one along the arc, its middle by index.
    const shape_arc quarter{0, 0, 0, 2, 0, 90};
    ASSERT_TRUE(arc_rect_inside_midpoint({0.5, 0.5, 2, 2}, quarter, out));
    EXPECT_NEAR(std::atan2(out.y, out.x) * 180 / std::numbers::pi, 45.0, 1.0);
    EXPECT_FALSE(arc_rect_inside_midpoint({5, 5, 6, 6}, quarter, out));

    shape_value point;
    point.set_point({0, 0});
    EXPECT_FALSE(shape_measure_points_in_rect(point, {-1, -1, 1, 1}, out));
}

TEST(MeasurePoints, CrossingMidpoints) {
    const geo_rect square{0, 0, 2, 2};
    // A click without a drag gives a pick rectangle of zero height or width,
    // or a single point: its edges of length zero have no crossing of their
    // own (a division by their zero length would give NaN).
    const geo_rect flat{0, 1, 2, 1}, upright{1, 0, 1, 2}, point{1, 1, 1, 1};
    struct row {
        std::string name;
        geo_rect r;
        geo_point s, m;
        bool found;
        geo_point want;
    } rows[] = {
        {"through left and right", square, {-1, 1}, {3, 1}, true, {1, 1}},
        {"through left and top", square, {-0.5, 1}, {1, 2.5}, true, {0.25, 1.75}},
        {"one crossing only", square, {-1, 1}, {1, 1}, false, {}},
        {"exactly through a corner", square, {-1, 1}, {1, 3}, false, {}},
        // Along the bottom edge: no single crossing there, and the search goes on.
        {"along an edge", square, {-1, 0}, {3, 0}, false, {}},
        {"zero height, crossed", flat, {1, 0}, {1, 2}, true, {1, 1}},
        {"zero width, crossed", upright, {0, 1}, {2, 1}, true, {1, 1}},
        {"zero height, run along", flat, {-1, 1}, {3, 1}, false, {}},
        {"zero width, run along", upright, {1, -1}, {1, 3}, false, {}},
        {"a point on the segment", point, {0, 0}, {2, 2}, false, {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        geo_point out{-7, -7};
        EXPECT_EQ(segment_rect_crossing_midpoint(c.r, c.s, c.m, out), c.found);
        if (c.found) {
            EXPECT_NEAR(out.x, c.want.x, 1e-12);
            EXPECT_NEAR(out.y, c.want.y, 1e-12);
        } else {
            EXPECT_EQ(out.x, -7.0);
        }
    }

    // The same picks on shapes: a key point under a click is found, an edge
    // under a flat pick gives its crossing.
    shape_value rect;
    rect.set_rect({0, 0, 10, 10});
    expect_picks(rect, {
                           {"click on a corner", {10, 10, 10, 10}, true, {10, 10}},
                           {"flat pick across an edge", {-1, 5, 1, 5}, true, {0, 5}},
                           {"upright pick across an edge", {5, -1, 5, 1}, true, {5, 0}},
                           {"click on an edge", {5, 0, 5, 0}, false, {}},
                       });
}

}  // namespace
