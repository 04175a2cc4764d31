// The board's Gerber, pad-lines and PDF writers.
//   GerberEveryLayer / PolycalcGerberEveryLayer: every layer of the Gerber
//     files of the largest fixture board, one file each, through _si_out_gbr's body, against
//     polycalc's writer alone on the same lists built beforehand (the
//     figure: the first at most twice the second, in the same run).
//   PadLines/1000, /10000: pads of 0.5 x 0.3 mm on the pads layer with the
//     program's pen of 0.0001 in (the figure: 1e4 at most 12 times 1e3).
//   Pdf/10000, /100000: round flashes on one layer (the figure: 1e5 at most
//     12 times 1e4).
// Run: build/bin/bench_board_writers --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/polycalc_api.h"
#include "document/bindings/polycalc_binding.h"
#include "document/exports/read_exports.h"
#include "document/work/pcb_work.h"
#include "largest_board_work.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "output/calc_list_handle.h"
#include "output/writers/gerber_writer.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr double mm = 1.0 / 25.4;

int32_t coords(char* out, int32_t int_digits, int32_t dec_digits, const double* p, double scale, int32_t m) {
    const auto n = [&](double v) { return static_cast<long long>(std::floor(std::abs(v) * scale * m + 0.5)); };
    std::snprintf(out, gerber_coord_text_size, "X%s%0*lldY%s%0*lld", p[0] < 0 ? "-" : "", int_digits + dec_digits,
                  n(p[0]), p[1] < 0 ? "-" : "", int_digits + dec_digits, n(p[1]));
    return 1;
}

struct gerber_file {
    explicit gerber_file(const fs::path& p) : path(p.string()) {
        params = {path.c_str(), path.c_str(), 1, 0, 0, 2, 4, 0};
    }
    std::string path;
    gerber_out_params params{};
};

pcb_work& fixture_board() { return dova::bench::largest_board_work(); }
using dova::bench::out_folder;

void GerberEveryLayer(benchmark::State& state) {
    pcb_work& w = fixture_board();
    if (w.layer_count() < 3) state.SkipWithError("fixture not read");
    const gerber_file file(out_folder().path() / "layer.gbr");
    for (auto _ : state)
        for (int32_t i = 0; i < w.layer_count(); ++i)
            if (w.write_gerber(i, &file.params, 0, coords, 0) != 1) state.SkipWithError("not written");
}
BENCHMARK(GerberEveryLayer)->Unit(benchmark::kMillisecond);

void PolycalcGerberEveryLayer(benchmark::State& state) {
    pcb_work& w = fixture_board();
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    std::vector<std::unique_ptr<calc_list_handle>> lists;
    for (int32_t i = 0; i < w.layer_count(); ++i) {
        Tbase_shapeEx outline;
        w.layer(i)->get_outline(outline);
        lists.push_back(std::make_unique<calc_list_handle>(pc));
        add_outline_for_gerber(lists.back()->get(), outline, 0);
    }
    const auto write = reinterpret_cast<polycalc_api::write_gerber_fn>(pc.write_gerber);
    const gerber_file file(out_folder().path() / "layer.gbr");
    for (auto _ : state)
        for (const auto& l : lists)
            if (write(l->get(), &file.params, "layer", coords, 0) != 1) state.SkipWithError("not written");
}
BENCHMARK(PolycalcGerberEveryLayer)->Unit(benchmark::kMillisecond);

// A detached document whose layer 0 holds count pads (0.5 x 0.3 mm,
// 0.8 mm apart) or whose layer 2 holds count round flashes.
std::unique_ptr<pcb_work> board_of(int32_t count, bool pads) {
    auto w = pcb_work::init_detached();
    w->add_layer("top", 11);
    gbr_layer& l = *w->layer(pads ? 0 : 2);
    gbr_dcode* d = pads ? l.dcode_table->find_or_make_rect(0.5 * mm, 0.3 * mm) : l.dcode_table->find_or_make_round(0.006);
    const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(count)));
    const double pitch = pads ? 0.8 * mm : 0.01;
    for (int32_t i = 0; i < count; ++i)
        l.first_sublayer().add_flash(d->number(), polarity_dark, (i % side) * pitch, (i / side) * pitch, 0.0);
    return w;
}

void PadLines(benchmark::State& state) {
    const auto w = board_of(static_cast<int32_t>(state.range(0)), true);
    const fs::path file = out_folder().path() / "pads.pph";
    for (auto _ : state)
        if (w->write_pad_lines_gerber(file.c_str(), 0.0001) != 1) state.SkipWithError("not written");
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(PadLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void Pdf(benchmark::State& state) {
    const auto w = board_of(static_cast<int32_t>(state.range(0)), false);
    const fs::path file = out_folder().path() / "board.pdf";
    for (auto _ : state)
        if (w->write_pdf(file.c_str(), 96) != 1) state.SkipWithError("not written");
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(Pdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
