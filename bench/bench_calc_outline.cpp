/*
 * Times writing to and reading from polycalc lists, each as a bridge function paired with a bare
 * loop over the library's entries. All four benchmarks draw on one fixed set of a million shapes,
 * built once by shapes(). insert_calls() turns it into prepared arguments and filled_list() into a
 * ready list, both outside the timed loops. The library has to be bound before its table is used,
 * so each benchmark binds first and skips itself if that failed. The writers create, fill and
 * destroy a list per run; the readers go over one list again and again.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "geometry/stroke_outlines.h"
#include "output/calc_outline.h"

// The bridge between shape lists and polycalc against polycalc's own
// entries in the same run: converting a million mixed shapes with
// add_shape_to_calc against calling the insert entries with the values it
// passes, and reading a million objects back into an outline against a bare
// loop of the sequential reader. The built polycalc.so of the program folder
// is bound, as boardcore binds it.
//
// Both sides of each pair allocate a shape per object. Fresh pages are slow
// to fault in on this kind of machine and would swamp what is compared, so
// the heap keeps what is freed and every benchmark warms it with one untimed
// pass first.

namespace {

// A namespace-scope initializer runs before main, so the heap is set up before a benchmark
// allocates. The value itself carries no information.
const bool heap_kept = [] {
    // Free memory at the top of the heap goes back to the system only once it exceeds 1 GiB.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return true;
}();

using namespace dova::boardcore;

constexpr int shape_count = 1000000;

std::vector<shape_value> mixed_shapes() {
    // The fixed seed gives the same shapes in every run of the program, so results of separate
    // runs can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 8), size(0.01, 0.08);
    std::vector<shape_value> out(shape_count);
    for (int i = 0; i < shape_count; ++i) {
        // Braced initializers are evaluated left to right, so x takes the first random number and
        // y the second, whatever the compiler.
        const geo_point c{pos(rng), pos(rng)};
        const double s = size(rng);
        shape_value& v = out[static_cast<size_t>(i)];
        // The remainder spreads the eight cases evenly, 125,000 shapes each.
        switch (i % 8) {
        case 0: v.set_rect({c.x, c.y, c.x + s, c.y + s}); break;
        case 1: v.set_center_rect(c, s, 2 * s); break;
        case 2: v.set_circle(c, s); break;
        case 3: v.set_track(0.008, 0.008, c, {c.x + 0.2, c.y + 0.05}, 0); break;
        case 4: v.set_track(s, s / 2, c, {c.x + 0.1, c.y + 0.1}, 1); break;
        case 5: v.set_arc(0.006, c, s * 4, 10, 100); break;
        case 6: {
            const geo_point p[4] = {c, {c.x + s, c.y}, {c.x + s, c.y + s}, {c.x, c.y + s}};
            v.set_polygon(p, 4);
            break;
        }
        default: {
            // Two half arcs of diameter s around the same centre, 0 to 180 and 180 to 360 degrees,
            // close into a full circle.
            const arc_vertex p[2] = {{0, c.x, c.y, s, 0, 180}, {0, c.x, c.y, s, 180, 360}};
            v.set_arc_polygon(p, 2);
            break;
        }
        }
    }
    return out;
}

const std::vector<shape_value>& shapes() {
    // The vector lives until the program ends and is not changed, so insert_call may keep pointers
    // into it.
    static const std::vector<shape_value> s = mixed_shapes();
    return s;
}

// One insert with the values add_shape_to_calc passes for a shape.
struct insert_call {
    int32_t type = 0;
    // Points into shapes() and does not own the shape.
    const shape_value* shape = nullptr;
    // Six points are enough for a rectangle swept along a slanted line, whose outline is a
    // hexagon.
    geo_point sweep[6]{};
    // Zero means that there is no sweep and a track goes in as a plain line.
    int32_t sweep_count = 0;
};

std::vector<insert_call> insert_calls() {
    std::vector<insert_call> out;
    out.reserve(shape_count);
    for (const shape_value& s : shapes()) {
        insert_call c{s.type(), &s, {}, 0};
        // A track with a rectangular pen is inserted as the polygon its pen sweeps. Working that
        // out here keeps it out of the timed loop of BM_insert_entries, while add_shape_to_calc
        // has to do its conversion inside its own.
        if (const shape_track* t = s.payload_as<shape_track>(); t && t->rect_pen) {
            geo_point a{t->x1, t->y1}, b{t->x2, t->y2};
            c.sweep_count = rect_pen_sweep_outline(c.sweep, a, b, t->w, t->h);
        }
        out.push_back(c);
    }
    return out;
}

struct bound_polycalc {
    bound_polycalc() { bind_polycalc(); }
    // The create entry stands for the whole table: while it is null, no list can be made.
    bool ready() const { return polycalc().create != nullptr; }
};

void BM_add_shape_to_calc(benchmark::State& state) {
    const bound_polycalc bound;
    if (!bound.ready()) return state.SkipWithError("polycalc.so not bound");
    const polycalc_table& pc = polycalc();
    const auto& all = shapes();
    const auto run = [&] {
        polycalc_api::list list = pc.create(0, 1);
        int32_t tag = 0;
        for (const shape_value& s : all) {
            // Tags count from 1 and are set before the insert they belong to. BM_insert_entries
            // does the same, so this cost is equal on both sides.
            pc.set_tag(list, ++tag);
            add_shape_to_calc(list, s);
        }
        // Destroying the list is timed here and in BM_insert_entries alike.
        pc.destroy(list);
    };
    run();
    for (auto _ : state) run();
    state.SetItemsProcessed(state.iterations() * shape_count);
}

void BM_insert_entries(benchmark::State& state) {
    const bound_polycalc bound;
    if (!bound.ready()) return state.SkipWithError("polycalc.so not bound");
    const polycalc_table& pc = polycalc();
    const std::vector<insert_call> calls = insert_calls();
    const auto run = [&] {
        polycalc_api::list list = pc.create(0, 1);
        int32_t tag = 0;
        for (const insert_call& c : calls) {
            pc.set_tag(list, ++tag);
            // The payload is untyped, so the cast in each case below has to match the type stored
            // with the call.
            const void* p = c.shape->payload();
            switch (c.type) {
            case SHAPE_RECT: {
                const auto& r = *static_cast<const geo_rect*>(p);
                pc.insert_rect(list, r.x1, r.y1, r.x2, r.y2);
                break;
            }
            case SHAPE_CENTER_RECT: {
                const auto& r = *static_cast<const shape_center_rect*>(p);
                // The library takes corners, so half the size goes off and on the centre: cx 2 and
                // width 0.04 give 1.98 and 2.02.
                pc.insert_rect(list, r.cx - r.width / 2, r.cy - r.height / 2, r.cx + r.width / 2, r.cy + r.height / 2);
                break;
            }
            case SHAPE_CIRCLE: {
                const auto& r = *static_cast<const shape_circle*>(p);
                const geo_point centre{r.cx, r.cy};
                pc.insert_round(list, &centre, r.diameter);
                break;
            }
            case SHAPE_TRACK: {
                const auto& t = *static_cast<const shape_track*>(p);
                if (c.sweep_count) {
                    pc.insert_polygon(list, c.sweep, c.sweep_count);
                } else {
                    const geo_point a{t.x1, t.y1}, b{t.x2, t.y2};
                    pc.insert_line(list, &a, &b, t.w);
                }
                break;
            }
            case SHAPE_ARC: {
                const auto& a = *static_cast<const shape_arc*>(p);
                const arc_vertex v{a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle};
                pc.insert_arc(list, &v);
                break;
            }
            case SHAPE_POLYGON: {
                const auto& g = *static_cast<const shape_polygon*>(p);
                pc.insert_polygon(list, g.points, g.count);
                break;
            }
            case SHAPE_ARC_POLYGON: {
                const auto& g = *static_cast<const shape_arc_polygon*>(p);
                pc.insert_arc_polygon(list, g.vertices, g.count);
                break;
            }
            // Other kinds insert nothing, though the tag has already moved on.
            default:
                break;
            }
        }
        pc.destroy(list);
    };
    run();
    for (auto _ : state) run();
    state.SetItemsProcessed(state.iterations() * shape_count);
}

// A list of a million objects, every kind the reader turns into a shape.
polycalc_api::list filled_list() {
    const polycalc_table& pc = polycalc();
    // The caller owns the returned list and must destroy it. The library has to be bound before
    // this is called.
    polycalc_api::list list = pc.create(0, 1);
    int32_t tag = 0;
    for (const shape_value& s : shapes()) {
        pc.set_tag(list, ++tag);
        add_shape_to_calc(list, s);
    }
    return list;
}

void BM_calc_list_read_outline(benchmark::State& state) {
    const bound_polycalc bound;
    if (!bound.ready()) return state.SkipWithError("polycalc.so not bound");
    polycalc_api::list list = filled_list();
    {
        // The inner scope frees the warm-up shapes before timing starts, leaving their memory for
        // the first iteration to reuse.
        Tbase_shapeEx warm;
        calc_list_read_outline(list, warm);
    }
    for (auto _ : state) {
        Tbase_shapeEx outline;
        calc_list_read_outline(list, outline);
        benchmark::DoNotOptimize(outline.size());
        state.PauseTiming();
        outline.clear();  // freeing the shapes is not part of reading
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * shape_count);
    polycalc().destroy(list);
}

void BM_bare_read_loop(benchmark::State& state) {
    const bound_polycalc bound;
    if (!bound.ready()) return state.SkipWithError("polycalc.so not bound");
    const polycalc_table& pc = polycalc();
    polycalc_api::list list = filled_list();
    {
        Tbase_shapeEx warm;  // the same heap state as the outline reader's
        calc_list_read_outline(list, warm);
    }
    for (auto _ : state) {
        // The loop below leaves the reader at the end of the list, so each iteration has to start
        // over from the first object.
        pc.rewind(list);
        geo_point a, b;
        double va, vb;
        int32_t tag, count;
        void* data;
        int64_t n = 0;
        while (pc.read(list, &a, &b, &va, &vb, &tag, &data, &count) != 0) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * shape_count);
    pc.destroy(list);
}

// A run handles a million shapes, so the milliseconds shown read directly as nanoseconds per
// shape: 250 ms is 250 ns each.
BENCHMARK(BM_add_shape_to_calc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_insert_entries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calc_list_read_outline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bare_read_loop)->Unit(benchmark::kMillisecond);

}  // namespace
