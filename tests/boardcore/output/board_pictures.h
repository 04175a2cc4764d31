#pragma once

// The board as boardpaint draws it, beside the pictures that gerbv and
// pdftoppm make of the written files, over one window: the document's
// draw object is as large as the window, the view set through the
// document's shells as the program sets it.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/exports/view_exports.h"
#include "document/work/pcb_work.h"
#include "fixture_board.h"
#include "image_compare.h"

namespace dova::test {

// The window covers the box with a margin, its corner on a whole pixel.
inline render_window window_over(const geo_rect& b, int px, double margin = 0.05) {
    render_window win;
    win.dpi = std::floor(px / std::max(b.x2 - b.x1 + 2 * margin, b.y2 - b.y1 + 2 * margin));
    win.origin_x = std::floor((b.x1 - margin) * win.dpi) / win.dpi;
    win.origin_y = std::floor((b.y1 - margin) * win.dpi) / win.dpi;
    win.width_px = win.height_px = px;
    return win;
}

// The logical corner for a window corner k pixels from the origin: a
// quarter pixel inward of the truncation, so that boardpaint's pixel
// offset comes out as exactly -k.
inline double corner_for(double k, double dpi) { return (k + (k > 0 ? 0.25 : -0.25)) / dpi; }

// The visible layers drawn filled over the window on black, as the host
// sees the canvas (the draw object must be window-sized); the picture.
inline QImage board_picture(boardcore::pcb_work& w, const render_window& win) {
    const double kx = std::round(win.origin_x * win.dpi), ky = std::round(win.origin_y * win.dpi);
    const double x = corner_for(kx, win.dpi), y = corner_for(ky, win.dpi);
    const double box[] = {x, y, x + win.width_px / win.dpi, y + win.height_px / win.dpi};
    void* work = &w;
    _zoom_areas(work, box);
    _setBackColor(work, 0);
    _clearImage(work);
    _draw(work, 0, nullptr);
    std::vector<uint8_t> buffer(static_cast<size_t>(win.width_px) * win.height_px * 3);
    _display(work, buffer.data(), nullptr, 3, win.width_px * 3);
    QImage image(win.width_px, win.height_px, QImage::Format_RGB32);
    for (int r = 0; r < win.height_px; ++r)
        for (int c = 0; c < win.width_px; ++c) {
            const uint8_t* p = &buffer[(static_cast<size_t>(r) * win.width_px + c) * 3];
            image.setPixel(c, r, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

// The pixel of a board point in a picture of the window (top row first).
inline QPoint pixel_of(const render_window& win, geo_point p) {
    return {static_cast<int>(std::floor((p.x - win.origin_x) * win.dpi)),
            win.height_px - 1 - static_cast<int>(std::floor((p.y - win.origin_y) * win.dpi))};
}

// Shows exactly the layers listed.
inline void show_only(boardcore::pcb_work& w, const std::vector<int32_t>& shown) {
    for (int32_t i = 0; i < w.layer_count(); ++i)
        w.layer(i)->visible = std::find(shown.begin(), shown.end(), i) != shown.end() ? 1 : 0;
}

// Another drawing's ink over the fixture board's picture: at most 1 % of
// the inked pixels differ, edges excluded; the clear circle is background
// and the rectangle around it ink.
inline void expect_ink_like_board(const QImage& board, const ink_mask& theirs, const render_window& win) {
    const image_difference d = compare_masks(mask_of(board, qRgb(0, 0, 0)), theirs);
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 10000) << "nothing drawn";
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked << " inked pixels differ";
    std::printf("%ld of %ld inked pixels differ (%.3f %%)\n", d.differing, d.inked, 100 * d.share());
    const QPoint hole = pixel_of(win, fixture_places::clear_centre), dark = pixel_of(win, fixture_places::dark_around);
    EXPECT_FALSE(theirs.at(hole.x(), hole.y())) << "the clear circle is inked";
    EXPECT_TRUE(theirs.at(dark.x(), dark.y())) << "the rectangle around the clear circle is not drawn";
}

inline void save_screenshot(const QImage& image, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "output";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
}

}  // namespace dova::test
