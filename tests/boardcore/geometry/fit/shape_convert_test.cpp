/*
 * Checks the conversions of a shape_value: to_region turns it into a filled area,
 * to_outline_stroke into a path around its edge, and fit_arcs_to replaces runs of points by arcs.
 * The first two change the shape in place, so tests build a fresh shape for each call and note the
 * type beforehand; fit_arcs_to writes to a separate output. Results are read back as points or as
 * arc elements, then compared by count, position, closure and area. A table covers the shape
 * types, and later tests look closely at corner order, arc bands, closing vertices and fitting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "geometry/arc_fit.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape.h"
#include "geometry/shape_measures.h"
#include "../shape_arrays.h"

using namespace dova::boardcore;

namespace {

constexpr double pi = std::numbers::pi;
using pts = std::vector<geo_point>;
using path = std::vector<arc_vertex>;

// Runs a setter on a new shape and returns it, so that a shape can be built inside a single
// expression, as the table rows and the array of shapes below need.
shape_value make(const std::function<void(shape_value&)>& set) {
    shape_value s;
    set(s);
    return s;
}

using test::points_of;
using test::vertices_of;

void expect_points(const pts& got, const pts& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
}

// The element's start and end points on its circle.
geo_point start_of(const arc_vertex& v) { return arc_vertex_start_point(v); }
geo_point end_of(const arc_vertex& v) { return arc_vertex_end_point(v); }

// Looser than expect_points, since these positions may come from angles and diameters and carry
// rounding from the trigonometry.
void expect_near(geo_point a, geo_point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

// A closed arc path runs on: every element starts where the one before ended.
void expect_closed_chain(const path& v) {
    // Element 0 is compared with the last one: with four elements, (0 + 4 - 1) % 4 = 3. Adding the
    // size before subtracting keeps the unsigned index from wrapping, and an empty path never
    // reaches the modulo.
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        expect_near(start_of(v[i]), end_of(v[(i + v.size() - 1) % v.size()]));
    }
}

// One shape with its expected type and size after each conversion. The shape is a function rather
// than a value because conversions work in place and each check needs an untouched one. A size of
// 0 also stands for a shape with neither points nor elements, such as the hairline track.
struct case_row {
    const char* name;
    shape_value (*shape)();
    int32_t region_type;  // after to_region
    size_t region_size;   // points or elements
    int32_t outline_type; // after to_outline_stroke
    size_t outline_size;
};

// An outline often has one entry more than the region, to close it: a rectangle gives 4 points,
// then 5. Circles and round tracks keep their count, as their arcs already end where they began.
// Tracks 2e-6 wide are converted, while those 1e-6 wide stay tracks. The three-point polyline is
// already a path, so its outline is its own 3 points, but the two-point one is treated like a
// round track.
const case_row rows[] = {
    {"rect", [] { return make([](shape_value& s) { s.set_rect({2, 1, 0, 0}); }); }, SHAPE_POLYGON, 4, SHAPE_POLYLINE, 5},
    {"centre rect", [] { return make([](shape_value& s) { s.set_center_rect({1, 1}, 2, 1); }); }, SHAPE_POLYGON, 4,
     SHAPE_POLYLINE, 5},
    {"circle", [] { return make([](shape_value& s) { s.set_circle({1, 1}, 2); }); }, SHAPE_ARC_POLYGON, 2,
     SHAPE_ARC_POLYLINE, 2},
    {"round track", [] { return make([](shape_value& s) { s.set_track(2e-6, 2e-6, {0, 0}, {1, 1}, 0); }); },
     SHAPE_ARC_POLYGON, 3, SHAPE_ARC_POLYLINE, 3},
    {"hairline track", [] { return make([](shape_value& s) { s.set_track(1e-6, 1e-6, {0, 0}, {1, 1}, 0); }); },
     SHAPE_TRACK, 0, SHAPE_TRACK, 0},
    {"square pen track", [] { return make([](shape_value& s) { s.set_track(0.2, 0.1, {0, 0}, {1, 0}, 1); }); },
     SHAPE_POLYGON, 5, SHAPE_POLYLINE, 5},
    {"square pen slant", [] { return make([](shape_value& s) { s.set_track(0.2, 0.1, {0, 0}, {1, 1}, 1); }); },
     SHAPE_POLYGON, 7, SHAPE_POLYLINE, 7},
    {"stroked arc", [] { return make([](shape_value& s) { s.set_arc(0.1, {0, 0}, 2, 0, 90); }); }, SHAPE_ARC_POLYGON,
     4, SHAPE_ARC_POLYLINE, 4},
    {"two-point polyline", [] {
         const pts p{{0, 0}, {1, 0}};
         return make([&](shape_value& s) { s.set_polyline(p.data(), 2, 0.1, 0, 0); });
     },
     SHAPE_ARC_POLYGON, 3, SHAPE_ARC_POLYLINE, 3},
    {"three-point polyline", [] {
         const pts p{{0, 0}, {1, 0}, {1, 1}};
         return make([&](shape_value& s) { s.set_polyline(p.data(), 3, 0.1, 0, 0); });
     },
     SHAPE_ARC_POLYGON, 4, SHAPE_POLYLINE, 3},
    {"polygon", [] {
         const pts p{{0, 0}, {1, 0}, {1, 1}};
         return make([&](shape_value& s) { s.set_polygon(p.data(), 3); });
     },
     SHAPE_POLYGON, 3, SHAPE_POLYLINE, 4},
    {"empty polygon", [] { return make([](shape_value& s) { s.set_polygon(nullptr, 0); }); }, SHAPE_POLYGON, 0,
     SHAPE_POLYLINE, 0},
    {"arc polyline", [] {
         // A plain vertex at the origin, then a quarter arc of diameter 1 about (1, 0). Plain
         // vertices are written with zero diameter and angles.
         const path v{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 90}};
         return make([&](shape_value& s) { s.set_arc_polyline(v.data(), 2, 0.1); });
     },
     SHAPE_ARC_POLYLINE, 2, SHAPE_ARC_POLYLINE, 2},
    {"arc polygon", [] {
         // Two half circles about the origin; the outline adds a closing vertex, hence 2 elements
         // and then 3.
         const path v{{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
         return make([&](shape_value& s) { s.set_arc_polygon(v.data(), 2); });
     },
     SHAPE_ARC_POLYGON, 2, SHAPE_ARC_POLYLINE, 3},
};

// Tries points first and falls back to arc elements, so one number serves both families of shapes.
// An empty polygon also takes the fallback and must come out as 0.
size_t size_of(const shape_value& s) {
    const pts p = points_of(s);
    return p.empty() ? vertices_of(s).size() : p.size();
}

TEST(ShapeConvert, RegionAndOutlineTable) {
    for (const case_row& r : rows) {
        SCOPED_TRACE(r.name);
        shape_value region = r.shape();
        // Read before to_region, which may change the type; the outline checks below need the
        // original one.
        const int32_t type = region.type();
        region.to_region();
        EXPECT_EQ(region.type(), r.region_type);
        EXPECT_EQ(size_of(region), r.region_size);

        shape_value outline = r.shape();
        // The kind argument is the shape's type counted from SHAPE_RECT, and it must agree with
        // the shape for anything to happen.
        outline.to_outline_stroke(type - SHAPE_RECT);
        EXPECT_EQ(outline.type(), r.outline_type);
        EXPECT_EQ(size_of(outline), r.outline_size);
        // Only a polyline produced by the conversion must have lost its pen and be closed. A
        // source polyline is skipped, since it may stay as it was, open and with its own width.
        if (const auto* l = outline.payload_as<shape_polyline>(); l && type != SHAPE_POLYLINE) {
            EXPECT_EQ(l->w, 0.0);
            EXPECT_EQ(l->h, 0.0);
            EXPECT_EQ(l->rect_pen, 0);
            const pts p = points_of(outline);
            if (!p.empty()) expect_near(p.front(), p.back());
        }
        // The two-point polyline is checked here as well, because its outline is an arc polyline
        // although its source was not.
        if (const auto* l = outline.payload_as<shape_arc_polyline>(); l && type != SHAPE_ARC_POLYLINE) {
            EXPECT_EQ(l->width, 0.0);
            const path v = vertices_of(outline);
            expect_near(start_of(v.front()), end_of(v.back()));
        }
        // A kind that does not belong to the shape's type changes nothing.
        shape_value wrong = r.shape();
        wrong.to_outline_stroke(type - SHAPE_RECT + 1);
        EXPECT_TRUE(wrong.equals(r.shape()));
    }
}

// A round-pen path of several points becomes its swept outline: the
// flattened outline covers the stroke's area as the measures compute it.
// Paths whose outline would overlap itself stay paths.
TEST(ShapeConvert, WidePathBecomesItsOutline) {
    struct row {
        const char* name;
        pts points;
        double width;
        bool converted;
    };
    // The repeated point gives a segment of zero length and the straight run a joint without a
    // turn; both must still convert. The ring's ends meet, and the last leg of the crossing path,
    // from (1, 1) to (1, -1), cuts the first at (1, 0), so these two stay as they are.
    const row rows[] = {
        {"corner", {{0, 0}, {1, 0}, {1, 1}}, 0.1, true},
        {"zigzag", {{0, 0}, {1, 0.3}, {2, -0.2}, {3, 0.5}, {3.2, 2}}, 0.05, true},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, 0.1, true},
        {"straight run", {{0, 0}, {1, 0}, {2, 0}}, 0.1, true},
        {"closed ring", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0.1, false},
        {"crossing itself", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, -1}}, 0.1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const int32_t n = static_cast<int32_t>(r.points.size());
        shape_value s;
        s.set_polyline(r.points.data(), n, r.width, 0, 0);
        s.to_region();
        if (!r.converted) {
            EXPECT_EQ(s.type(), SHAPE_POLYLINE);
            expect_points(points_of(s), r.points);
            continue;
        }
        ASSERT_EQ(s.type(), SHAPE_ARC_POLYGON);
        const path v = vertices_of(s);
        pts flat;
        append_flattened_path(v.data(), static_cast<int32_t>(v.size()), flat);
        const double area = polygon_area(static_cast<int32_t>(flat.size()), flat.data());
        // The flattened outline replaces arcs by chords, so its area is only close to the computed
        // stroke area, hence the wide tolerance.
        EXPECT_NEAR(area, polyline_stroke_area(r.points, r.width), 1e-4);
        // Area alone would accept an outline of the right size in the wrong place; the path's own
        // points must also lie inside it.
        for (const geo_point& q : r.points) EXPECT_TRUE(point_in_polygon(q, flat.data(), static_cast<int32_t>(flat.size())));
    }
}

TEST(ShapeConvert, RectKeepsStoredCornerOrder) {
    shape_value s;
    s.set_rect({2, 1, 0, 0});
    s.to_region();
    // The corners start at the stored first corner (2, 1) and change x first, then y. They are not
    // rearranged to begin at the smallest corner.
    expect_points(points_of(s), {{2, 1}, {0, 1}, {0, 0}, {2, 0}});
}

TEST(ShapeConvert, ArcAnglesPutInOrder) {
    shape_value hair;
    hair.set_arc(0.0, {0, 0}, 2, 0, 0);
    // The angles are written straight into the payload so that the reversed pair 90, 10 reaches
    // to_region whatever set_arc does with its arguments. With zero width the shape stays an arc
    // and only the angles are exchanged.
    shape_arc* a = const_cast<shape_arc*>(hair.payload_as<shape_arc>());
    a->start_angle = 90;
    a->end_angle = 10;
    hair.to_region();
    ASSERT_EQ(hair.type(), SHAPE_ARC);
    EXPECT_EQ(hair.payload_as<shape_arc>()->start_angle, 10);
    EXPECT_EQ(hair.payload_as<shape_arc>()->end_angle, 90);

    // The band runs inner arc, end cap, outer arc back, start cap.
    shape_value band;
    band.set_arc(0.2, {1, 1}, 2, 0, 90);
    band.to_region();
    const path v = vertices_of(band);
    ASSERT_EQ(v.size(), 4u);
    // Half the width goes to each side of the arc, so diameter 2 becomes 2 - 0.2 and 2 + 0.2.
    // About the centre (1, 1), the inner arc starts at 1 + 0.9 = 1.9 in x, and the outer one, run
    // backwards, starts at the 90 degree end, 1 + 1.1 = 2.1 in y.
    EXPECT_NEAR(v[0].diameter, 1.8, 1e-12);
    EXPECT_NEAR(v[2].diameter, 2.2, 1e-12);
    expect_near(start_of(v[0]), {1.9, 1});
    expect_near(start_of(v[2]), {1, 2.1});
    expect_closed_chain(v);
}

TEST(ShapeConvert, ArcPolygonOutlineClosing) {
    // First element an arc: closed by a plain vertex at its start.
    const path arcs{{0, 0, 0, 2, 0, 180}, {0, 0, 0, 2, 180, 360}};
    shape_value a;
    a.set_arc_polygon(arcs.data(), 2);
    a.to_outline_stroke(SHAPE_ARC_POLYGON - SHAPE_RECT);
    path v = vertices_of(a);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(arc_vertex_is_plain(v[2]));
    // The first arc has radius 1 about the origin and starts at angle 0, which puts the closing
    // vertex at (1, 0).
    expect_near({v[2].x, v[2].y}, {1, 0});

    // First element a plain vertex: closed by a copy of it.
    const path plain{{0, 3, 4, 0, 0, 0}, {0, 0, 0, 2, 0, 90}};
    shape_value b;
    b.set_arc_polygon(plain.data(), 2);
    b.to_outline_stroke(SHAPE_ARC_POLYGON - SHAPE_RECT);
    v = vertices_of(b);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].x, 3);
    EXPECT_EQ(v[2].y, 4);
}

// Points run counterclockwise from (r, 0), and the first is not repeated at the end; a caller that
// needs a closed polyline must add it.
pts circle_points(int n, double r) {
    pts p;
    for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * pi * i / n), r * std::sin(2 * pi * i / n)});
    return p;
}

TEST(ShapeConvert, FitArcsTo) {
    // Both settings are made outside the shape and are not arguments of fit_arcs_to, so they have
    // to come before the first fit. They hold for all the fits below.
    set_arc_fit_tolerance(0.0005);
    set_arc_fit_max_angle(6.0);
    const pts ring = circle_points(72, 1.0);

    // A polyline whose ends meet: fitted as a circle, into an arc polyline of
    // its width that ends where it began; the source keeps its points.
    pts closed_ring = ring;
    closed_ring.push_back(ring.front());
    shape_value line;
    // The third argument, 0.01, is what the fitted arc polyline must carry as its width, not the
    // 0.02 at the end.
    line.set_polyline(closed_ring.data(), 73, 0.01, 1, 0.02);
    shape_value out;
    ASSERT_TRUE(line.fit_arcs_to(out));
    expect_points(points_of(line), closed_ring);
    ASSERT_EQ(out.type(), SHAPE_ARC_POLYLINE);
    EXPECT_EQ(out.payload_as<shape_arc_polyline>()->width, 0.01);
    const path ring_path = vertices_of(out);
    ASSERT_EQ(ring_path.size(), 3u);
    expect_near(end_of(ring_path.back()), start_of(ring_path.front()));
    // The circle is already complete after element 1; the last of the three elements ends at the
    // same point.
    expect_near(end_of(ring_path[1]), start_of(ring_path.front()));

    // An open polyline keeps its ends: a straight lead-in, a fine arc.
    pts hook{{-1, -2}, {-1, 0}};
    // Continues from (-1, 0) in steps of 2 degrees over the top of a unit circle to (1, 0). The 92
    // points should reduce to one straight element and one arc of diameter 2.
    for (int i = 1; i <= 90; ++i) hook.push_back({-std::cos(i * pi / 90), std::sin(i * pi / 90)});
    shape_value open_line;
    open_line.set_polyline(hook.data(), static_cast<int32_t>(hook.size()), 0.01, 0, 0);
    ASSERT_TRUE(open_line.fit_arcs_to(out));
    const path hook_path = vertices_of(out);
    ASSERT_EQ(hook_path.size(), 2u);
    expect_near(start_of(hook_path.front()), {-1, -2});
    expect_near(end_of(hook_path.back()), {1, 0});
    EXPECT_NEAR(hook_path[1].diameter, 2, 1e-9);

    // A polygon and a finely flattened arc polygon become arc polygons;
    // an output that held a shape is replaced.
    shape_value poly;
    poly.set_polygon(ring.data(), 72);
    ASSERT_TRUE(poly.fit_arcs_to(out));
    EXPECT_EQ(out.type(), SHAPE_ARC_POLYGON);

    pts many = circle_points(400, 0.5);
    path as_plain;
    // Each point becomes a plain vertex, so the arc polygon holds no arcs until the fit finds
    // them. Its 400 vertices must shrink to 2 elements.
    for (const geo_point& p : many) as_plain.push_back({0, p.x, p.y, 0, 0, 0});
    shape_value arc_poly;
    arc_poly.set_arc_polygon(as_plain.data(), static_cast<int32_t>(as_plain.size()));
    shape_value fitted;
    ASSERT_TRUE(arc_poly.fit_arcs_to(fitted));
    EXPECT_EQ(fitted.type(), SHAPE_ARC_POLYGON);
    EXPECT_EQ(vertices_of(fitted).size(), 2u);

    // Shapes without a chain of points give nothing and leave the output empty.
    const path v{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 90}};
    // The arc polyline is refused although it has vertices, and the polygon because it has no
    // points.
    const shape_value others[] = {
        make([](shape_value& s) { s.set_circle({0, 0}, 1); }),
        make([](shape_value& s) { s.set_rect({0, 0, 1, 1}); }),
        make([&](shape_value& s) { s.set_arc_polyline(v.data(), 2, 0); }),
        make([](shape_value& s) { s.set_polygon(nullptr, 0); }),
    };
    for (const shape_value& s : others) {
        // A new output for each shape, so that a missing payload shows that the failed fit wrote
        // nothing.
        shape_value empty;
        EXPECT_FALSE(s.fit_arcs_to(empty)) << s.type();
        EXPECT_FALSE(empty.has_payload());
    }
}

}  // namespace
