// Real paste layers: every solder-paste file of the board fixtures, read by
// the built gerberread.so into a layer, converted to pad flashes through the
// built polycalc, and painted by the built boardpaint.so before and after.
// The pictures must agree away from the edges of the ink, and every flash
// must be unturned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fixture_files.h"
#include "forwarding_host.h"
#include "image_compare.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// The canvas is square and so is the window the test computes, so both axes get the same scale.
constexpr int32_t canvas_px = 1600;
// The comparison treats a pixel as ink when it is not 0, so this may be any colour except the
// background's 0.
constexpr uint32_t ink_colour = 0x00C0FF;
// Off the edges, the outlines made apertures must cover what the drawn
// copper covered: pixel rounding of a redrawn curve may touch a few more.
constexpr double max_differing_share = 0.002;

// The layer painted over the window, as an ink mask.
dova::test::ink_mask paint(gbr_layer& layer, const geo_rect& window, const std::string& picture) {
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(canvas_px, canvas_px);
    dova::test::ink_mask mask;
    // Without a draw object the mask stays empty, with no ink to reach the floor the test sets on
    // inked pixels.
    if (!o) return mask;
    // The logical rectangle is given as a corner and a size, so the window's far corner is turned
    // into width and height here.
    t.setLogicRec(o, window.x1, window.y1, window.x2 - window.x1, window.y2 - window.y1);
    t.setBkColor(o, 0);
    t.setDrawMode(o, DRAW_FILLED);
    t.clearImage(o);
    layer.draw(o);
    fs::create_directories(DOVA_SCREENSHOTS_DIR "/pads");
    t.saveToBmpFile(o, (fs::path(DOVA_SCREENSHOTS_DIR "/pads") / (picture + ".bmp")).string().c_str());
    const raster_canvas* c = t.getWinBmp(o);
    mask.width = c->width;
    mask.height = c->height;
    mask.ink.resize(static_cast<size_t>(mask.width) * mask.height);
    // Canvas rows lie stride entries apart while the mask is packed at width entries a row, hence
    // the two different row factors.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.ink[static_cast<size_t>(y) * mask.width + x] = c->bits[static_cast<size_t>(y) * c->stride + x] != 0;
    // The canvas was obtained from the draw object, so its pixels are copied into the mask before
    // the object is destroyed.
    t.DestroyDrawObj(o);
    return mask;
}

class PastePads : public ::testing::TestWithParam<std::string> {};

TEST_P(PastePads, ConvertedLayerDrawsTheSamePicture) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    ASSERT_EQ(bind_boardpaint(), 0);
    ASSERT_EQ(bind_polycalc_operations(), 0);
    dova::test::forwarding_host host;
    bool is_drill = false;
    ASSERT_EQ(dova::test::board_plugins().read(dova::test::fixture(GetParam()), host, is_drill), 1);
    ASSERT_EQ(host.layers.size(), 1u);
    dova::test::forwarded_layer& read = *host.layers[0];
    // The layer points at the aperture table inside the host. The host is declared earlier and so
    // is destroyed later, which keeps the table alive for as long as the layer uses it.
    gbr_layer layer(read.name.c_str(), &read.table);
    layer.sublayers = std::move(read.sublayers);
    layer.colour = layer.colour2 = ink_colour;
    // Both counts are taken now because the conversion replaces the items and adds its new
    // apertures to this same table.
    const int32_t items_before = layer.item_count();
    const int32_t apertures_before = read.table.apertures().size();

    geo_rect box = layer.get_bounds();
    // The longer side of the bounds plus 5 percent gives a square window around their centre; 0.01
    // keeps it from collapsing on empty bounds. Bounds from (0, 0) to (2, 1) give a side of 2.1
    // and a window from (-0.05, -0.55) to (2.05, 1.55).
    const double side = std::max({box.x2 - box.x1, box.y2 - box.y1, 0.01}) * 1.05;
    const geo_rect window{(box.x1 + box.x2 - side) / 2, (box.y1 + box.y2 - side) / 2, (box.x1 + box.x2 + side) / 2,
                          (box.y1 + box.y2 + side) / 2};
    const std::string name = dova::test::param_name(GetParam());
    // This has to be painted before the conversion, which changes the layer in place. The later
    // picture reuses the same window so that pixels can be compared one to one.
    const dova::test::ink_mask before = paint(layer, window, name + "_drawn");

    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    ASSERT_EQ(layer.sublayers.size(), 1u);
    int32_t shapes = 0;
    std::vector<const gbr_dcode*> apertures;
    for (const item_ptr& item : layer.sublayers[0]->items) {
        ASSERT_EQ(item->kind(), item_kind_flash);
        EXPECT_EQ(static_cast<const gbr_item_flash&>(*item).angle, 0.0);
        ASSERT_NE(item->dcode, nullptr);
        // Flashes share apertures by pointer, so each aperture is listed once and its outline
        // shapes are counted once, however many pads use it.
        if (std::find(apertures.begin(), apertures.end(), item->dcode) == apertures.end()) {
            apertures.push_back(item->dcode);
            shapes += item->dcode->outline().size();
        }
    }
    const dova::test::ink_mask after = paint(layer, window, name + "_flashes");
    const dova::test::image_difference diff = dova::test::compare_masks(before, after);
    std::printf("%s: %d items (%d apertures) -> %d pads, %zu apertures of %d shapes; %ld of %ld inked px differ\n",
                name.c_str(), items_before, apertures_before, layer.item_count(), apertures.size(), shapes,
                diff.differing, diff.inked);
    ASSERT_TRUE(diff.same_size);
    // Two blank pictures would agree perfectly; the floor on inked pixels makes sure there was
    // something to compare.
    EXPECT_GT(diff.inked, 10000);
    EXPECT_LE(diff.share(), max_differing_share);
    // Strictly fewer apertures than pads means that at least two pads use the same one.
    EXPECT_LT(apertures.size(), static_cast<size_t>(layer.item_count())) << "repeated pads share apertures";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PastePads,
                         ::testing::Values("gerber/boards/8bit-mixtape/mixtape.gtp",
                                           "gerber/boards/8bit-mixtape/mixtape.gbp",
                                           "gerber/boards/clockblock/clockblock-F_Paste.gbr",
                                           "gerber/boards/core/core.GTP", "gerber/boards/core/core.GBP"),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
