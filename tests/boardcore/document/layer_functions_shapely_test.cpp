// The difference and common-area layer functions against Shapely: seeded
// random rectangles and circles on two layers, the result layers' areas
// against Shapely's difference and intersection areas of the same shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "document/bindings/polycalc_binding.h"
#include "net_board.h"
#include "process/process.h"

using namespace dova::boardcore;
using dova::test::net_board;

namespace {

constexpr double relative_tolerance = 1e-6;

// Shapely's circle: fine enough that its area is within 1e-8 of the true one.
constexpr const char* shapely_areas = R"(
import sys
from shapely.geometry import Point, box
from shapely.ops import unary_union
layers = [[], []]
for line in sys.stdin:
    f = line.split()
    if not f: continue
    k, v = int(f[1]), [float(x) for x in f[2:]]
    layers[k].append(box(v[0], v[1], v[2], v[3]) if f[0] == 'r' else Point(v[0], v[1]).buffer(v[2], 4096))
a, b = unary_union(layers[0]), unary_union(layers[1])
print(repr(a.difference(b).area), repr(a.intersection(b).area), repr(a.area))
)";

// The exact area inside an outline of arcs and straight edges [in^2], by
// Green's theorem: the shapes' own area measure follows the arcs' chords,
// which would hide a result's round edges behind their flattening.
double arc_polygon_area(const shape_arc_polygon& g) {
    if (!g.vertices || g.count < 1) return 0.0;
    const auto point_at = [](const arc_vertex& v, double degrees) {
        const double r = v.diameter / 2, a = degrees * std::numbers::pi / 180;
        return geo_point{v.x + r * std::cos(a), v.y + r * std::sin(a)};
    };
    const auto start = [&](const arc_vertex& v) {
        return arc_vertex_is_plain(v) ? geo_point{v.x, v.y} : point_at(v, v.start_angle);
    };
    const auto end = [&](const arc_vertex& v) {
        return arc_vertex_is_plain(v) ? geo_point{v.x, v.y} : point_at(v, v.end_angle);
    };
    double twice = 0.0;  // the integral of x dy - y dx round the outline
    for (int32_t i = 0; i < g.count; ++i) {
        const arc_vertex& v = g.vertices[i];
        const geo_point from = end(g.vertices[(i + g.count - 1) % g.count]), to = start(v);
        twice += from.x * to.y - to.x * from.y;
        if (arc_vertex_is_plain(v)) continue;
        const double r = v.diameter / 2, a = v.start_angle * std::numbers::pi / 180,
                     b = v.end_angle * std::numbers::pi / 180;
        twice += r * v.x * (std::sin(b) - std::sin(a)) - r * v.y * (std::cos(b) - std::cos(a)) + r * r * (b - a);
    }
    return std::fabs(twice) / 2;
}

// The area the layer covers, its items united and clear ones cut away
// [in^2].
double layer_area(gbr_layer& l) {
    Tbase_shapeEx merged;
    EXPECT_TRUE(l.get_merged_outline(merged));
    double area = 0.0;
    for (int32_t i = 0; i < merged.size(); ++i) {
        const shape_value& s = merged.at(i);
        const shape_arc_polygon* g = s.payload_as<shape_arc_polygon>();
        area += g ? arc_polygon_area(*g) : s.get_area();
    }
    return area;
}

// The largest relative error of the two result areas over three seeds;
// circles among the shapes when round is set.
double worst_relative_error(bool with_circles) {
    double worst = 0.0;
    EXPECT_EQ(bind_polycalc(), 0);
    for (const uint32_t seed : {1u, 2u, 3u}) {
        net_board b;
        gbr_layer* layers[] = {&b.layer(0, "A"), &b.layer(0, "B")};
        std::mt19937 random(seed);
        // One shape of each layer per 8 mm cell, at most 6 mm across: the
        // shapes of a layer never overlap each other, A's and B's do.
        std::uniform_real_distribution<double> at(-1, 1), size(1, 6);
        std::ostringstream shapes;
        shapes.precision(17);
        int32_t aperture = 100;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 12; ++i, ++aperture) {
                // On polycalc's grid of 1e-6 in, so that both sides see the
                // same shapes [in]; w and h are half sizes.
                const auto grid = [](double v_mm) { return std::round(v_mm / 25.4 * 1e6) / 1e6; };
                const double x = grid(8 * (i % 4) + (k + 1) * at(random)), y = grid(8 * (i / 4) + (k + 1) * at(random));
                const double w = grid(size(random) / 2), h = grid(size(random) / 2);
                const bool round = with_circles && i % 2 == 1;
                b.w->shared_dcode_table.start(aperture, round ? "C" : "R");
                if (round)
                    b.w->shared_dcode_table.add_circle(1, 0, 0, 2 * w);
                else
                    b.w->shared_dcode_table.add_rect(1, 0, 0, 2 * w, 2 * h);
                b.w->shared_dcode_table.commit();
                layers[k]->first_sublayer().add_flash(aperture, polarity_dark, x, y, 0);
                if (round)
                    shapes << "c " << k << ' ' << x << ' ' << y << ' ' << w << '\n';
                else
                    shapes << "r " << k << ' ' << x - w << ' ' << y - h << ' ' << x + w << ' ' << y + h << '\n';
            }
        dova::platform::process_options options;
        options.capture_output = true;
        const std::string input = shapes.str();
        // The shapes go to Shapely through a file: run_program reads no input.
        // Named by case and seed: the two tests may run at once.
        const std::string path =
            testing::TempDir() + (with_circles ? "circles_" : "rectangles_") + std::to_string(seed) + ".txt";
        {
            std::ofstream(path) << input;
        }
        const auto answer = dova::platform::run_program(
            "/usr/bin/python3",
            {"-c", std::string("import sys; sys.stdin = open(sys.argv[1])\n") + shapely_areas, path}, options);
        std::filesystem::remove(path);
        EXPECT_EQ(answer.exit_code, 0) << answer.output;
        std::istringstream out(answer.output);
        double difference = 0, common = 0, whole = 0;
        EXPECT_TRUE(out >> difference >> common >> whole) << answer.output;
        EXPECT_NEAR(layer_area(*layers[0]), whole, whole * relative_tolerance) << "the inputs as Shapely has them";
        const char* texts[] = {"result"};
        const int32_t ab[] = {0, 1};
        b.w->all_funs_type(102, ab, nullptr, texts);
        b.w->all_funs_type(103, ab, nullptr, texts);
        EXPECT_EQ(b.w->layer_count(), 4);
        if (b.w->layer_count() != 4 || !(difference > 0) || !(common > 0)) return 1.0;
        const double errors[] = {std::fabs(layer_area(*b.w->layers[2]) / difference - 1),
                                 std::fabs(layer_area(*b.w->layers[3]) / common - 1)};
        for (const double e : errors) {
            if (e > relative_tolerance) std::cout << "relative error " << e << " over:\n" << input;
            worst = std::max(worst, e);
        }
    }
    return worst;
}

TEST(LayerFunctionsShapely, RectanglesMatchShapelysAreas) {
    EXPECT_LE(worst_relative_error(false), relative_tolerance);
}

TEST(LayerFunctionsShapely, CirclesMatchShapelysAreas) {
    EXPECT_LE(worst_relative_error(true), relative_tolerance);
}

}  // namespace
