// Independent check of the document's drawing through its flat shells and
// the built boardpaint.so: every board of the fixtures read into one
// document, each file's layers visible in turn, the view set to gerbv's
// window, drawn with _draw in the filled mode and copied out with
// _display, against gerbv's rendering of the same file. Edge pixels are
// left out; at most 1 % of the inked pixels may differ.
//
// The boards are read through the test tree's reader route (the built
// readers into a forwarding host, the layers then handed to the document);
// the document's own read driver takes its place once it exists.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/pcb_work.h"
#include "document/view_exports.h"
#include "fixture_files.h"
#include "forwarding_host.h"
#include "fs/fs.h"
#include "gerbv_shortfalls.h"
#include "image_compare.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr double max_differing_share = 0.01;
constexpr int canvas_px = 1200;  // the process's draw object, square
constexpr double margin_share = 0.05;
constexpr uint32_t ink_colour = 0x00C0FF;

// The process's one document, made at the canvas size the first time.
pcb_work& document() {
    static pcb_work work(canvas_px, canvas_px);
    return work;
}

// One file of a board, read: its reader host keeps the aperture tables
// that its layers use.
struct read_file {
    std::string fixture;  // path below the fixtures folder
    std::unique_ptr<dova::test::forwarding_host> host;
    std::vector<layer_ptr> layers;
};

std::vector<read_file> read_board(const std::string& board) {
    std::vector<read_file> out;
    const auto files = dova::test::fixture_files({"gerber/boards"}, [](std::string_view) { return true; });
    for (const std::string& f : files) {
        if (f.find("/" + board + "/") == std::string::npos) continue;
        read_file r{f, std::make_unique<dova::test::forwarding_host>(), {}};
        bool is_drill = false;
        if (dova::test::board_plugins().read(dova::test::fixture(f), *r.host, is_drill) != 1) continue;
        for (const auto& read : r.host->layers) {
            auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
            layer->sublayers = std::move(read->sublayers);
            r.layers.push_back(std::move(layer));
        }
        out.push_back(std::move(r));
    }
    return out;
}

// gerbv's window over the box at the canvas size, its lower left corner on
// a whole pixel.
dova::test::render_window window_for(const geo_rect& b) {
    const double mx = std::max(0.02, (b.x2 - b.x1) * margin_share), my = std::max(0.02, (b.y2 - b.y1) * margin_share);
    dova::test::render_window win;
    win.dpi = std::max(1.0, std::floor(canvas_px / std::max(b.x2 - b.x1 + 2 * mx, b.y2 - b.y1 + 2 * my)));
    win.origin_x = std::floor((b.x1 - mx) * win.dpi) / win.dpi;
    win.origin_y = std::floor((b.y1 - my) * win.dpi) / win.dpi;
    win.width_px = win.height_px = canvas_px;
    return win;
}

// The logical corner for a window corner k pixels from the origin: a
// quarter pixel inward of the truncation, so that boardpaint's pixel
// offset comes out as exactly -k.
double corner_for(double k, double dpi) { return (k + (k > 0 ? 0.25 : -0.25)) / dpi; }

// The canvas as the host sees it, 3 bytes a pixel, top row first.
QImage displayed(pcb_work& w) {
    QImage image(canvas_px, canvas_px, QImage::Format_RGB888);
    std::vector<uint8_t> buffer(static_cast<size_t>(canvas_px) * canvas_px * 3);
    _display(&w, buffer.data(), nullptr, 3, canvas_px * 3);
    for (int y = 0; y < canvas_px; ++y)
        for (int x = 0; x < canvas_px; ++x) {
            const uint8_t* p = &buffer[(static_cast<size_t>(y) * canvas_px + x) * 3];
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));  // blue, green, red in the buffer
        }
    return image;
}

// Draws the document over the window as the host does and gives the ink.
dova::test::ink_mask draw_view(pcb_work& w, const dova::test::render_window& win) {
    const double kx = std::round(win.origin_x * win.dpi), ky = std::round(win.origin_y * win.dpi);
    const double x = corner_for(kx, win.dpi), y = corner_for(ky, win.dpi);
    const double box[] = {x, y, x + win.width_px / win.dpi, y + win.height_px / win.dpi};
    _zoom_areas(&w, box);
    _setBackColor(&w, 0);
    _clearImage(&w);
    _draw(&w, 0, nullptr);
    return dova::test::mask_of(displayed(w), qRgb(0, 0, 0));
}

class BoardViewAgainstGerbv : public ::testing::TestWithParam<std::string> {};

TEST_P(BoardViewAgainstGerbv, EachLayerAloneMatches) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    pcb_work& w = document();
    ASSERT_NE(w.draw_obj, nullptr);
    std::vector<read_file> files = read_board(GetParam());
    ASSERT_FALSE(files.empty());
    w.layers.clear();
    for (const read_file& f : files)
        for (const layer_ptr& l : f.layers) {
            l->colour = l->colour2 = ink_colour;
            w.layers.push_back(l);
        }
    struct clear_layers {
        pcb_work& w;
        ~clear_layers() { w.layers.clear(); }  // before the hosts' tables go
    } clear_at_end{w};

    std::string shortfalls;
    for (const read_file& f : files) {
        SCOPED_TRACE(f.fixture);
        geo_rect box = geo_rect_empty;
        for (const layer_ptr& l : w.layers) {
            const bool mine = std::find(f.layers.begin(), f.layers.end(), l) != f.layers.end();
            l->visible = mine ? 1 : 0;
            if (mine) unite_box(box, l->get_bounds());
        }
        if (!(box.x1 < box.x2)) continue;  // a file without items
        const dova::test::render_window win = window_for(box);
        const dova::test::ink_mask ours = draw_view(w, win);
        const dova::platform::temp_folder folder;
        ASSERT_TRUE(folder.ok());
        const fs::path png = folder.path() / "gerbv.png";
        std::string error;
        ASSERT_TRUE(dova::test::render_with_gerbv(dova::test::fixture(f.fixture), win, png, &error)) << error;
        const QImage theirs(QString::fromStdString(png.string()));
        const dova::test::image_difference d =
            dova::test::compare_masks(ours, dova::test::mask_of(theirs, qRgb(255, 255, 255)));
        EXPECT_TRUE(d.same_size);
        std::printf("%s: %g dpi, %ld inked, %ld differ (%.3f %%)\n", f.fixture.c_str(), win.dpi, d.inked,
                    d.differing, 100 * d.share());
        const char* shortfall = dova::test::gerbv_shortfall_of(f.fixture);
        if (shortfall && d.share() > max_differing_share) {
            shortfalls += f.fixture + ": " + std::to_string(100 * d.share()) + " % differ: " + shortfall + "; ";
            continue;
        }
        EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
    }

    // The whole board, every layer in its own colour in list order (no
    // current layer), fitted by _drawHome.
    w.cur_layer = -1;
    uint32_t n = 0;
    for (const layer_ptr& l : w.layers) {
        l->visible = 1;
        l->colour = l->colour2 = layer_palette[n++ % layer_palette.size()];
    }
    _setBackColor(&w, 0);
    _drawHome(&w);
    _draw(&w, 0, nullptr);
    fs::create_directories(DOVA_SCREENSHOTS_DIR "/board_view");
    const QImage picture = displayed(w);
    EXPECT_TRUE(picture.save(QString::fromStdString(
        (fs::path(DOVA_SCREENSHOTS_DIR "/board_view") / (GetParam() + ".png")).string())));
    if (!shortfalls.empty() && !HasFailure()) GTEST_SKIP() << shortfalls;
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardViewAgainstGerbv,
                         ::testing::Values("8bit-mixtape", "clockblock", "core", "mchck", "usbvil"),
                         [](const auto& info) { return dova::test::param_name(info.param); });

}  // namespace
