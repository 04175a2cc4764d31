// Character finding on a synthetic silkscreen (1e4 and 1e5 strokes), the
// aperture views of 1e5 and 1e6 flashes over 200 apertures, and loading
// 1e5 placement records against adding the same flashes with add_flash.
//
// Run pinned, e.g.
//   taskset -c 4-7 build/bin/bench_characters --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/xy_record.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "fs/fs.h"
#include "model/char_search.h"
#include "model/dcode_views.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"

using namespace dova::boardcore;

namespace {

constexpr double char_size = 0.1;
constexpr double stroke_width = 0.008;
// With the stroke width added, a character covers at most 0.068 x 0.088, which leaves gaps of at
// least 0.132 across and 0.112 up.
constexpr double char_pitch = 0.2;  // characters never touch

// Ten stroke characters, three strokes each, inside 0.06 x 0.08.
struct stroke {
    geo_point a, b;
};
const std::vector<std::vector<stroke>>& alphabet() {
    static const std::vector<std::vector<stroke>> a{
        {{{0, 0}, {0, 0.08}}, {{0, 0.08}, {0.06, 0.08}}, {{0, 0.04}, {0.04, 0.04}}},    // F
        {{{0, 0}, {0, 0.08}}, {{0, 0}, {0.06, 0}}, {{0.06, 0}, {0.06, 0.03}}},        // hook
        {{{0.03, 0}, {0.03, 0.08}}, {{0, 0.08}, {0.06, 0.08}}, {{0, 0}, {0.06, 0}}},  // I
        {{{0, 0}, {0.03, 0.08}}, {{0.03, 0.08}, {0.06, 0}}, {{0.015, 0.04}, {0.045, 0.04}}},  // A
        {{{0, 0}, {0, 0.08}}, {{0.06, 0}, {0.06, 0.08}}, {{0, 0.04}, {0.06, 0.04}}},  // H
        {{{0, 0.08}, {0.06, 0.08}}, {{0.06, 0.08}, {0, 0}}, {{0, 0}, {0.06, 0}}},     // Z
        {{{0, 0}, {0, 0.08}}, {{0, 0.08}, {0.06, 0.04}}, {{0.06, 0.04}, {0, 0.04}}},  // P
        {{{0, 0}, {0.06, 0.08}}, {{0, 0.08}, {0.06, 0}}, {{0, 0.04}, {0.02, 0.04}}},  // X-
        {{{0, 0.08}, {0.03, 0.04}}, {{0.06, 0.08}, {0.03, 0.04}}, {{0.03, 0.04}, {0.03, 0}}},  // Y
        {{{0, 0}, {0, 0.08}}, {{0, 0}, {0.06, 0}}, {{0, 0.08}, {0.06, 0.08}}},        // C
    };
    return a;
}

// Shifts each stroke by at and appends it as a track. With at = {0, 0} it also builds the learned
// outlines, so board and library share the same geometry.
void add_character(Tbase_shapeEx& out, const std::vector<stroke>& c, geo_point at) {
    for (const stroke& s : c)
        out.add_track(stroke_width, {s.a.x + at.x, s.a.y + at.y}, {s.b.x + at.x, s.b.y + at.y}, 0);
}

// Random characters on a grid, strokes tagged 1..n.
Tbase_shapeEx silkscreen(int32_t strokes) {
    std::mt19937 rng(7);
    // Both bounds are inclusive, hence the - 1. With the fixed seed the same board results each
    // time.
    std::uniform_int_distribution<size_t> pick(0, alphabet().size() - 1);
    Tbase_shapeEx out;
    // A character has three strokes, so the count is rounded down: 10000 strokes give 3333
    // characters and 9999 strokes.
    const int32_t chars = strokes / 3;
    // Makes the grid roughly square: 3333 characters stand in 58 columns. The + 1 also keeps the
    // divisor below from being zero.
    const int32_t columns = static_cast<int32_t>(std::sqrt(static_cast<double>(chars))) + 1;
    for (int32_t i = 0; i < chars; ++i) {
        // The tag is set to the next free number before each character: 1, 4, 7 and so on.
        out.set_current_tag(out.size() + 1);
        add_character(out, alphabet()[pick(rng)], {(i % columns) * char_pitch, (i / columns) * char_pitch});
    }
    return out;
}

void BM_find_characters(benchmark::State& state) {
    // Zero means bound. Without either library the benchmark ends here, before a layer is built.
    if (bind_polycalc() != 0 || bind_boardpaint() != 0) {
        state.SkipWithError("polycalc or boardpaint missing");
        return;
    }
    const Tbase_shapeEx board = silkscreen(static_cast<int32_t>(state.range(0)));
    // Half the alphabet learned.
    glyph_library glyphs;
    // Every second character is learned, five of the ten, so the search meets both known and
    // unknown ones.
    for (size_t g = 0; g < alphabet().size(); g += 2) {
        glyph_entry e;
        add_character(e.outline, alphabet()[g], {0, 0});
        // The names are mere labels by position, A, C, E, G and I, and do not match the letters
        // drawn.
        e.name = std::string(1, static_cast<char>('A' + g));
        glyphs.push_back(std::move(e));
    }
    dova::platform::temp_folder folder;
    gbr_dcode_table table;
    gbr_layer work("get_X/Y", &table);
    int32_t hits = 0;
    for (auto _ : state) {
        // The outline is refilled from board before each search, so that all iterations start from
        // the same strokes. Copying them is kept out of the measured time.
        state.PauseTiming();
        work.merged_outline.clear();
        for (int32_t i = 0; i < board.size(); ++i) {
            // The tag has to be set before the shape is added, so that the copy carries the same
            // number as its stroke on the board.
            work.merged_outline.set_current_tag(board.tags()[static_cast<size_t>(i)]);
            // The layer gets a clone because board must stay whole for the next iteration.
            work.merged_outline.add_shape(board.at(i).clone());
        }
        state.ResumeTiming();
        int32_t n = 0;
        benchmark::DoNotOptimize(work.find_characters(char_size, n, glyphs, folder.path()));
        hits = n;
    }
    state.counters["results"] = hits;
    // Reports the real number of strokes, which can be slightly below the argument because of the
    // rounding in silkscreen.
    state.counters["strokes"] = static_cast<double>(board.size());
}
BENCHMARK(BM_find_characters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int32_t view_apertures = 200;

void BM_dcode_views(benchmark::State& state) {
    gbr_dcode_table table;
    // Defines apertures 10 to 209 with sizes from 0.01 to 0.0299, all different. An aperture is
    // started, given its circle and then committed.
    for (int32_t d = 0; d < view_apertures; ++d) {
        table.start(10 + d, nullptr);
        table.add_circle(1, 0, 0, 0.01 + 0.0001 * d);
        table.commit();
    }
    std::vector<layer_ptr> layers{std::make_shared<gbr_layer>("top", &table)};
    gbr_sublayer& sub = layers[0]->add_sublayer(nullptr);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0.0, 20.0);
    // The upper bound is inclusive, so the highest number drawn is 209, the last aperture defined
    // above.
    std::uniform_int_distribution<int32_t> aperture(10, 10 + view_apertures - 1);
    // The flashes spread evenly over the apertures, about 500 each for 1e5 and 5000 each for 1e6.
    for (int64_t i = 0; i < state.range(0); ++i) sub.add_flash(aperture(rng), 1, pos(rng), pos(rng), 0.0);
    // The document keeps its set and builds it again whenever the host
    // asks: measured is such a repeated build, after a first one.
    dcode_view_set set;
    const dcode_view* warm = nullptr;
    build_dcode_views(set, layers, warm);
    for (auto _ : state) {
        // Reset for each build, so no iteration sees the pointer left by the one before.
        const dcode_view* first = nullptr;
        benchmark::DoNotOptimize(build_dcode_views(set, layers, first));
    }
}
BENCHMARK(BM_dcode_views)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

constexpr int32_t placement_count = 100000;

// Positions run up to 300, in millimetres going by the division by 25.4 in BM_add_flash_same.
// Angles cycle through 0, 90, 180 and 270.
std::vector<xy_record> placements() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0.0, 300.0);
    std::vector<xy_record> out(placement_count);
    for (int32_t i = 0; i < placement_count; ++i) {
        out[i].x = pos(rng);
        out[i].y = pos(rng);
        out[i].angle = 90.0 * (i % 4);
        out[i].label = "R1234";
        out[i].label2 = "10k";
    }
    return out;
}

void BM_load_xy_records(benchmark::State& state) {
    const std::vector<xy_record> records = placements();
    gbr_dcode_table table;
    gbr_layer layer("Top_x/y", &table);
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.load_xy_records(records.data(), placement_count, false, geo_rect_empty, 0));
}
BENCHMARK(BM_load_xy_records)->Unit(benchmark::kMillisecond);

// The same flashes through the plain adder, into a fresh sub-layer.
void BM_add_flash_same(benchmark::State& state) {
    // The same seed gives exactly the records BM_load_xy_records uses, so the two times differ by
    // the way of adding and not by the data.
    const std::vector<xy_record> records = placements();
    gbr_dcode_table table;
    gbr_layer layer("Top_x/y", &table);
    // One record is loaded outside the timed loop so that the aperture the flashes refer to is
    // defined in the table.
    layer.load_xy_records(records.data(), 1, false, geo_rect_empty, 0);  // the placement aperture
    for (auto _ : state) {
        // Emptying the layer keeps the flashes from piling up over the iterations. It is timed
        // together with the adding.
        layer.clear();
        gbr_sublayer& sub = layer.add_sublayer(nullptr);
        // Does by hand the conversion to inches: a position of 300 becomes about 11.81.
        for (const xy_record& r : records)
            sub.add_flash(placement_aperture_number, 1, r.x / 25.4, r.y / 25.4, r.angle);
        benchmark::DoNotOptimize(sub.count());
    }
}
BENCHMARK(BM_add_flash_same)->Unit(benchmark::kMillisecond);

}  // namespace
