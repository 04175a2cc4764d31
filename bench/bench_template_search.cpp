// Pads from a picture, the template's two searches. Search similar over the
// core board's paste picture (gerbv, 600 DPI) tiled 2 x 2 should take less
// than five times the single picture; the shift fit of a 30,000-pixel
// template at most three times 2,025 plain passes over the same pixels at
// fixed offsets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/annotation/pad_image_file.h"
#include "dialogs/annotation/region_search.h"
#include "dialogs/annotation/template_fit.h"

namespace {

namespace fs = std::filesystem;
constexpr int dpi = 600;

// The paste layer rendered once, pad colour black, as one Ctrl-click marks it.
const image24& BoardPicture() {
    static const image24 picture = [] {
        const fs::path png = fs::temp_directory_path() / "bench_template_search_core_gtp.png";
        const fs::path gerber = fs::path(DOVA_FIXTURES_DIR) / "gerber/boards/core/core.GTP";
        const std::string command = "gerbv -x png -D 600 -B 0 -O 0x0 -W 1x1.5 -b '#FFFFFF' -f '#B84828' -o '" +
                                    png.string() + "' '" + gerber.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        pad_image_load load = LoadPadImage(png);
        if (!load.image) std::abort();
        image24 p = std::move(*load.image);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                std::uint8_t* q = p.pixel(x, y);
                const bool pad = q[0] != 255 || q[1] != 255 || q[2] != 255;
                q[0] = q[1] = q[2] = pad ? 0 : 255;
            }
        return p;
    }();
    return picture;
}

image24 Tiled(const image24& one, int n) {
    image24 t = *image24::make(one.width * n, one.height * n);
    for (int ty = 0; ty < n; ++ty)
        for (int y = 0; y < one.height; ++y)
            for (int tx = 0; tx < n; ++tx)
                std::copy_n(one.pixel(0, y), std::size_t(one.width) * 3, t.pixel(tx * one.width, ty * one.height + y));
    return t;
}

// The D14 pad at (0.294, 0.6007) of the bottom-left tile, which lies at
// the board origin whatever the tiling.
void DrawTemplate(pad_picture& p) {
    constexpr double cx = 0.2940, cy = 0.6007, w = 0.0472 / 2, h = 0.0276 / 2;
    const double box[] = {cx - w, cy - h, cx + w, cy - h, cx + w, cy + h, cx - w, cy + h};
    p.RasterizeShape(box, 4, 6);
}

void Search(benchmark::State& state, int tiles) {
    pad_picture p;
    p.image = tiles == 1 ? BoardPicture() : Tiled(BoardPicture(), tiles);
    p.dpi = dpi;
    int found = 0;
    for (auto _ : state) {
        p.PreparePadMask();
        DrawTemplate(p);
        found = SearchSimilar(p, [&] { DrawTemplate(p); }).found();
        benchmark::DoNotOptimize(found);
    }
    state.counters["places"] = found;
}
void BM_SearchSimilarBoardPicture(benchmark::State& state) { Search(state, 1); }
void BM_SearchSimilarBoardPictureTiled2x2(benchmark::State& state) { Search(state, 2); }
BENCHMARK(BM_SearchSimilarBoardPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSimilarBoardPictureTiled2x2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 200 x 150 pad (30,000 pixels) copied at (500, 500), the picture's pad 3
// pixels right and 2 down.
struct fit_case {
    image24 image = *image24::make(1000, 1000);
    std::vector<pixel_point> points;
    fit_case() {
        std::fill(image.bytes.begin(), image.bytes.end(), 255);
        for (int y = 425; y < 575; ++y)
            for (int x = 400; x < 600; ++x) {
                points.push_back({x, y});
                std::fill_n(image.pixel(x + 3, y + 2), 3, 0);
            }
    }
};

void BM_ShiftFit30000Pixels(benchmark::State& state) {
    const fit_case c;
    const geo_point origin{500.0 / dpi, 500.0 / dpi};
    const template_fit_frame frame{&c.image, dpi, origin, origin, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(ShiftFit(frame, c.points).count);
}
BENCHMARK(BM_ShiftFit30000Pixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 2,025 offsets as whole pixels, each a plain pass counting black pixels.
void BM_PlainPasses2025(benchmark::State& state) {
    const fit_case c;
    for (auto _ : state) {
        int best = 0;
        for (int j = 0; j < shift_fit_trials; ++j)
            for (int l = 0; l < shift_fit_trials; ++l) {
                const int dx = l / 2 - 11, dy = j / 2 - 11;
                int count = 0;
                for (const pixel_point& p : c.points) {
                    const int x = p[0] + dx, y = p[1] + dy;
                    if (x < 0 || y < 0 || x >= c.image.width || y >= c.image.height) continue;
                    const std::uint8_t* q = c.image.pixel(x, y);
                    count += q[0] == 0 && q[1] == 0 && q[2] == 0;
                }
                best = std::max(best, count);
            }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainPasses2025)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
