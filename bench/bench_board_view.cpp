// The board view's composition of boardcore's 8-bit canvas into the shown
// picture, beside Qt's own palette conversion of the same canvas.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "dynlib/dynlib.h"
#include "board_canvas.h"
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

// One full refresh (_clearImage, _draw, composition) of the largest fixture
// board plus a generated 1e5-flash layer, beside _draw alone. It needs
// boardcore.so's reading and drawing exports.
void FullRefreshOverBoardcore(benchmark::State& state) {
    dova::platform::dynamic_library lib;
    std::string missing;
    if (!lib.open_in_program_folder("boardcore.so")) missing = " boardcore.so itself";
    else
        for (const char* name : {"_readGerbData", "_drawHome", "_draw", "_clearImage", "_getBmpPtr"})
            if (!lib.symbol(name)) missing += std::string(" ") + name;
    const std::string why = missing.empty()
                                ? "boardcore.so exports its drawing table now: write this comparison"
                                : "boardcore.so lacks" + missing + "; measured once it exports its drawing table";
    for (auto _ : state) {
        state.SkipWithError(why.c_str());
        break;
    }
}
BENCHMARK(FullRefreshOverBoardcore);

}  // namespace

