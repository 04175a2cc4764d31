// The board view's composition of boardcore's 8-bit canvas into the shown
// picture, beside Qt's own palette conversion of the same canvas; and a full
// refresh over the built boardcore.so beside its _draw alone.
#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board_canvas.h"
#include "built_boardcore.h"
#include "fixture_boards.h"
#include "fs/fs.h"
#include "shell/view/board_picture.h"

namespace {

constexpr int side = 1920;
const QSize view(1916, 1076);  // a maximised window's view on a 1920 x 1080 screen

struct board_canvas {
    dova::test::fake_canvas canvas{side, side};
    board_canvas() { PaintBoardLikeCanvas(canvas, side); }
};

const board_canvas& shared_canvas() {
    static const board_canvas c;
    return c;
}

void PaintBoardViewBitmap_1920(benchmark::State& state) {
    raster_canvas* c = const_cast<board_canvas&>(shared_canvas()).canvas.get();
    board_picture picture(side);
    view_compose_options options;
    options.view = view;
    options.background = qRgb(255, 255, 255);
    options.bottom_side = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(picture.PaintBoardViewBitmap(c, false, options));
}
BENCHMARK(PaintBoardViewBitmap_1920)->Arg(0)->Arg(1)->ArgName("bottom_side")->Unit(benchmark::kMillisecond);

// The first step alone: the whole canvas through its palette.
void CopyBoardImageToBitmap_1920(benchmark::State& state) {
    raster_canvas* c = const_cast<board_canvas&>(shared_canvas()).canvas.get();
    QImage target(side, side, QImage::Format_RGB32);
    for (auto _ : state) benchmark::DoNotOptimize(CopyBoardImageToBitmap(c, target));
}
BENCHMARK(CopyBoardImageToBitmap_1920)->Unit(benchmark::kMillisecond);

void QtIndexed8ToRgb32_1920(benchmark::State& state) {
    const raster_canvas* c = const_cast<board_canvas&>(shared_canvas()).canvas.get();
    QImage indexed(c->bits, c->width, c->height, c->stride, QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = c->info + raster_palette_offset + 4 * i;
        table[i] = qRgb(e[2], e[1], e[0]);
    }
    indexed.setColorTable(table);
    for (auto _ : state) benchmark::DoNotOptimize(indexed.convertToFormat(QImage::Format_RGB32));
}
BENCHMARK(QtIndexed8ToRgb32_1920)->Unit(benchmark::kMillisecond);

// One full refresh as the program makes it (_clearImage, _draw, then the
// composition of the view from _getBmpPtr's canvas) of the largest fixture
// board plus a generated layer of 1e5 flashes, read into a document of the
// built boardcore.so on a screen-side canvas, beside _draw alone. Both are
// timed in every iteration, one after the other, so that both meet the
// machine in the same state; the benchmark's own time is the refresh's.
// Counters: draw_ms, refresh_ms, and composition_share = refresh / draw - 1
// (the figure: at most 0.25).
struct read_board {
    read_board() {
        using dova::test::built_library;
        if (!built_library().ok() || !doc.handle()) {
            error = "boardcore.so or the readers are missing";
            return;
        }
        std::vector<std::filesystem::path> files = dova::bench::largest_board_files();
        dova::bench::write_flash_layer(folder.path() / "flashes.gbr");
        files.push_back(folder.path() / "flashes.gbr");
        for (const auto& file : files)
            if (built_library().read_board_file(doc.handle(), file) == 0) {
                error = "the read of " + file.string() + " failed";
                return;
            }
        layers = static_cast<int>(files.size());
        built_library().entry<boardcore_export::_setViewWH>()(doc.handle(), view.width(), view.height());
        built_library().entry<boardcore_export::_drawHome>()(doc.handle());
    }
    dova::platform::temp_folder folder;
    dova::test::built_document doc{side, side};
    int layers = 0;
    std::string error;
};

void FullRefreshOverBoardcore(benchmark::State& state) {
    using dova::test::built_library;
    static read_board board;
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    void* work = board.doc.handle();
    const auto clear = built_library().entry<boardcore_export::_clearImage>();
    const auto draw = built_library().entry<boardcore_export::_draw>();
    const auto canvas = built_library().entry<boardcore_export::_getBmpPtr>();
    board_picture picture(side);
    view_compose_options options;
    options.view = view;
    QImage screen;
    using clock = std::chrono::steady_clock;
    clock::duration draw_alone{}, refresh{};
    for (auto _ : state) {
        // _draw alone, outside the benchmark's own time (the refresh's).
        state.PauseTiming();
        auto t = clock::now();
        draw(work, 0, nullptr);
        draw_alone += clock::now() - t;
        state.ResumeTiming();
        t = clock::now();
        clear(work);
        draw(work, 0, nullptr);
        screen = picture.PaintBoardViewBitmap(canvas(work), false, options, std::move(screen));
        refresh += clock::now() - t;
        benchmark::DoNotOptimize(screen.constBits());
    }
    const double n = static_cast<double>(state.iterations());
    const double draw_ms = std::chrono::duration<double, std::milli>(draw_alone).count() / n;
    const double refresh_ms = std::chrono::duration<double, std::milli>(refresh).count() / n;
    state.counters["layers"] = board.layers;
    state.counters["draw_ms"] = draw_ms;
    state.counters["refresh_ms"] = refresh_ms;
    state.counters["composition_share"] = refresh_ms / draw_ms - 1.0;
}
BENCHMARK(FullRefreshOverBoardcore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

