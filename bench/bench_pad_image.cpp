// The repaint after a colour pick walks a scanned picture of 5,000 x 7,000
// pixels; it should cost at most three copies of the picture's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "dialogs/annotation/pad_image.h"

namespace {

constexpr int width = 5000;
constexpr int height = 7000;

pad_picture& Picture() {
    static pad_picture pic = [] {
        pad_picture p;
        p.image = image24::make(width, height);
        // A scan-like mix: a grey ramp with every tenth pixel pad-coloured.
        for (int r = 0; r < height; ++r) {
            std::uint8_t* px = p.image->pixel(0, r);
            for (int c = 0; c < width; ++c, px += 3) {
                const bool pad = c % 10 == 0;
                px[0] = std::uint8_t(pad ? 30 : 120 + (c + r) % 100);
                px[1] = std::uint8_t(pad ? 200 : 120 + (c * 3 + r) % 100);
                px[2] = std::uint8_t(pad ? 40 : 120 + (c + r * 7) % 100);
            }
        }
        return p;
    }();
    return pic;
}

void BM_RepaintAfterPick(benchmark::State& state) {
    pad_picture& pic = Picture();
    pic.class_a[ColourIndex(std::array<std::uint8_t, 3>{30, 200, 40}.data(), pic.quantum)] = 1;
    // Class B marks nothing, so the picture stays the same run after run.
    pic.class_b_active = true;
    pic.class_b[ColourIndex(std::array<std::uint8_t, 3>{30, 200, 40}.data(), pic.quantum)] = 1;
    const auto saved = pic.image->bytes;
    for (auto _ : state) {
        pic.Repaint();
        benchmark::DoNotOptimize(pic.image->bytes.data());
        state.PauseTiming();
        std::memcpy(pic.image->bytes.data(), saved.data(), saved.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepaintAfterPick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPictureBytes(benchmark::State& state) {
    const pad_picture& pic = Picture();
    std::vector<std::uint8_t> copy(pic.image->bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pic.image->bytes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPictureBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

