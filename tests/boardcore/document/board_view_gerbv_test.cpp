// Independent check of the document as the program shows it: every board
// of the fixtures read file by file with _readGerbData into one document of
// the built boardcore.so, each file's layers visible in turn, the view set
// to gerbv's window, drawn with _draw in the filled mode through the built
// boardpaint.so and copied out with _display, against gerbv's rendering of
// the same file. Edge pixels are left out; at most 1 % of the inked pixels
// may differ. A layer of hairlines, with too few pixels off the edges, is
// compared again close up.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "built_view.h"
#include "document/work/pcb_work.h"
#include "fixture_files.h"
#include "fs/fs.h"
#include "gerbv_shortfalls.h"
#include "image_compare.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::test::built_library;
namespace fs = std::filesystem;

namespace {

constexpr double max_differing_share = 0.01;
constexpr int canvas_px = 1200;  // the document's draw object, square
constexpr uint32_t ink_colour = 0x00C0FF;
// Below this many inked pixels compared, a layer is compared again close up.
constexpr long min_inked_px = 2000;
constexpr double close_up_factor = 4;

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    return built_library().entry<E>();
}

// One file of a board and the layers its read added to the document.
struct read_file {
    std::string fixture;  // path below the fixtures folder
    std::vector<const gbr_layer*> layers;
};

// Reads every file of the board into the document, in the fixtures' order.
// A file's layers are those not in the list before its read (the document
// keeps its own two layers first).
std::vector<read_file> read_board(void* work, const std::string& board) {
    const pcb_work& w = *static_cast<const pcb_work*>(work);
    std::vector<read_file> out;
    const auto files = dova::test::fixture_files({"gerber/boards"}, [](std::string_view) { return true; });
    for (const std::string& f : files) {
        if (f.find("/" + board + "/") == std::string::npos) continue;
        std::vector<const gbr_layer*> before;
        for (const layer_ptr& l : w.layers) before.push_back(l.get());
        EXPECT_NE(built_library().read_board_file(work, dova::test::fixture(f)), 0) << f;
        read_file r{f, {}};
        for (const layer_ptr& l : w.layers)
            if (std::find(before.begin(), before.end(), l.get()) == before.end()) r.layers.push_back(l.get());
        out.push_back(std::move(r));
    }
    return out;
}

// Shows exactly the listed layers, through the export the layer list uses.
void show_only(void* work, const std::vector<const gbr_layer*>& shown) {
    const pcb_work& w = *static_cast<const pcb_work*>(work);
    for (int32_t i = 0; i < w.layer_count(); ++i) {
        const gbr_layer* l = w.layers[static_cast<size_t>(i)].get();
        const bool on = std::find(shown.begin(), shown.end(), l) != shown.end();
        entry<boardcore_export::_setLayerDraw>()(work, i, on ? 1 : 0);
    }
}

// The view over the window against gerbv's rendering of the file, edge
// pixels left out.
dova::test::image_difference view_against_gerbv(void* work, const std::string& fixture,
                                                const dova::test::render_window& win) {
    const dova::test::ink_mask ours = dova::test::draw_view(work, win);
    const dova::platform::temp_folder folder;
    EXPECT_TRUE(folder.ok());
    const fs::path png = folder.path() / "gerbv.png";
    std::string error;
    if (!dova::test::render_with_gerbv(dova::test::fixture(fixture), dova::test::centred_on_canvas_pixels(win), png,
                                       &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const QImage theirs(QString::fromStdString(png.string()));
    const dova::test::image_difference d =
        dova::test::compare_masks(ours, dova::test::mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_TRUE(d.same_size);
    std::printf("%s: %g dpi, %ld inked, %ld differ (%.3f %%)\n", fixture.c_str(), win.dpi, d.inked, d.differing,
                100 * d.share());
    return d;
}

class BoardViewAgainstGerbv : public ::testing::TestWithParam<std::string> {};

TEST_P(BoardViewAgainstGerbv, EachLayerAloneMatches) {
    ASSERT_TRUE(built_library().ok()) << "boardcore.so or the readers not bound";
    const dova::test::built_document doc(canvas_px, canvas_px);
    void* work = doc.handle();
    ASSERT_NE(work, nullptr);
    pcb_work& w = *static_cast<pcb_work*>(work);
    ASSERT_NE(w.draw_obj, nullptr);
    const std::vector<read_file> files = read_board(work, GetParam());
    ASSERT_FALSE(files.empty());
    std::vector<const gbr_layer*> all;
    for (const read_file& f : files) all.insert(all.end(), f.layers.begin(), f.layers.end());
    ASSERT_FALSE(all.empty());
    for (const layer_ptr& l : w.layers) l->colour = l->colour2 = ink_colour;

    std::string shortfalls;
    for (const read_file& f : files) {
        SCOPED_TRACE(f.fixture);
        show_only(work, f.layers);
        std::array<double, 4> b{};
        entry<boardcore_export::_getPCBDrawLayRect>()(work, b.data());
        const geo_rect box{b[0], b[1], b[2], b[3]};
        if (f.layers.empty() || !(box.x1 < box.x2)) continue;  // a file without items
        const dova::test::render_window win = dova::test::window_around(box, canvas_px);
        dova::test::image_difference d = view_against_gerbv(work, f.fixture, win);
        if (d.inked < min_inked_px) {
            // Strokes a pixel or two wide leave no ink off their edges: the
            // view closes in on the box's lower left corner, which the
            // drawing reaches on two sides, at four times the resolution.
            dova::test::render_window close = win;
            close.dpi *= close_up_factor;
            close.origin_x = std::floor((box.x1 - 0.01) * close.dpi) / close.dpi;
            close.origin_y = std::floor((box.y1 - 0.01) * close.dpi) / close.dpi;
            d = view_against_gerbv(work, f.fixture, close);
            EXPECT_GT(d.inked, 0) << "nothing compared even close up";
        }
        const char* shortfall = dova::test::gerbv_shortfall_of(f.fixture);
        if (shortfall && d.share() > max_differing_share) {
            shortfalls += f.fixture + ": " + std::to_string(100 * d.share()) + " % differ: " + shortfall + "; ";
            continue;
        }
        EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
    }

    // The whole board, every file's layers in their own colours in list
    // order (no current layer), fitted by _drawHome.
    entry<boardcore_export::_setCurLayer>()(work, -1);
    show_only(work, all);
    uint32_t n = 0;
    for (const layer_ptr& l : w.layers)
        if (std::find(all.begin(), all.end(), l.get()) != all.end())
            l->colour = l->colour2 = layer_palette[n++ % layer_palette.size()];
    entry<boardcore_export::_setBackColor>()(work, 0);
    entry<boardcore_export::_drawHome>()(work);
    entry<boardcore_export::_draw>()(work, 0, nullptr);
    fs::create_directories(DOVA_SCREENSHOTS_DIR "/board_view");
    const QImage picture = dova::test::displayed(work, canvas_px, canvas_px);
    EXPECT_TRUE(picture.save(QString::fromStdString(
        (fs::path(DOVA_SCREENSHOTS_DIR "/board_view") / (GetParam() + ".png")).string())));
    if (!shortfalls.empty() && !HasFailure()) GTEST_SKIP() << shortfalls;
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardViewAgainstGerbv,
                         ::testing::Values("8bit-mixtape", "clockblock", "core", "mchck", "usbvil"),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
