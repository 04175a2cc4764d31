// Emission speed of the CAD import. Each is repeated 5 times; compare the
// medians:
// - MinnowMax_RevA1_FAB: _AB's read on the recording host of the tests,
//   against the parse alone into the kept drawing (the read should take at
//   most 3 times the parse);
// - a generated drawing of 1 million entities, 10 % of them inserts of small
//   blocks, emitted on a host that only counts (entities per second: at
//   least 500,000).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numbers>
#include <string>

#include "cad_convert.h"
#include "cad_import.h"
#include "dx_iface.h"
#include "fake_host.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// Each repetition gives one sample, so five leave a true middle value for the median.
constexpr int repetitions = 5;
constexpr int64_t generated_entities = 1000000;

fs::path fab_drawing() { return fs::path(DOVA_FIXTURES_DIR) / "dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf"; }

// The drawing is built and destroyed inside the timed loop, so freeing it counts too.
// BM_CadReadMinnowMax reads the same file, which makes the two medians comparable.
void BM_CadParseMinnowMax(benchmark::State& state) {
    for (auto _ : state) {
        cad::dx_drawing drawing;
        if (!cad::dx_iface::import_file(fab_drawing(), drawing)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(drawing.model_space().entities.size());
    }
}

void BM_CadReadMinnowMax(benchmark::State& state) {
    for (auto _ : state) {
        // A new host per iteration limits items to what this one read delivered.
        test::fake_host host;
        cad::cad_import import;
        import.set_callbacks(host.callbacks());
        if (import.read(fab_drawing().c_str(), host.work()) != 1) state.SkipWithError("not read");
        benchmark::DoNotOptimize(host.items.size());
        import.end();
    }
}

// A host that takes everything and keeps only counts.
int64_t received = 0;
int32_t dcodes = 10;
// Its address is the handle for layers and apertures alike: non-null, and the callbacks below do
// not look at the handles they are given.
char any_layer;
void* open_layer(void*, const char*, int32_t) { return &any_layer; }
void* begin_aperture(void*, int32_t, const char*) { return &any_layer; }
int32_t aperture_circle(void*, int32_t, double, double, double) { return 1; }
int32_t end_aperture(void*) { return dcodes++; }
int32_t add_flash(void*, int32_t, int32_t, int32_t, double, double, double) { return int32_t(++received); }
int32_t add_trace(void*, int32_t, int32_t, int32_t, geo_point*, int32_t) { return int32_t(++received); }
int32_t add_region(void*, int32_t, int32_t, geo_point*, int32_t) { return int32_t(++received); }
int32_t add_arc(void*, int32_t, int32_t, int32_t, double, double, double, double, double) {
    return int32_t(++received);
}
int32_t add_text(void*, int32_t, reader_text_record*) { return int32_t(++received); }
int32_t add_arc_trace(void*, int32_t, int32_t, int32_t, arc_vertex*, int32_t) { return int32_t(++received); }

reader_callbacks counting_host() {
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = aperture_circle;
    c.end_aperture = end_aperture;
    c.add_flash = add_flash;
    c.add_trace = add_trace;
    c.add_region = add_region;
    c.add_arc = add_arc;
    c.add_text = add_text;
    c.add_arc_trace = add_arc_trace;
    return c;
}

template <class T>
void put(std::deque<dxf::dxf_entity>& list, const T& e) {
    // The tag selects alternative T of the entity variant and e is copied into it, so the caller's
    // object may go out of scope.
    list.emplace_back(std::in_place_type<T>, e);
}

// One million model-space entities on eight layers: lines, circles, arcs,
// bulged and wide polylines and texts, and every tenth an insert of one of
// four small blocks (a pad: circle and square; a turned array of two).
const cad::dx_drawing& generated_drawing() {
    static cad::dx_drawing drawing;
    // A filled model space marks the work as done: the first call builds the drawing, later
    // repetitions get the same object back.
    if (!drawing.model_space().entities.empty()) return drawing;
    const char* layers[] = {"TOP", "BOTTOM", "SILK", "PASTE", "MASK", "DRILL", "OUTLINE", "NOTES"};
    for (int b = 0; b < 4; ++b) {
        dxf::dxf_block block;
        block.name = "PAD" + std::to_string(b);
        block.base = {0.5, 0.5, 0};
        // The entities must go into the block that add_block returns; the local one supplies just
        // the name and base point.
        cad::dx_ifaceBlock& content = drawing.add_block(block);
        dxf::dxf_circle c;
        c.layer = "DRILL";
        // Centre and base point coincide in the middle of the unit square, so an insert puts the
        // pad's middle on its insertion point.
        c.centre = {0.5, 0.5, 0};
        c.radius = 0.1 + 0.05 * b;
        put(content.entities, c);
        dxf::dxf_lwpolyline square;
        square.layer = "";
        square.flags = 1;
        square.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}};
        put(content.entities, square);
    }
    auto& model = drawing.model_space().entities;
    for (int64_t i = 0; i < generated_entities; ++i) {
        // Multiplying by a prime and taking the remainder scatters the points repeatably without a
        // random generator. For i = 40, x is 316760 % 300000 / 1000 = 16.76 and y is 189.16. i
        // must be 64 bits wide, as the product for y reaches about 1e11.
        const double x = (i * 7919 % 300000) / 1000.0, y = (i * 104729 % 200000) / 1000.0;
        const std::string layer = layers[i % 8];
        // The last digit of i fixes the mix: of ten entities, one insert, three lines, one circle,
        // two arcs, two polylines and one text.
        switch (i % 10) {
            case 0: {
                dxf::dxf_insert ins;
                ins.layer = layer;
                // i / 10 numbers the inserts, so i = 10 takes PAD1, 30 takes PAD3 and 40 is back
                // at PAD0.
                ins.block = "PAD" + std::to_string(i / 10 % 4);
                ins.insertion = {x, y, 0};
                ins.rotation = (i % 4) * std::numbers::pi / 2;
                ins.columns = i % 20 == 0 ? 2 : 1;
                ins.column_spacing = 2;
                put(model, ins);
                break;
            }
            case 1: case 2: case 3: {
                dxf::dxf_line l;
                l.layer = layer;
                l.start = {x, y, 0};
                l.end = {x + 2.5, y + 1, 0};
                put(model, l);
                break;
            }
            case 4: {
                dxf::dxf_circle c;
                c.layer = layer;
                c.centre = {x, y, 0};
                c.radius = 0.15;
                put(model, c);
                break;
            }
            case 5: case 6: {
                dxf::dxf_arc a;
                a.layer = layer;
                a.centre = {x, y, 0};
                a.radius = 1.25;
                a.start_angle = 0.25;
                a.end_angle = 3.4;
                put(model, a);
                break;
            }
            case 7: case 8: {
                dxf::dxf_lwpolyline p;
                p.layer = layer;
                p.flags = 1;
                p.width = (i % 3) * 0.1;
                // In DXF a bulge of -1 makes a half circle, here on both 0.8 sides. The second one
                // lies on the closing side, so it depends on the closed flag set above.
                p.vertices = {{x, y, 0, 0, 0}, {x + 1.6, y, 0, 0, -1}, {x + 1.6, y + 0.8, 0, 0, 0},
                              {x, y + 0.8, 0, 0, -1}};
                put(model, p);
                break;
            }
            default: {
                dxf::dxf_text t;
                t.layer = layer;
                t.insertion = {x, y, 0};
                t.height = 1;
                t.angle = 90;
                t.text = "U" + std::to_string(i);
                put(model, t);
            }
        }
    }
    return drawing;
}

void BM_CadEmitGeneratedMillion(benchmark::State& state) {
    // The cast is well defined because the static object behind the reference is not const itself.
    auto& drawing = const_cast<cad::dx_drawing&>(generated_drawing());
    const reader_callbacks host = counting_host();
    int64_t sent = 0;
    for (auto _ : state) {
        // Stack and aperture cache start empty in each iteration, so no pass gains from apertures
        // cached by an earlier one.
        cad::cad_transform_stack stack;
        cad::round_aperture_cache cache;
        // The scale turns millimetres into inches: a length of 25.4 reaches the host as 1.
        stack.push({0, 0, 0, 1 / 25.4, 1 / 25.4});
        cad::cad_pass pass(host, drawing, stack, cache);
        received = 0;
        if (!cad::convert_model_space(pass)) state.SkipWithError("stopped");
        // The drawing outlives the pass, so the host layers it remembers are dropped before the
        // next pass. This is part of the measured time.
        drawing.forget_host_layers();
        sent += received;
    }
    // kIsRate divides by the measured time, so a pass of two seconds shows as 500,000 per second.
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * generated_entities), benchmark::Counter::kIsRate);
    state.counters["sent/s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CadParseMinnowMax)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CadReadMinnowMax)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
// With one iteration per repetition, a sample is one full pass over the million entities. The
// drawing is built before the timed loop starts.
BENCHMARK(BM_CadEmitGeneratedMillion)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
