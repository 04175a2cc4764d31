#pragma once

#include <cstdint>
#include <random>

#include "fake_canvas.h"

// A board-like 8-bit canvas for the view benchmarks: mostly empty, with
// runs of a few layer colours, the same every run.
inline void PaintBoardLikeCanvas(dova::test::fake_canvas& canvas, int side) {
    std::mt19937 rng(62);
    for (int i = 1; i < 8; ++i) canvas.set_palette(i, 0x203040u * uint32_t(i));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side;) {
            const int run = 1 + int(rng() % 40);
            const auto index = uint8_t(rng() % 3 == 0 ? 1 + rng() % 7 : 0);
            for (int k = 0; k < run && x < side; ++k, ++x) canvas.set_pixel(x, y, index);
        }
}
