/*
 * Measures how far layers drawn through boardpaint differ from gerbv's picture of the file they
 * were read from. The layers' common box gives a window on whole pixels, which is cut into tiles;
 * each tile is drawn by both programs, turned into two ink masks and compared, and the counts are
 * summed. Both sides must agree on the pixel grid, so origins are kept as whole pixel numbers
 * divided by the resolution. Errors are recorded as test failures, and callers have to check for
 * those as well as the returned counts.
 */
#include "layer_gerbv_compare.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fs/fs.h"

namespace dova::test {

namespace fs = std::filesystem;
using boardcore::layer_ptr;

namespace {

constexpr int max_side_px = 1600;
constexpr int gerbv_max_px = 2000;  // gerbv renders no larger picture
// Thin outlines leave no ink off the edges at the first resolution: they
// are compared again at this many times the resolution.
constexpr int fine_factor = 4;
// Compared with the inked count of the whole window, not of one tile.
constexpr long min_inked_px = 2000;
constexpr double max_dpi = 2000;

fs::path screenshot(const std::string& name, const char* ending) {
    return fs::path(DOVA_SCREENSHOTS_DIR) / (name + ending);
}

// The logical corner to hand boardpaint for a window corner k pixels from
// the origin: a quarter pixel inward of the truncation, so that the pixel
// offset comes out as exactly -k whatever the rounding of k / dpi.
double corner_for(double k, double dpi) { return (k + (k > 0 ? 0.25 : -0.25)) / dpi; }

// Ours only red, gerbv's only blue, both black.
QImage difference_picture(const ink_mask& ours, const ink_mask& theirs) {
    // Both masks hold the top row first, as QImage does, so no row is flipped here.
    QImage out(ours.width, ours.height, QImage::Format_RGB32);
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const bool a = ours.at(x, y), b = theirs.at(x, y);
            out.setPixel(x, y, a && b ? qRgb(0, 0, 0) : a ? qRgb(255, 0, 0) : b ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
        }
    return out;
}

// Draws the layers and renders the file with gerbv over the window;
// the picture of the differences is kept when too much differs.
image_difference compare_tile(const fs::path& file, const std::vector<layer_ptr>& layers, const render_window& win,
                              bool keep_pictures, const std::string& name) {
    image_difference d;
    // An empty name makes draw_layers keep no picture.
    const ink_mask ours = draw_layers(layers, win, keep_pictures ? name : std::string());
    EXPECT_EQ(ours.width, win.width_px);
    const platform::temp_folder folder;
    EXPECT_TRUE(folder.ok());
    const fs::path png = folder.path() / "gerbv.png";
    std::string error;
    // The failure does not end the test by itself; it stops compare_layers_with_gerbv from trying
    // the finer resolution.
    if (!render_with_gerbv(file, centred_on_canvas_pixels(win), png, &error)) {
        ADD_FAILURE() << error;
        return d;
    }
    const QImage theirs(QString::fromStdString(png.string()));
    const ink_mask their_mask = mask_of(theirs, qRgb(255, 255, 255));
    d = compare_masks(ours, their_mask);
    EXPECT_TRUE(d.same_size);
    std::printf("%s: %d x %d px from (%.6f, %.6f) at %g dpi, %ld inked, %ld differ (%.3f %%)\n", name.c_str(),
                win.width_px, win.height_px, win.origin_x, win.origin_y, win.dpi, d.inked, d.differing,
                100 * d.share());
    // The folder exists by now, as draw_layers made it when it saved the drawing under the same
    // name.
    if (keep_pictures && d.share() > max_layer_differing_share)
        difference_picture(ours, their_mask).save(QString::fromStdString(screenshot(name, "-difference.png").string()));
    return d;
}

}  // namespace

// For a box from 0.05 to 0.95 both ways and 500 px, the margin is 0.045, the side 0.99 and the
// resolution floor(505.05) = 505 dpi. The corner falls on pixel floor(2.525) = 2, and the window
// is 500 + 1 px wide.
render_window window_for(const geo_rect& b, int side_px) {
    const double mx = std::max(0.02, (b.x2 - b.x1) * 0.05), my = std::max(0.02, (b.y2 - b.y1) * 0.05);
    const double w = b.x2 - b.x1 + 2 * mx, h = b.y2 - b.y1 + 2 * my;
    render_window win;
    // A whole number of dpi, held between 1 and max_dpi; a tiny box therefore gets fewer pixels
    // than side_px.
    win.dpi = std::max(1.0, std::min(max_dpi, std::floor(side_px / std::max(w, h))));
    const double kx = std::floor((b.x1 - mx) * win.dpi), ky = std::floor((b.y1 - my) * win.dpi);
    win.origin_x = kx / win.dpi;
    win.origin_y = ky / win.dpi;
    // Rounding the corner down moves the window by up to a pixel; the extra one keeps the far
    // margin covered.
    win.width_px = static_cast<int>(std::ceil(w * win.dpi)) + 1;
    win.height_px = static_cast<int>(std::ceil(h * win.dpi)) + 1;
    return win;
}

ink_mask draw_layers(const std::vector<layer_ptr>& layers, const render_window& win, const std::string& name) {
    ink_mask mask;
    const boardcore::boardpaint_table& t = boardcore::boardpaint_entries();
    ::boardpaint_api::draw_handle o = t.getDrawObj(win.width_px, win.height_px);
    if (!o) return mask;
    // Dividing by dpi and multiplying again can land just beside the whole number, so it is
    // rounded back. Pixel 2 is then passed as 2.25, -3 as -3.25 and 0 as -0.25, which truncate to
    // 2, -3 and 0.
    const double kx = std::round(win.origin_x * win.dpi), ky = std::round(win.origin_y * win.dpi);
    t.setLogicRecReal(o, corner_for(kx, win.dpi), corner_for(ky, win.dpi), win.width_px / win.dpi,
                      win.height_px / win.dpi);
    // The ground has to be 0, because the loop below takes each non-zero byte as ink.
    t.setBkColor(o, 0);
    t.setDrawMode(o, boardcore::DRAW_FILLED);
    t.clearImage(o);
    for (const layer_ptr& layer : layers) layer->draw(o);
    if (!name.empty()) {
        const fs::path bmp = screenshot(name, ".bmp");
        fs::create_directories(bmp.parent_path());
        t.saveToBmpFile(o, bmp.string().c_str());
    }
    const raster_canvas* c = t.getWinBmp(o);
    mask.width = c->width;
    mask.height = c->height;
    mask.ink.resize(static_cast<size_t>(mask.width) * mask.height);
    // Canvas rows run bottom up.
    for (int y = 0; y < mask.height; ++y) {
        // Rows lie stride bytes apart, which need not equal the width. In a canvas 501 rows high,
        // mask row 0 is read from canvas row 500.
        const uint8_t* row = c->bits + static_cast<size_t>(mask.height - 1 - y) * c->stride;
        for (int x = 0; x < mask.width; ++x) mask.ink[static_cast<size_t>(y) * mask.width + x] = row[x] != 0;
    }
    // Only now, since the canvas read above was reached through this draw object.
    t.DestroyDrawObj(o);
    return mask;
}

image_difference compare_at(const fs::path& file, const std::vector<layer_ptr>& layers, const render_window& win,
                            const std::string& name) {
    image_difference sum;
    // Starts true because the tiles are joined with "and": one tile of the wrong size makes it
    // false for good.
    sum.same_size = true;
    for (int ty = 0; ty < win.height_px; ty += gerbv_max_px)
        for (int tx = 0; tx < win.width_px; tx += gerbv_max_px) {
            render_window tile = win;
            // Counted in whole pixels from the window's corner, so each tile stays on the window's
            // grid. A window 4500 px wide gives tiles at 0, 2000 and 4000, the last 500 px wide.
            tile.origin_x = (std::round(win.origin_x * win.dpi) + tx) / win.dpi;
            tile.origin_y = (std::round(win.origin_y * win.dpi) + ty) / win.dpi;
            tile.width_px = std::min(gerbv_max_px, win.width_px - tx);
            tile.height_px = std::min(gerbv_max_px, win.height_px - ty);
            // Pictures are kept only when one tile covers the window; several tiles would write
            // over each other under the one name.
            const bool whole = tile.width_px == win.width_px && tile.height_px == win.height_px;
            const image_difference d = compare_tile(file, layers, tile, whole, name);
            sum.same_size = sum.same_size && d.same_size;
            sum.compared += d.compared;
            sum.inked += d.inked;
            sum.differing += d.differing;
        }
    return sum;
}

image_difference compare_layers_with_gerbv(const fs::path& file, const std::vector<layer_ptr>& layers,
                                           const std::string& name) {
    geo_rect box = geo_rect_empty;
    for (const layer_ptr& layer : layers) boardcore::unite_box(box, layer->get_bounds());
    // Written as a negation so that a NaN bound is turned away too, before it reaches the window
    // arithmetic.
    if (!(box.x1 < box.x2)) {
        ADD_FAILURE() << "the layers hold no item to compare";
        return {};
    }
    image_difference d;
    // The finer result replaces the first, it is not added to it. Any failure already recorded in
    // the running test also ends the loop after the first pass.
    for (int side_px : {max_side_px, max_side_px * fine_factor}) {
        d = compare_at(file, layers, window_for(box, side_px), name);
        if (d.inked >= min_inked_px || ::testing::Test::HasFailure()) break;
    }
    return d;
}

}  // namespace dova::test
