// Independent check of layer drawing: every file of the board fixtures,
// read by the built readers into layers and drawn by gbr_layer::draw
// through the built boardpaint.so, against gerbv's rendering of the same
// file over the same window. Edge pixels are left out; at most 1 % of the
// inked pixels may differ.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/boardpaint_binding.h"
#include "document/settings.h"
#include "fixture_files.h"
#include "forwarding_host.h"
#include "gerbv_shortfalls.h"
#include "image_compare.h"
#include "model/gbr_layer.h"
#include "fs/fs.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr double max_differing_share = 0.01;
constexpr int max_side_px = 1600;
constexpr int gerbv_max_px = 2000;  // gerbv renders no larger picture
// Thin outlines leave no ink off the edges at the first resolution: they
// are compared again at this many times the resolution.
constexpr int fine_factor = 4;
constexpr long min_inked_px = 2000;
constexpr double max_dpi = 2000;
constexpr uint32_t ink_colour = 0x00C0FF;

// Layers made from what the host read: each takes its sub-layers over.
std::vector<layer_ptr> layers_of(dova::test::forwarding_host& host) {
    std::vector<layer_ptr> out;
    for (const auto& read : host.layers) {
        auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
        layer->sublayers = std::move(read->sublayers);
        layer->colour = layer->colour2 = ink_colour;
        out.push_back(std::move(layer));
    }
    return out;
}

// A window around the box whose lower left corner lies on a whole pixel,
// so that boardpaint's integer pixel offset and gerbv's origin agree.
dova::test::render_window window_for(const geo_rect& b, int side_px) {
    const double mx = std::max(0.02, (b.x2 - b.x1) * 0.05), my = std::max(0.02, (b.y2 - b.y1) * 0.05);
    const double w = b.x2 - b.x1 + 2 * mx, h = b.y2 - b.y1 + 2 * my;
    dova::test::render_window win;
    win.dpi = std::max(1.0, std::min(max_dpi, std::floor(side_px / std::max(w, h))));
    const double kx = std::floor((b.x1 - mx) * win.dpi), ky = std::floor((b.y1 - my) * win.dpi);
    win.origin_x = kx / win.dpi;
    win.origin_y = ky / win.dpi;
    win.width_px = static_cast<int>(std::ceil(w * win.dpi)) + 1;
    win.height_px = static_cast<int>(std::ceil(h * win.dpi)) + 1;
    return win;
}

// The logical corner to hand boardpaint for a window corner k pixels from
// the origin: a quarter pixel inward of the truncation, so that the pixel
// offset comes out as exactly -k whatever the rounding of k / dpi.
double corner_for(double k, double dpi) { return (k + (k > 0 ? 0.25 : -0.25)) / dpi; }

// Draws the layers over the window and returns the ink, top row first;
// the picture is kept under the name unless it is empty.
dova::test::ink_mask draw_layers(const std::vector<layer_ptr>& layers, const dova::test::render_window& win,
                                 const std::string& name) {
    dova::test::ink_mask mask;
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(win.width_px, win.height_px);
    if (!o) return mask;
    const double kx = std::round(win.origin_x * win.dpi), ky = std::round(win.origin_y * win.dpi);
    t.setLogicRecReal(o, corner_for(kx, win.dpi), corner_for(ky, win.dpi), win.width_px / win.dpi,
                      win.height_px / win.dpi);
    t.setBkColor(o, 0);
    t.setDrawMode(o, DRAW_FILLED);
    t.clearImage(o);
    for (const layer_ptr& layer : layers) layer->draw(o);
    if (!name.empty()) {
        fs::create_directories(DOVA_SCREENSHOTS_DIR "/layers");
        t.saveToBmpFile(o, (fs::path(DOVA_SCREENSHOTS_DIR "/layers") / (name + ".bmp")).string().c_str());
    }
    const raster_canvas* c = t.getWinBmp(o);
    mask.width = c->width;
    mask.height = c->height;
    mask.ink.resize(static_cast<size_t>(mask.width) * mask.height);
    // Canvas rows run bottom up.
    for (int y = 0; y < mask.height; ++y) {
        const uint8_t* row = c->bits + static_cast<size_t>(mask.height - 1 - y) * c->stride;
        for (int x = 0; x < mask.width; ++x) mask.ink[static_cast<size_t>(y) * mask.width + x] = row[x] != 0;
    }
    t.DestroyDrawObj(o);
    return mask;
}

// Ours only red, gerbv's only blue, both black.
QImage difference_picture(const dova::test::ink_mask& ours, const dova::test::ink_mask& theirs) {
    QImage out(ours.width, ours.height, QImage::Format_RGB32);
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const bool a = ours.at(x, y), b = theirs.at(x, y);
            out.setPixel(x, y, a && b ? qRgb(0, 0, 0) : a ? qRgb(255, 0, 0) : b ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
        }
    return out;
}

std::vector<std::string> board_files() {
    return dova::test::fixture_files({"gerber/boards"}, [](std::string_view) { return true; });
}

// Draws the layers and renders the file with gerbv over the window;
// the picture of the differences is kept when too much differs.
dova::test::image_difference compare_tile(const fs::path& file, const std::vector<layer_ptr>& layers,
                                          const dova::test::render_window& win, bool keep_pictures,
                                          const std::string& name) {
    dova::test::image_difference d;
    const dova::test::ink_mask ours = draw_layers(layers, win, keep_pictures ? name : std::string());
    EXPECT_EQ(ours.width, win.width_px);
    const dova::platform::temp_folder folder;
    EXPECT_TRUE(folder.ok());
    const fs::path png = folder.path() / "gerbv.png";
    std::string error;
    if (!dova::test::render_with_gerbv(file, win, png, &error)) {
        ADD_FAILURE() << error;
        return d;
    }
    const QImage theirs(QString::fromStdString(png.string()));
    const dova::test::ink_mask their_mask = dova::test::mask_of(theirs, qRgb(255, 255, 255));
    d = dova::test::compare_masks(ours, their_mask);
    EXPECT_TRUE(d.same_size);
    std::printf("%s: %d x %d px from (%.6f, %.6f) at %g dpi, %ld inked, %ld differ (%.3f %%)\n", name.c_str(),
                win.width_px, win.height_px, win.origin_x, win.origin_y, win.dpi, d.inked, d.differing,
                100 * d.share());
    if (keep_pictures && d.share() > max_differing_share) {
        const fs::path stem = fs::path(DOVA_SCREENSHOTS_DIR "/layers") / name;
        difference_picture(ours, their_mask).save(QString::fromStdString(stem.string() + "-difference.png"));
    }
    return d;
}

// As compare_tile, in tiles gerbv can render, the counts summed.
dova::test::image_difference compare_at(const fs::path& file, const std::vector<layer_ptr>& layers,
                                        const dova::test::render_window& win, const std::string& name) {
    dova::test::image_difference sum;
    sum.same_size = true;
    for (int ty = 0; ty < win.height_px; ty += gerbv_max_px)
        for (int tx = 0; tx < win.width_px; tx += gerbv_max_px) {
            dova::test::render_window tile = win;
            tile.origin_x = (std::round(win.origin_x * win.dpi) + tx) / win.dpi;
            tile.origin_y = (std::round(win.origin_y * win.dpi) + ty) / win.dpi;
            tile.width_px = std::min(gerbv_max_px, win.width_px - tx);
            tile.height_px = std::min(gerbv_max_px, win.height_px - ty);
            const bool whole = tile.width_px == win.width_px && tile.height_px == win.height_px;
            const dova::test::image_difference d = compare_tile(file, layers, tile, whole, name);
            sum.same_size = sum.same_size && d.same_size;
            sum.compared += d.compared;
            sum.inked += d.inked;
            sum.differing += d.differing;
        }
    return sum;
}

class LayerAgainstGerbv : public ::testing::TestWithParam<std::string> {};

TEST_P(LayerAgainstGerbv, DrawingMatches) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    ASSERT_EQ(bind_boardpaint(), 0);
    const fs::path file = dova::test::fixture(GetParam());
    dova::test::forwarding_host host;
    bool is_drill = false;
    if (dova::test::board_plugins().read(file, host, is_drill) != 1) GTEST_SKIP() << "not a file either reader takes";
    const std::vector<layer_ptr> layers = layers_of(host);
    geo_rect box = geo_rect_empty;
    for (const layer_ptr& layer : layers) unite_box(box, layer->get_bounds());
    ASSERT_LT(box.x1, box.x2) << "the file has items";

    const std::string name = dova::test::param_name(GetParam());
    dova::test::image_difference d;
    for (int side_px : {max_side_px, max_side_px * fine_factor}) {
        d = compare_at(file, layers, window_for(box, side_px), name);
        if (d.inked >= min_inked_px || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(d.inked, 0);
    const char* shortfall = dova::test::gerbv_shortfall_of(GetParam());
    if (shortfall && d.share() > max_differing_share)
        GTEST_SKIP() << 100 * d.share() << " % differ: " << shortfall;
    EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
}

// Hand-made: a dark pad, a clear disc in it and a dark dot in the disc.
// Against gerbv, and drawn over a layer below it: the clear disc takes
// material off its own layer only.
TEST(LayerClearItems, CutOnlyTheirOwnLayer) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    ASSERT_EQ(bind_boardpaint(), 0);
    const auto folder = dova::test::make_test_folder();
    const fs::path cut = folder.path() / "cut.gbr", below = folder.path() / "below.gbr";
    {
        std::ofstream c(cut);
        c << "%FSLAX26Y26*%\n%MOIN*%\n%ADD10R,0.5X0.5*%\n%ADD11C,0.3*%\n%ADD12C,0.05*%\n"
             "%LPD*%\nD10*\nX500000Y500000D03*\n%LPC*%\nD11*\nX500000Y500000D03*\n"
             "%LPD*%\nD12*\nX500000Y500000D03*\nM02*\n";
        std::ofstream b(below);
        b << "%FSLAX26Y26*%\n%MOIN*%\n%ADD10R,0.8X0.8*%\nD10*\nX500000Y500000D03*\nM02*\n";
    }
    // One host takes reads at a time: the last one made.
    bool is_drill = false;
    dova::test::forwarding_host cut_host;
    ASSERT_EQ(dova::test::board_plugins().read(cut, cut_host, is_drill), 1);
    dova::test::forwarding_host below_host;
    ASSERT_EQ(dova::test::board_plugins().read(below, below_host, is_drill), 1);
    const std::vector<layer_ptr> cut_layers = layers_of(cut_host);
    ASSERT_EQ(cut_layers.size(), 1u);
    ASSERT_EQ(cut_layers[0]->update_has_clear_items(), 1);

    const dova::test::render_window win = window_for({0.05, 0.05, 0.95, 0.95}, 500);
    const dova::test::image_difference d = compare_at(cut, cut_layers, win, "hand_made_clear");
    EXPECT_GT(d.inked, 0);
    EXPECT_LE(d.share(), max_differing_share);

    // A point in the ring between the dot and the disc's rim.
    const int px = static_cast<int>((0.6 - win.origin_x) * win.dpi);
    const int py = win.height_px - 1 - static_cast<int>((0.5 - win.origin_y) * win.dpi);
    const int centre_x = static_cast<int>((0.5 - win.origin_x) * win.dpi);
    EXPECT_FALSE(draw_layers(cut_layers, win, "").at(px, py)) << "cut through";
    std::vector<layer_ptr> both = layers_of(below_host);
    both.push_back(cut_layers[0]);
    const dova::test::ink_mask stacked = draw_layers(both, win, "hand_made_clear_stacked");
    EXPECT_TRUE(stacked.at(px, py)) << "the layer below keeps its material";
    EXPECT_TRUE(stacked.at(centre_x, py));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayerAgainstGerbv, ::testing::ValuesIn(board_files()),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
