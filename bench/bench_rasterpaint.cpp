// Fill rates of the raster primitives on a 4000 x 4000 canvas. The counter
// "pixels" is the covered area of the shapes drawn (shoelace area of the
// polygons, band plus round ends of the strokes), as a rate per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "render/rasterpaint/arcs.h"
#include "render/rasterpaint/canvas.h"
#include "render/rasterpaint/lines.h"
#include "render/rasterpaint/polygon_fill.h"
#include "render/rasterpaint/polygon_fill_p.h"
#include "render/rasterpaint/shapes.h"

namespace {

using namespace dova::raster;

constexpr int side = 4000;

struct polygon_batch {
    // Coordinates alternate x, y. The spare point is room past the ring and is not part of the
    // count given to the fill.
    std::vector<std::vector<int32_t>> polygons;  // each with a spare point
    double area = 0;
};

// Star-shaped polygons (vertices sorted by angle about a centre), so that
// their shoelace area is the area they cover.
polygon_batch make_polygons(int count, int max_radius) {
    // The fixed seed gives the same polygons on every run, so rates of different builds compare
    // like with like.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(0, side), unit(0, 1);
    polygon_batch b;
    for (int i = 0; i < count; ++i) {
        const double cx = pos(rng), cy = pos(rng);
        // From 3 to 12 vertices.
        const int n = 3 + static_cast<int>(rng() % 10);
        std::vector<double> angles(n);
        for (auto& a : angles) a = unit(rng) * 2 * std::numbers::pi;
        std::sort(angles.begin(), angles.end());
        std::vector<int32_t> p;
        for (double a : angles) {
            // Each vertex gets its own distance, 0.3 to 1 times max_radius, which makes most rings
            // concave and not just rounded blobs.
            const double r = (0.3 + 0.7 * unit(rng)) * max_radius;
            p.push_back(static_cast<int32_t>(cx + r * std::cos(a)));
            p.push_back(static_cast<int32_t>(cy + r * std::sin(a)));
        }
        double twice = 0;
        // j trails k by one and starts at the last vertex, so the closing edge is counted too. For
        // (0,0), (10,0), (0,10) the terms are 0, 0 and 100, which gives an area of 50.
        for (int k = 0, j = n - 1; k < n; j = k++)
            twice += double(p[2 * j]) * p[2 * k + 1] - double(p[2 * k]) * p[2 * j + 1];
        b.area += std::abs(twice) / 2;
        // Added only after the area is summed, so the spare point does not enter the shoelace sum.
        p.push_back(0);
        p.push_back(0);
        b.polygons.push_back(std::move(p));
    }
    return b;
}

void BM_fill_polygons(benchmark::State& state) {
    raster_canvas* c = create_canvas(side, side);
    const auto batch = make_polygons(10000, static_cast<int>(state.range(0)));
    // The batch is const while the fill is handed writable points, so it works on a copy. The copy
    // is made once, outside the timing.
    auto polygons = batch.polygons;
    for (auto _ : state) {
        // Half the numbers, less the spare point: a triangle holds 8 numbers and is passed as 3
        // points.
        for (auto& p : polygons) fill_polygon(*c, p.data(), static_cast<int64_t>(p.size() / 2 - 1));
        benchmark::DoNotOptimize(c->bits[0]);
    }
    // A rate counter is divided by the measured time, so the area of one pass must first be
    // multiplied by the number of passes.
    state.counters["pixels"] = benchmark::Counter(batch.area * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    // The 1e4 is the count passed to make_polygons above; the two must change together.
    state.counters["polygons"] = benchmark::Counter(1e4 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    // The canvas is a bare pointer with no owner to free it, so each benchmark has to release its
    // own at the end.
    destroy_canvas(c);
}
BENCHMARK(BM_fill_polygons)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// 1e5 rectangular pads of 0.5 to `size` pixels a side as a board's flashes
// reach the painter: upright through fill_rect (route 0), or turned to a
// random angle, as 4-point polygons through fill_polygon (route 1) or
// through the general crossing walk that it takes for rings crossed more
// than twice per row (route 2). On a canvas of 1000 x 1000 pixels each pad
// is mostly a wait for its rows; one of 200 x 200 stays in the cache and
// shows the fill's own cost.
void BM_small_pads(benchmark::State& state) {
    const double size = static_cast<double>(state.range(0));
    const int64_t route = state.range(1);
    const auto canvas_side = static_cast<int32_t>(state.range(2));
    raster_canvas* c = create_canvas(canvas_side, canvas_side);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, canvas_side), extent(0.5, size),
        angle(0, 2 * std::numbers::pi);
    std::vector<int32_t> pads;  // 4 points and a spare per pad
    std::vector<int32_t> rects;
    for (int i = 0; i < 100000; ++i) {
        // w and h are half extents. All numbers are drawn before the route matters, so for a given
        // size and canvas the three routes get the same pads.
        const double cx = pos(rng), cy = pos(rng), w = extent(rng) / 2, h = extent(rng) / 2, a = angle(rng);
        const double co = std::cos(a), si = std::sin(a);
        for (const auto& [x, y] : {std::pair{-w, -h}, {w, -h}, {w, h}, {-w, h}}) {
            // The corner is turned about the pad's centre and then rounded. With a quarter turn, w
            // = 2 and h = 1, the corner (-2, -1) lands at (cx + 1, cy - 2).
            pads.push_back(static_cast<int32_t>(std::lround(cx + x * co - y * si)));
            pads.push_back(static_cast<int32_t>(std::lround(cy + x * si + y * co)));
        }
        pads.push_back(0);
        pads.push_back(0);
        // The same pad left upright, as two opposite corners. A very small pad may round to equal
        // edges: centre 10 with half width 0.25 gives 10 and 10.
        for (double v : {cx - w, cy - h, cx + w, cy + h}) rects.push_back(static_cast<int32_t>(std::lround(v)));
    }
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            // Ten numbers per pad, the spare point included, against four per rectangle.
            int32_t* p = pads.data() + 10 * i;
            const int32_t* r = rects.data() + 4 * i;
            if (route == 0) fill_rect(*c, r[0], r[1], r[2], r[3]);
            else if (route == 1) fill_polygon(*c, p, 4);
            else fill_polygon_general(*c, p, 4);
        }
        benchmark::DoNotOptimize(c->bits[0]);
    }
    destroy_canvas(c);
}
// The product makes 2 * 3 * 2 = 12 runs, each route with each pad size on each canvas.
BENCHMARK(BM_small_pads)
    ->ArgNames({"size", "route", "canvas"})
    ->ArgsProduct({{3, 24}, {0, 1, 2}, {1000, 200}})
    ->Unit(benchmark::kMillisecond);

void BM_wide_lines(benchmark::State& state) {
    raster_canvas* c = create_canvas(side, side);
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> pos(0, side - 1), delta(-200, 200), width(3, 20);
    std::vector<int32_t> points;
    std::vector<int32_t> widths;
    double area = 0;
    const int lines = 100000;
    for (int i = 0; i < lines; ++i) {
        const int x = pos(rng), y = pos(rng), dx = delta(rng), dy = delta(rng), w = width(rng);
        // The far end may lie up to 200 pixels outside the canvas, from -200 to 4199, so the fills
        // also meet strokes that need clipping.
        points.insert(points.end(), {x, y, x + dx, y + dy});
        widths.push_back(w);
        // The division is in integers, so widths 3 and 4 both give 2 and a band 2 * 2 + 1 = 5
        // pixels wide. A line of width 3 with dx 30 and dy 40 counts 50 * 5 plus 4 pi, about 263
        // pixels.
        const double r = (w + 1) / 2;
        area += std::hypot(dx, dy) * (2 * r + 1) + std::numbers::pi * r * r;
    }
    const bool rect_pen = state.range(0) != 0;
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) {
            // Line i takes four numbers, its two end points. The width is passed twice, for a
            // square pen.
            if (rect_pen) fill_rect_polyline(*c, &points[4 * i], 2, widths[i], widths[i]);
            else fill_round_polyline(*c, &points[4 * i], 2, widths[i]);
        }
        benchmark::DoNotOptimize(c->bits[0]);
    }
    state.counters["pixels"] = benchmark::Counter(area * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["lines"] = benchmark::Counter(lines * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    destroy_canvas(c);
}
BENCHMARK(BM_wide_lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

raster_arc make_arc(int x, int y, int d, double a, double b, int w) {
    // The braces zero every field first, so any field not set below is 0 and not left undefined.
    raster_arc r{};
    r.x = x;
    r.y = y;
    r.diameter = d;
    r.start = a;
    r.end = b;
    r.width = w;
    return r;
}

// Filled wide arcs: band area (sweep share of the annulus) plus round ends.
void BM_wide_arcs(benchmark::State& state) {
    raster_canvas* c = create_canvas(side, side);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pos(0, side - 1), dia(10, 300), width(3, 20);
    std::uniform_real_distribution<double> angle(0, 360);
    std::vector<raster_arc> arcs;
    double area = 0;
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        // s is the sweep, not the end angle. The end a + s can therefore pass 360 and come close
        // to 720.
        const double a = angle(rng), s = angle(rng);
        const raster_arc r = make_arc(pos(rng), pos(rng), dia(rng), a, a + s, width(rng));
        // Both halves are rounded in integers before they become doubles, as for the wide lines.
        const double rad = (r.diameter + 1) / 2, h = (r.width + 1) / 2;
        // The inner radius is held at 0 because a wide pen can cover the centre: diameter 10 and
        // width 20 give 5 - 10 = -5, whose square would wrongly take 25 pi off a full ring. The
        // last term is the two half discs at the ends.
        area += s / 360 * std::numbers::pi * (std::pow(rad + h, 2) - std::pow(std::max(rad - h, 0.0), 2)) +
                std::numbers::pi * h * h;
        arcs.push_back(r);
    }
    for (auto _ : state) {
        for (const auto& a : arcs) fill_wide_arc(*c, a);
        benchmark::DoNotOptimize(c->bits[0]);
    }
    state.counters["pixels"] = benchmark::Counter(area * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["arcs"] = benchmark::Counter(count * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    destroy_canvas(c);
}
BENCHMARK(BM_wide_arcs)->Unit(benchmark::kMillisecond);

// Rounded rectangles (four straight edges, four quarter arcs).
void BM_arc_polygons(benchmark::State& state) {
    raster_canvas* c = create_canvas(side, side);
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> pos(0, side - 1), size(20, 200);
    std::vector<std::vector<raster_arc>> paths;
    double area = 0;
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        // The radius is a quarter of the shorter side, so two corners take up at most half of any
        // side and straight edges remain between them.
        const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), r = std::min(w, h) / 4;
        // The arcs follow one another round the outline, and each ends level with the start of the
        // next: the first stops at (x + w, y + r), the second starts at (x + w, y + h - r). The
        // straight edges are not listed; they come from joining these points, so the order
        // matters.
        paths.push_back({make_arc(x + w - r, y + r, 2 * r, -90, 0, 0), make_arc(x + w - r, y + h - r, 2 * r, 0, 90, 0),
                         make_arc(x + r, y + h - r, 2 * r, 90, 180, 0), make_arc(x + r, y + r, 2 * r, 180, 270, 0)});
        // Each corner loses a square of side r less a quarter disc. A 40 x 40 shape has r = 10 and
        // covers 1600 - 85.8, about 1514 pixels.
        area += double(w) * h - (4 - std::numbers::pi) * r * r;
    }
    for (auto _ : state) {
        for (const auto& p : paths) fill_arc_polygon(*c, p.data(), static_cast<int64_t>(p.size()));
        benchmark::DoNotOptimize(c->bits[0]);
    }
    state.counters["pixels"] = benchmark::Counter(area * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["polygons"] = benchmark::Counter(count * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    destroy_canvas(c);
}
BENCHMARK(BM_arc_polygons)->Unit(benchmark::kMillisecond);

}  // namespace
