// Real boards: every Gerber and drill file of the board fixtures read by the
// built gerberread.so or drillread.so into sub-layers through a forwarding
// host, then painted by the built boardpaint.so batched and item by item.
// The two canvases must be the same, except that flashes turned by an
// angle may differ on the edges of the ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fixture_files.h"
#include "board_readers.h"
#include "forwarding_host.h"
#include "model/gbr_item_flash.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr int32_t canvas_px = 900;
constexpr uint32_t ink_colour = 0x00C0FF;

std::vector<std::string> board_files() {
    return dova::test::fixture_files({"gerber/boards"}, [](std::string_view) { return true; });
}

// Paints every sub-layer of the host and returns the canvas bytes.
std::vector<uint8_t> paint(const boardpaint_table& t, boardpaint_api::draw_handle o,
                           dova::test::forwarding_host& host, bool batched) {
    batched_draw_enabled.store(batched);
    t.clearImage(o);
    for (const auto& layer : host.layers)
        for (const auto& sub : layer->sublayers) sub->draw(o, ink_colour, ink_colour);
    batched_draw_enabled.store(true);
    const raster_canvas* c = t.getWinBmp(o);
    return std::vector<uint8_t>(c->bits, c->bits + static_cast<size_t>(c->stride) * c->height);
}

// A pixel next to (or on) a change of value in the canvas.
bool on_edge(const std::vector<uint8_t>& px, int32_t stride, int32_t w, int32_t h, int32_t x, int32_t y) {
    const uint8_t v = px[static_cast<size_t>(y) * stride + x];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (px[static_cast<size_t>(ny) * stride + nx] != v) return true;
        }
    return false;
}

struct host_census {
    size_t items = 0, turned = 0, unresolved = 0;
};

// Counts the items; every open region was closed and every aperture-less
// flash keeps a number its table lacks.
host_census take_census(dova::test::forwarding_host& host, geo_rect& box) {
    host_census n;
    box = geo_rect_empty;
    for (const auto& layer : host.layers) {
        for (const auto& sub : layer->sublayers) {
            EXPECT_EQ(sub->region_start, -1) << "every region was closed";
            n.items += sub->items.size();
            unite_box(box, sub->get_bounds());
            for (const item_ptr& item : sub->items) {
                if (item->kind() != item_kind_flash) continue;
                if (static_cast<const gbr_item_flash&>(*item).angle != 0) ++n.turned;
                if (!item->dcode) {
                    ++n.unresolved;
                    EXPECT_NE(item->dcode_number, 0);
                    EXPECT_EQ(layer->table.apertures().find(item->dcode_number), nullptr);
                }
            }
        }
    }
    return n;
}

// Paints the host's sub-layers batched and item by item through the built
// boardpaint.so and compares the canvases.
void check_drawing(dova::test::forwarding_host& host, const std::string& name) {
    ASSERT_EQ(bind_boardpaint(), 0);
    geo_rect box;
    const host_census n = take_census(host, box);
    ASSERT_GT(n.items, 0u);
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(canvas_px, canvas_px);
    ASSERT_NE(o, nullptr);
    const double side = std::max({box.x2 - box.x1, box.y2 - box.y1, 0.01}) * 1.05;
    t.setLogicRec(o, (box.x1 + box.x2 - side) / 2, (box.y1 + box.y2 - side) / 2, side, side);
    t.setBkColor(o, 0);
    t.setDrawMode(o, DRAW_FILLED);
    const std::vector<uint8_t> batched = paint(t, o, host, true);
    fs::create_directories(DOVA_SCREENSHOTS_DIR "/boards");
    t.saveToBmpFile(o, (fs::path(DOVA_SCREENSHOTS_DIR "/boards") / (name + ".bmp")).string().c_str());
    const std::vector<uint8_t> plain = paint(t, o, host, false);
    const raster_canvas* c = t.getWinBmp(o);
    const int32_t stride = c->stride, w = c->width, h = c->height;
    t.DestroyDrawObj(o);

    size_t inked = 0, differing = 0, off_edge = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * stride + x;
            inked += batched[i] != 0;
            if (batched[i] == plain[i]) continue;
            ++differing;
            if (!on_edge(batched, stride, w, h, x, y) && !on_edge(plain, stride, w, h, x, y)) ++off_edge;
        }
    std::printf("%s: %zu items, %zu turned flashes, %zu unresolved, %zu inked px, %zu differ (%zu off edges)\n",
                name.c_str(), n.items, n.turned, n.unresolved, inked, differing, off_edge);
    EXPECT_GT(inked, 0u);
    if (n.turned == 0) {
        EXPECT_EQ(differing, 0u) << "byte-identical without turned flashes";
    } else {
        EXPECT_EQ(off_edge, 0u) << "turned flashes differ only on edges";
    }
}

class SublayerBoards : public ::testing::TestWithParam<std::string> {};

TEST_P(SublayerBoards, BatchedAndPlainDrawingAgree) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    const fs::path file = dova::test::fixture(GetParam());
    dova::test::forwarding_host host;
    bool is_drill = false;
    if (dova::test::board_plugins().read(file, host, is_drill) != 1) GTEST_SKIP() << "not a file either reader takes";
    ASSERT_FALSE(host.layers.empty());
    EXPECT_EQ(host.primitives_refused, 0);
    geo_rect box;
    const host_census n = take_census(host, box);
    EXPECT_EQ(n.unresolved, 0u);
    check_drawing(host, dova::test::param_name(GetParam()));
}

// Hand-made: flashes turned by the load rotation, and a drill tool used
// without a size.
TEST(SublayerBoardsHandMade, TurnedFlashesAndUnsizedTools) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    const auto folder = dova::test::make_test_folder();
    const fs::path gerber = folder.path() / "turned.gbr";
    const fs::path drill = folder.path() / "unsized.drl";
    {
        std::ofstream g(gerber);
        g << "%FSLAX26Y26*%\n%MOIN*%\n%ADD10R,0.1X0.04*%\n%ADD11C,0.02*%\nD10*\n";
        for (int i = 0; i < 12; ++i) g << "%LR" << i * 7.5 << "*%\nX" << 200000 + 150000 * (i % 4) << "Y"
                                       << 200000 + 150000 * (i / 4) << "D03*\n";
        g << "%LR0*%\nD11*\nX0Y0D02*\nX900000Y700000D01*\nM02*\n";
        std::ofstream d(drill);
        d << "M48\nINCH,TZ\nT1C0.0300\n%\nT1\nX010000Y010000\nT2\nX020000Y010000\nX030000Y010000\nM30\n";
    }
    dova::test::forwarding_host turned;
    bool is_drill = true;
    ASSERT_EQ(dova::test::board_plugins().read(gerber, turned, is_drill), 1);
    EXPECT_FALSE(is_drill);
    geo_rect box;
    EXPECT_EQ(take_census(turned, box).turned, 11u);
    check_drawing(turned, "hand_made_turned");

    dova::test::forwarding_host unsized;
    ASSERT_EQ(dova::test::board_plugins().read(drill, unsized, is_drill), 1);
    EXPECT_TRUE(is_drill);
    const host_census n = take_census(unsized, box);
    EXPECT_EQ(n.items, 3u);
    EXPECT_EQ(n.unresolved, 2u);
    // Binding again finds nothing for them either.
    unsized.layers.at(0)->sublayers.at(0)->resolve_apertures();
    EXPECT_EQ(take_census(unsized, box).unresolved, 2u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SublayerBoards, ::testing::ValuesIn(board_files()),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
