// Independent check of layer drawing: every file of the board fixtures,
// read by the built readers into layers and drawn by gbr_layer::draw
// through the built boardpaint.so, against gerbv's rendering of the same
// file over the same window. Edge pixels are left out; at most 1 % of the
// inked pixels may differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/bindings/boardpaint_binding.h"
#include "fixture_files.h"
#include "forwarding_host.h"
#include "gerbv_shortfalls.h"
#include "layer_gerbv_compare.h"
#include "model/gbr_layer.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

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

std::vector<std::string> board_files() {
    return dova::test::fixture_files({"gerber/boards"}, [](std::string_view) { return true; });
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
    const dova::test::image_difference d =
        dova::test::compare_layers_with_gerbv(file, layers, "layers/" + dova::test::param_name(GetParam()));
    if (::testing::Test::HasFailure()) return;
    EXPECT_GT(d.inked, 0);
    const char* shortfall = dova::test::gerbv_shortfall_of(GetParam());
    if (shortfall && d.share() > dova::test::max_layer_differing_share)
        GTEST_SKIP() << 100 * d.share() << " % differ: " << shortfall;
    EXPECT_LE(d.share(), dova::test::max_layer_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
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

    const dova::test::render_window win = dova::test::window_for({0.05, 0.05, 0.95, 0.95}, 500);
    const dova::test::image_difference d = dova::test::compare_at(cut, cut_layers, win, "layers/hand_made_clear");
    EXPECT_GT(d.inked, 0);
    EXPECT_LE(d.share(), dova::test::max_layer_differing_share);

    // A point in the ring between the dot and the disc's rim.
    const int px = static_cast<int>((0.6 - win.origin_x) * win.dpi);
    const int py = win.height_px - 1 - static_cast<int>((0.5 - win.origin_y) * win.dpi);
    const int centre_x = static_cast<int>((0.5 - win.origin_x) * win.dpi);
    EXPECT_FALSE(dova::test::draw_layers(cut_layers, win, "").at(px, py)) << "cut through";
    std::vector<layer_ptr> both = layers_of(below_host);
    both.push_back(cut_layers[0]);
    const dova::test::ink_mask stacked = dova::test::draw_layers(both, win, "layers/hand_made_clear_stacked");
    EXPECT_TRUE(stacked.at(px, py)) << "the layer below keeps its material";
    EXPECT_TRUE(stacked.at(centre_x, py));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayerAgainstGerbv, ::testing::ValuesIn(board_files()),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
