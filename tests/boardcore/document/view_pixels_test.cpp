// The picture and the view's conversions agree to the pixel: a one-pixel
// flash drawn at a board point shows in the window where _LPtoDPex puts the
// point, and _DPtoLPex of that pixel gives the point back within half a
// pixel, at any zoom and with the view smaller than the canvas. Hit tests,
// snap marks and the picture then meet on the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/shape_records.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "document/exports/view_exports.h"
#include "document/exports/work_exports.h"

using namespace dova::boardcore;

TEST(ViewPixels, OnePixelFlashesLandWhereTheConversionsSay) {
    void* work = _ssgetWorkOexx(320, 240);
    ASSERT_NE(work, nullptr);
    const boardpaint_table& t = boardpaint_entries();
    const auto o = static_cast<pcb_work*>(work)->draw_obj;
    ASSERT_NE(o, nullptr);
    // The process's one draw object, made by whichever document came first.
    const int32_t width = t.getimgwidth(o), height = t.getimgheight(o);
    ASSERT_GE(width, 32);
    ASSERT_GE(height, 32);

    std::mt19937 rng(106);
    std::uniform_real_distribution<double> unit(0, 1);
    shape_circle dot{0, 0, 0};  // radius 0: one pixel
    const shape_entry flash{SHAPE_CIRCLE, 0, &dot};
    std::vector<uint8_t> image(static_cast<std::size_t>(width) * height * 3);
    for (int trial = 0; trial < 200; ++trial) {
        // A view of 1/1000 to 10 inches across, somewhere on the board, with
        // the window a part of the canvas now and then.
        const double across = std::pow(10.0, -3 + 4 * unit(rng));
        const double x0 = -5 + 10 * unit(rng), y0 = -5 + 10 * unit(rng);
        const double box[] = {x0, y0, x0 + across, y0 + across * 0.75};
        _zoom_areas(work, box);
        const bool part = trial % 3 == 0;
        const int32_t view_w = part ? width * 2 / 3 + trial % 7 : width;
        const int32_t view_h = part ? height * 2 / 3 + trial % 5 : height;
        _setViewWH(work, view_w, view_h);
        const double pixel = _DtoL1(work);
        const geo_point at{x0 + across * (0.2 + 0.6 * unit(rng)), y0 + across * 0.75 * (0.2 + 0.6 * unit(rng))};
        SCOPED_TRACE("trial " + std::to_string(trial));

        _clearImage(work);
        t.setC(o, 0xffffff);
        t.drawObjFlash(o, &flash, &at);
        _display(work, image.data(), nullptr, 3, width * 3);
        // The window shows the canvas's middle part.
        const int32_t mx = (width - view_w) / 2, my = (height - view_h) / 2;
        int found = 0, wx = -1, wy = -1;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (image[(static_cast<std::size_t>(y) * width + x) * 3] != 0) ++found, wx = x - mx, wy = y - my;
        ASSERT_EQ(found, 1);

        geo_point p = at;
        int32_t said[2] = {};
        _LPtoDPex(work, &p, said, 1);
        EXPECT_EQ(said[0], wx);
        EXPECT_EQ(said[1], wy);
        const int32_t shown[2] = {wx, wy};
        geo_point back{};
        _DPtoLPex(work, shown, &back, 1);
        EXPECT_LE(std::abs(back.x - at.x), pixel / 2 * (1 + 1e-9));
        EXPECT_LE(std::abs(back.y - at.y), pixel / 2 * (1 + 1e-9));
    }
    _destroyObj(work);
}
