// Independent check of the picture writer: a real board read into the
// built boardcore.so, its picture written at 1000 dpi through _si_out_bp2,
// the BMP decoded by picture_check.py (Python's standard library only),
// against gerbv's rendering of the same Gerber files over the same window.
// Edge pixels are left out; at most 1 % of the inked pixels may differ.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "image_compare.h"
#include "picture_check.h"
#include "test_support.h"

using dova::test::built_library;
namespace fs = std::filesystem;

namespace {

constexpr double max_differing_share = 0.01;
constexpr double dpi = 1000;
constexpr int32_t picture_layer = 0;  // any index but -1 asks for the picture

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    return built_library().entry<E>();
}

TEST(PictureAgainstGerbv, CopperAndOutlineOfARealBoard) {
    ASSERT_TRUE(built_library().ok()) << "boardcore.so or the readers not bound";
    const dova::test::built_document doc(1000, 1000);
    void* work = doc.handle();
    ASSERT_NE(work, nullptr);
    // The copper and the outline: files without clear items, so that the
    // layers drawn over each other show the union gerbv's files make.
    const std::vector<std::string> files{"clockblock-F_Cu.gbr", "clockblock-B_Cu.gbr", "clockblock-Edge_Cuts.gbr"};
    const fs::path board = dova::test::fixture("gerber/boards/clockblock");
    for (const std::string& f : files) ASSERT_NE(built_library().read_board_file(work, board / f), 0) << f;
    // Every layer in one colour that is not the background's.
    for (const dova::boardcore::layer_ptr& l : static_cast<dova::boardcore::pcb_work*>(work)->layers)
        l->colour = l->colour2 = 0x00C0FF;

    std::array<double, 4> b{};
    entry<boardcore_export::_getPCBDrawLayRect>()(work, b.data());
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "board.bmp";
    double margin = 0.1;
    int32_t width = 0, height = 0;
    ASSERT_EQ(entry<boardcore_export::_si_out_bp2>()(work, picture_layer, bmp.c_str(), dpi, dpi, nullptr, &margin,
                                                     &width, &height),
              1);
    EXPECT_EQ(width, static_cast<int32_t>((b[2] - b[0] + 2 * margin) * dpi + 0.5));
    EXPECT_EQ(height, static_cast<int32_t>((b[3] - b[1] + 2 * margin) * dpi + 0.5));

    const fs::path mask_pgm = folder.path() / "ink.pgm";
    const dova::test::picture_facts facts = dova::test::read_picture("bmp", bmp, mask_pgm);
    ASSERT_TRUE(facts.ok) << facts.output;
    EXPECT_EQ(facts.width, width);
    EXPECT_EQ(facts.height, height);
    const QImage ours(QString::fromStdString(mask_pgm.string()));
    ASSERT_FALSE(ours.isNull());

    // gerbv draws at most 2000 pixels a side: the window goes in tiles, each
    // file's ink joined into one mask, top row first.
    constexpr int tile = 2000;
    const double x0 = b[0] - margin, y0 = b[1] - margin;
    dova::test::ink_mask theirs{width, height, std::vector<bool>(static_cast<size_t>(width) * height, false)};
    for (int ty = 0; ty < height; ty += tile)
        for (int tx = 0; tx < width; tx += tile) {
            dova::test::render_window win;
            win.dpi = dpi;
            win.origin_x = x0 + tx / dpi;
            win.origin_y = y0 + ty / dpi;  // tiles counted from the bottom
            win.width_px = std::min(tile, width - tx);
            win.height_px = std::min(tile, height - ty);
            for (const std::string& f : files) {
                const fs::path png = folder.path() / (f + ".png");
                std::string error;
                ASSERT_TRUE(dova::test::render_with_gerbv(board / f, win, png, &error)) << error;
                const dova::test::ink_mask one =
                    dova::test::mask_of(QImage(QString::fromStdString(png.string())), qRgb(255, 255, 255));
                ASSERT_EQ(one.width, win.width_px);
                ASSERT_EQ(one.height, win.height_px);
                const int top = height - ty - win.height_px;
                for (int y = 0; y < one.height; ++y)
                    for (int x = 0; x < one.width; ++x)
                        if (one.at(x, y)) theirs.ink[static_cast<size_t>(top + y) * width + tx + x] = true;
            }
        }
    const dova::test::image_difference d = dova::test::compare_masks(dova::test::mask_of(ours, qRgb(0, 0, 0)), theirs);
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 100000);
    const auto ink_of = [](const dova::test::ink_mask& m) { return std::count(m.ink.begin(), m.ink.end(), true); };
    const long our_ink = ink_of(dova::test::mask_of(ours, qRgb(0, 0, 0))), their_ink = ink_of(theirs);
    std::printf("%d x %d: ink %ld ours, %ld gerbv's; %ld compared, %ld inked, %ld differ (%.3f %%)\n", width, height,
                our_ink, their_ink, d.compared, d.inked, d.differing, 100 * d.share());
    EXPECT_NEAR(static_cast<double>(our_ink), static_cast<double>(their_ink), 0.02 * their_ink);
    EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
    fs::create_directories(DOVA_SCREENSHOTS_DIR "/output");
    // A fifth of the size: enough to look at.
    EXPECT_TRUE(QImage(QString::fromStdString(bmp.string()))
                    .scaledToWidth(width / 5)
                    .save(QString::fromStdString(DOVA_SCREENSHOTS_DIR "/output/clockblock_picture.png")));
}

}  // namespace
