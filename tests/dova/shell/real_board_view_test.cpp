// The board view over the built boardcore.so: one fixture Gerber layer read,
// fitted and drawn, shown through the view's composition.
#include <gtest/gtest.h>

#include <string>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "shell/view/board_picture.h"
#include "test_support.h"

namespace {

// Draws one Gerber layer with the real boardcore, then checks the view's composition pixel by
// pixel against a second calculation made in the test. The library fills a canvas of palette
// indices, and board_picture turns the part that fits the view into an image. The loop walks the
// same part by hand, looks up each index in the canvas's own palette and compares colours. The
// work must be sized, loaded, fitted and drawn in that order before the canvas is read.
constexpr int32_t gerber_file_type = 1;

TEST(BoardViewWithTheRealLibrary, ViewPixelsAreBoardcoresCanvasThroughItsPalette) {
    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
    const BoardcoreExportTable& core = bindings.boardcore();
    constexpr int32_t side = 512;
    const QSize view(400, 300);
    const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    void* work = core._ssgetWorkO2(side, side, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    core._setViewWH(work, view.width(), view.height());
    const std::u16string path = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.gtl").u16string();
    ASSERT_NE(core._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0);
    core._drawHome(work);
    core._clearImage(work);
    core._draw(work, 0, nullptr);
    const raster_canvas* canvas = core._getBmpPtr(work);
    ASSERT_TRUE(CanvasUsable(canvas, side));

    board_picture picture(side);
    view_compose_options options;
    options.view = view;
    options.background = qRgb(255, 255, 255);
    const QImage shown = picture.PaintBoardViewBitmap(canvas, false, options);
    const QPoint o = VisibleOffset(side, view);
    int drawn = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            // The view pixel's row counted from the canvas top; pixels that fall past the canvas
            // edge keep the white background.
            const int r = o.y() + y;
            QRgb expected = qRgb(255, 255, 255);
            if (r < canvas->height && o.x() + x < canvas->width) {
                // Canvas rows are stored bottom-up, so the row is flipped: with a height of 512, r
                // = 0 reads stored row 511.
                const uint8_t index = canvas->bits[std::size_t(canvas->height - 1 - r) * canvas->stride + std::size_t(o.x() + x)];
                // Palette entries take four bytes in blue, green, red order, hence e[2], e[1],
                // e[0] in the qRgb call. A black entry stands for undrawn board, and the
                // background shows there instead.
                const uint8_t* e = canvas->info + raster_palette_offset + 4 * index;
                if (e[0] | e[1] | e[2]) expected = qRgb(e[2], e[1], e[0]), ++drawn;
            }
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_GT(drawn, 0) << "the layer drew nothing into the visible part";
    core._destroyObj(work);
}

}  // namespace
