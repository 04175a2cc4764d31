/*
 * Draws shapes from a seeded generator and tests two properties on them. The first adds a shape to
 * a list, unites the list, works out the area from the records read back and compares it with an
 * area found by sampling contains_point. The second runs a shape through the adding functions
 * under both settings of the switches and compares its payload bytes before and after. Polycalc
 * must be bound first; its calls stay on the main thread, and only the sampling is shared among
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/shape_list.h"
#include "calc_read_back.h"
#include "output/calc_outline.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using dova::boardcore::test::read_back;
using dova::boardcore::test::read_object;

// Random shapes of every type through the base member: the union polycalc
// makes of what was added covers what the kernel's own hit test covers, and
// no member changes the shape it is given.

namespace {

using pts = std::vector<geo_point>;
using path = std::vector<arc_vertex>;

// All draws come from one generator in sequence, so the seed settles the whole series of shapes.
// Adding, removing or reordering a draw in one case changes the shapes made after it too.
struct shape_maker {
    std::mt19937 rng;

    explicit shape_maker(uint32_t seed) : rng(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    geo_point point() { return {uniform(0, 1), uniform(0, 1)}; }
    double width() { return uniform(0.08, 0.25); }

    shape_value make(int32_t type) {
        shape_value s;
        switch (type) {
        case SHAPE_RECT: {
            const geo_point a = point();
            s.set_rect({a.x, a.y, a.x + uniform(0.05, 1), a.y + uniform(0.05, 1)});
            break;
        }
        case SHAPE_CENTER_RECT: s.set_center_rect(point(), uniform(0.05, 1), uniform(0.05, 1)); break;
        case SHAPE_CIRCLE: s.set_circle(point(), uniform(0.05, 1)); break;
        case SHAPE_TRACK: s.set_track(width(), width(), point(), point(), rng() % 2); break;
        case SHAPE_ARC: {  // the end caps kept apart: a lone stroke is measured from its record
            const double d = uniform(0.4, 1.5), start = uniform(0, 360), w = uniform(0.05, 0.3);
            // Redraws the sweep until the straight distance between the arc's ends exceeds the
            // stroke width, so the round caps cannot overlap. That distance is d times the sine of
            // half the open angle: with d = 1 and a sweep of 340 it is sin(10 degrees) = 0.174, so
            // a width of 0.2 is drawn again and 0.1 is kept. The loop can end for any draw, since
            // a sweep of 180 gives a distance of d, at least 0.4, against a width of at most 0.3.
            double sweep = 0.0;
            do sweep = uniform(10, 340);
            while (d * std::sin((360 - sweep) * M_PI / 360) <= w);
            s.set_arc(w, point(), d, start, start + sweep);
            break;
        }
        case SHAPE_POLYLINE: {
            pts p(2 + rng() % 4);
            for (geo_point& q : p) q = point();
            s.set_polyline(p.data(), static_cast<int32_t>(p.size()), width(), rng() % 2, width());
            break;
        }
        case SHAPE_POLYGON: {  // star-shaped about a centre, so never self-crossing
            const geo_point c = point();
            pts p;
            const int n = 3 + static_cast<int>(rng() % 8);
            for (int i = 0; i < n; ++i) {
                // Corner i stays inside its own sector of 360 / n degrees, a tenth clear of both
                // borders, so the angles rise strictly and no two corners share a direction.
                const double a = (i + uniform(0.1, 0.9)) * 2 * M_PI / n, r = uniform(0.1, 0.6);
                p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            s.set_polygon(p.data(), n);
            break;
        }
        case SHAPE_ARC_POLYLINE: {
            const geo_point c = point();
            const double d = uniform(0.4, 1.2), start = uniform(0, 360), sweep = uniform(20, 300);
            // Half of the arcs run backwards, with the end angle below the start. The outer points
            // are placed relative to the arc's real start and end, so the straight legs stay
            // short.
            const arc_vertex arc{0, c.x, c.y, d, start, start + (rng() % 2 ? sweep : -sweep)};
            const geo_point a = arc_vertex_start_point(arc), b = arc_vertex_end_point(arc);
            const path v{{0, a.x + uniform(-0.5, 0.5), a.y + uniform(-0.5, 0.5), 0, 0, 0}, arc,
                         {0, b.x + uniform(-0.5, 0.5), b.y + uniform(-0.5, 0.5), 0, 0, 0}};
            s.set_arc_polyline(v.data(), 3, width());
            break;
        }
        case SHAPE_ARC_POLYGON: {  // a half disc or a stadium
            const geo_point c = point();
            const double d = uniform(0.1, 1), a = uniform(0, 360);
            if (rng() % 2) {
                // The second vertex has diameter 0 and is a plain point. Being the centre, it lies
                // on the chord that closes the half disc and adds no area.
                const path v{{0, c.x, c.y, d, a, a + 180}, {0, c.x, c.y, 0, 0, 0}};
                s.set_arc_polygon(v.data(), 2);
            } else {
                const double len = uniform(0.1, 1), t = a * M_PI / 180;
                const geo_point e{c.x + len * std::cos(t), c.y + len * std::sin(t)};
                // One half circle about e faces away from c, the other about c faces away from e.
                // The first ends and the second starts at angle a + 90, so the sides joining them
                // are straight, parallel and len long.
                const path v{{0, e.x, e.y, d, a - 90, a + 90}, {0, c.x, c.y, d, a + 90, a + 270}};
                s.set_arc_polygon(v.data(), 2);
            }
            break;
        }
        }
        return s;
    }
};

const int32_t all_types[] = {SHAPE_RECT,    SHAPE_CENTER_RECT, SHAPE_CIRCLE,       SHAPE_TRACK,      SHAPE_ARC,
                             SHAPE_POLYLINE, SHAPE_POLYGON,    SHAPE_ARC_POLYLINE, SHAPE_ARC_POLYGON};

// The payload record and its array, byte for byte.
std::vector<unsigned char> payload_bytes(const shape_value& s) {
    std::vector<unsigned char> out;
    const auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        out.insert(out.end(), b, b + n);
    };
    // A type without a case here gives an empty vector, and two empty vectors compare equal. A
    // type added to all_types therefore needs its case, or the unchanged-shape test would pass
    // without looking at it.
    switch (s.type()) {
    case SHAPE_RECT: put(s.payload(), sizeof(geo_rect)); break;
    case SHAPE_CENTER_RECT: put(s.payload(), sizeof(shape_center_rect)); break;
    case SHAPE_CIRCLE: put(s.payload(), sizeof(shape_circle)); break;
    case SHAPE_TRACK: put(s.payload(), sizeof(shape_track)); break;
    case SHAPE_ARC: put(s.payload(), sizeof(shape_arc)); break;
    case SHAPE_POLYLINE: {
        const auto& p = *s.payload_as<shape_polyline>();
        put(&p, sizeof p);
        put(p.points, sizeof(geo_point) * p.count);
        break;
    }
    case SHAPE_POLYGON: {
        const auto& p = *s.payload_as<shape_polygon>();
        put(&p, sizeof p);
        put(p.points, sizeof(geo_point) * p.count);
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& p = *s.payload_as<shape_arc_polyline>();
        put(&p, sizeof p);
        put(p.vertices, sizeof(arc_vertex) * p.count);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& p = *s.payload_as<shape_arc_polygon>();
        put(&p, sizeof p);
        put(p.vertices, sizeof(arc_vertex) * p.count);
        break;
    }
    }
    return out;
}

double flat_area(const arc_vertex* v, int32_t n) {
    pts flat;
    append_flattened_path(v, n, flat);
    // The signed area depends on the direction of the path; fabs lets clockwise and
    // counter-clockwise paths measure the same.
    return std::fabs(polygon_area(static_cast<int32_t>(flat.size()), flat.data()));
}

// Area of a union result: outer contours less holes (negative tags). A lone
// object comes through the union whole: rounds, rectangles, lines and
// stroked arcs are measured from their records.
double union_area(const std::vector<read_object>& objects) {
    double sum = 0.0;
    for (const read_object& o : objects) {
        double a = 0.0;
        switch (o.kind) {
        case polycalc_api::read_round: a = M_PI * o.va * o.va / 4; break;
        case polycalc_api::read_rect: a = (o.b.x - o.a.x) * (o.b.y - o.a.y); break;
        // A rectangle along the line plus two half-round caps, which make one full disc: length 2
        // and width 0.2 give 0.4 + 0.0314 = 0.4314.
        case polycalc_api::read_line: a = o.va * std::hypot(o.b.x - o.a.x, o.b.y - o.a.y) + M_PI * o.va * o.va / 4; break;
        case polycalc_api::read_arc: {
            const arc_vertex& v = o.vertices.at(0);
            const double sweep = std::fabs(v.end_angle - v.start_angle) * M_PI / 180;
            // The length along the middle of the stroke times the width, plus a disc for the two
            // caps. This counts an overlap of the caps twice, which is why shape_maker keeps them
            // apart.
            a = sweep * v.diameter / 2 * v.width + M_PI * v.width * v.width / 4;
            break;
        }
        case polycalc_api::read_polygon:
            a = std::fabs(polygon_area(static_cast<int32_t>(o.points.size()), o.points.data()));
            break;
        case polycalc_api::read_arc_polygon:
            a = flat_area(o.vertices.data(), static_cast<int32_t>(o.vertices.size()));
            break;
        default: ADD_FAILURE() << "kind " << o.kind << " in a union";
        }
        // Only the sign of the tag tells a hole from an outer contour, so the list must be loaded
        // with a positive tag for this sum to hold.
        sum += o.tag < 0 ? -a : a;
    }
    return sum;
}

// One point at a random place in each cell of a grid of n cells across the
// larger side of the shape's box: the cells whose point the shape contains.
// Jittered points keep the errors along straight edges from adding up the
// way a regular grid's do. The kernel's hit test is slow for arcs (it
// flattens them on every call), so each row is first probed every
// `stride` cells and only the runs between two probes that disagree are
// tested cell by cell; every stroke and gap of the random shapes is wider
// than a run.
double raster_area(const shape_value& s, int n, uint32_t seed) {
    constexpr int stride = 6;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    const geo_rect box = s.get_bounds();
    // Cells are square and sized by the longer side: a box of 2 by 1 with n = 500 gets a step of
    // 0.004, 500 columns and 250 rows.
    const double step = std::max(box.x2 - box.x1, box.y2 - box.y1) / n;
    const int columns = static_cast<int>(std::ceil((box.x2 - box.x1) / step));
    const auto hit = [&](int column, double y) {
        return s.contains_point({box.x1 + (column + jitter(rng)) * step, y + jitter(rng) * step}) ? 1 : 0;
    };
    int64_t inside = 0;
    for (double y = box.y1; y < box.y2; y += step) {
        int previous = hit(0, y);
        inside += previous;
        // The bound lets the last probe land on the last column whatever the count. With 10
        // columns the probes are 0, 6 and 12 cut back to 9; with 13 they are 0, 6 and 12. A single
        // column is settled by the first probe.
        for (int c = stride; c < columns + stride - 1; c += stride) {
            const int last = std::min(c, columns - 1);
            const int here = hit(last, y);
            inside += here;
            if (here == previous) {
                // Counts only the cells strictly between the probes, as the probes are counted on
                // their own: 5 between 0 and 6, and 9 - 6 - 1 = 2 between 6 and 9.
                inside += static_cast<int64_t>(here) * (last - (c - stride) - 1);
            } else {
                for (int k = c - stride + 1; k < last; ++k) inside += hit(k, y);
            }
            previous = here;
        }
    }
    return static_cast<double>(inside) * step * step;
}

// Grid sizes at which the raster's own error stays near 0.1 %.
int raster_cells(int32_t type) {
    return type == SHAPE_ARC || type == SHAPE_ARC_POLYLINE || type == SHAPE_ARC_POLYGON ? 300 : 500;
}

std::string describe(const shape_value& s) {
    std::ostringstream out;
    // 17 significant digits give a double back exactly, so a failing shape can be rebuilt from the
    // message. The bytes are read as doubles whatever they hold, so members of other types print
    // as meaningless numbers.
    out.precision(17);
    out << "type " << s.type() << " bytes:";
    const auto b = payload_bytes(s);
    const size_t n = std::min<size_t>(b.size(), 64);
    std::vector<double> values(n / 8);
    std::memcpy(values.data(), b.data(), values.size() * 8);
    for (double v : values) out << ' ' << v;
    return out.str();
}

TEST(CalcProperty, UnionOfWhatTheBaseMemberAddsMatchesARaster) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    // The table holds this entry under another type, so it has to be cast to its real signature
    // before the call.
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(polycalc().side_polygons);
    ASSERT_NE(unite, nullptr);
    constexpr size_t count = 500;
    shape_maker maker(29);
    std::vector<shape_value> shapes;
    std::vector<double> areas;
    for (size_t i = 0; i < count; ++i) {
        shapes.push_back(maker.make(all_types[i % std::size(all_types)]));
        polycalc_api::list added = polycalc().create(0, 1), united = polycalc().create(0, 1);
        polycalc().set_tag(added, 1);
        EXPECT_GT(add_shape_to_calc(added, shapes.back()), 0) << describe(shapes.back());
        EXPECT_EQ(unite(added, united, 0), 1);
        areas.push_back(union_area(read_back(united)));
        // Both lists can go now, because read_back copied the arrays out of them.
        polycalc().destroy(added);
        polycalc().destroy(united);
    }
    // The rasters are the slow part; three threads share them.
    std::vector<double> rasters(count);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            // The atomic counter gives an index to one thread only, and a thread writes just that
            // element of the presized vector, so no lock is needed. Seeding with the index makes
            // the result independent of which thread takes the shape.
            for (size_t i = next++; i < count; i = next++)
                rasters[i] = raster_area(shapes[i], raster_cells(shapes[i].type()), static_cast<uint32_t>(i));
        });
    for (std::thread& t : workers) t.join();
    double worst = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double error = std::fabs(areas[i] - rasters[i]) / rasters[i];
        // The limit of 0.5 % leaves room for the raster's own error of about 0.1 %.
        EXPECT_LT(error, 0.005) << describe(shapes[i]) << " polycalc " << areas[i] << " raster " << rasters[i];
        worst = std::max(worst, error);
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(CalcProperty, NoMemberChangesItsShape) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    shape_maker maker(31);
    polycalc_api::list list = polycalc().create(0, 1);
    for (int i = 0; i < 200; ++i) {
        shape_value s = maker.make(all_types[i % std::size(all_types)]);
        // Swaps the angles of every other arc, so that arcs running backwards are covered, which
        // make never produces for this type.
        if (auto* a = s.payload_as<shape_arc>(); a && i % 2) std::swap(a->start_angle, a->end_angle);
        const auto before = payload_bytes(s);
        for (bool flatten : {false, true}) {
            // The switches take opposite values in the two passes, so both are tried on and off,
            // though never both on together. The guards put them back at the end of a pass.
            calc_switch_guard f(calc_flatten_arcs, flatten);
            calc_switch_guard q(calc_square_tracks, !flatten);
            add_shape_to_calc(list, s);
            add_shape_to_calc_flat_arcs(list, s);
            add_shape_to_calc_as_lines(list, s);
            add_shape_to_calc_keep_arcs(list, s);
            add_shape_to_calc_for_drawing(list, s);
            add_shape_to_calc_as_areas(list, s);
            add_aperture_shape_to_calc(list, s);
            add_grown_shape_to_calc(list, s, 0.05);
            add_grown_shape_to_calc(list, s, -0.01);
        }
        ASSERT_EQ(payload_bytes(s), before) << describe(s);
    }
    polycalc().destroy(list);
}

}  // namespace
