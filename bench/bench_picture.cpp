// Pictures of the board.
//   Picture900: the view of the largest fixture board's Gerber files as a
//     900 dpi BMP through _si_out_bp2's body.
//   ItemByItem900: the same board drawn item by item into a draw object of
//     the same size on boardpaint's normal raster library and that canvas
//     saved, without the writer's switches and guard (the figure: the
//     picture at most 1.2 times this, medians of 5 in the same run).
// Run: build/bin/bench_picture --benchmark_repetitions=5
//   --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// Interleaved, because whichever runs first pays for the C library's
// first mappings of the 20 MB canvases (page faults, zeroing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "largest_board_work.h"
#include "fs/fs.h"
#include "model/gbr_sublayer.h"
#include "output/writers/bitmap_writer.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr double dpi = 900;
constexpr double margin_in = 0.3937007874015748;

pcb_work& fixture_board() { return dova::bench::largest_board_work(); }
using dova::bench::out_folder;

void Picture900(benchmark::State& state) {
    pcb_work& w = fixture_board();
    const std::string path = (out_folder().path() / "picture.bmp").string();
    int32_t width = 0, height = 0;
    for (auto _ : state) {
        double margin = margin_in;
        if (w.write_bitmap(path.c_str(), dpi, dpi, margin, width, height) != 1) state.SkipWithError("not written");
    }
    state.counters["pixels"] = static_cast<double>(width) * height;
}

void ItemByItem900(benchmark::State& state) {
    pcb_work& w = fixture_board();
    const std::optional<bitmap_frame> f = frame_bitmap(w.get_visible_extents(), margin_in, dpi, dpi);
    if (!f || !f->drawable()) {
        state.SkipWithError("no picture of the board");
        return;
    }
    const boardpaint_table& t = boardpaint_entries();
    const std::string path = (out_folder().path() / "canvas.bmp").string();
    const boardpaint_api::draw_handle screen = w.draw_obj;
    for (auto _ : state) {
        boardpaint_api::draw_handle o =
            t.getDrawObj(static_cast<int32_t>(f->width), static_cast<int32_t>(f->height));
        if (!o) {
            state.SkipWithError("no canvas");
            break;
        }
        t.setBkColor(o, 0);
        t.clearImage(o);
        t.setLogicRecReal(o, f->box.x1, f->box.y1, f->box.x2 - f->box.x1, f->box.y2 - f->box.y1);
        w.draw_obj = o;
        batched_draw_enabled = false;
        w.redraw_all();
        batched_draw_enabled = true;
        w.draw_obj = screen;
        if (t.saveToBmpFile(o, path.c_str()) != 1) state.SkipWithError("not saved");
        t.DestroyDrawObj(o);
    }
    state.counters["pixels"] = static_cast<double>(f->width) * f->height;
}

BENCHMARK(Picture900)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ItemByItem900)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
