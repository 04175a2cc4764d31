// Where a track lands on the canvas: in centre-line mode its one-pixel line
// lies on the track's own centre line, in filled mode its band is centred
// on it and as wide as the track, however it is drawn (as a line, as a
// flash at a position, turned, or by the drawing workers).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "draw_object.h"
#include "dynlib/dynlib.h"
#include "painters.h"
#include "raster_binding.h"
#include "workers.h"

using namespace dova::paint;

namespace {

constexpr int32_t side = 800;
constexpr double track_y = 2.3, track_x = 2.0;  // inches
constexpr double track_width = 0.2, track_length = 0.3;
constexpr int32_t centre_line_mode = 2;

struct placed_ink {
    int count = 0;
    double mean_x = 0, mean_y = 0;
    // Distances of inked pixel centres from the expected centre line
    // (pixels): the farthest, and the ink per unit of the line's length.
    double farthest = 0;
    double across = 0;
};

// The ink of the canvas against the centre line through the pixel centre
// (cx, cy) at the angle given.
placed_ink measure(const draw_object& o, double cx, double cy, double angle_deg, double length_px) {
    const double ux = std::cos(angle_deg * std::numbers::pi / 180), uy = std::sin(angle_deg * std::numbers::pi / 180);
    placed_ink m;
    int middle = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (o.canvas->row_table[y][x] == 0) continue;
            ++m.count;
            m.mean_x += x;
            m.mean_y += y;
            const double along = (x - cx) * ux + (y - cy) * uy, off = -(x - cx) * uy + (y - cy) * ux;
            if (std::abs(along) <= length_px / 2) m.farthest = std::max(m.farthest, std::abs(off));
            if (along >= -length_px / 4 && along < length_px / 4) ++middle;
        }
    }
    if (m.count > 0) m.mean_x /= m.count, m.mean_y /= m.count;
    m.across = middle / (length_px / 2);
    return m;
}

enum class route { line, flash, turned_flash, workers };

}  // namespace

TEST(TrackPlacement, CentreLinesAndBandsLieOnTheTrack) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table), 0);
    draw_pool pool(1);
    struct case_row {
        const char* name;
        route how;
        double angle;
    } const cases[] = {
        {"as a line", route::line, 0},
        {"as a flash", route::flash, 0},
        {"turned 30 degrees", route::turned_flash, 30},
        {"by the workers, placed", route::workers, 0},
    };
    for (const double dpi : {100.0, 300.0, 1000.0}) {
        for (const case_row& c : cases) {
            for (const int32_t mode : {DRAW_FILLED, centre_line_mode}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(dpi)) + " dpi, mode " +
                             std::to_string(mode));
                auto o = make_draw_object(table, side, side);
                ASSERT_TRUE(o);
                o->view.scale = o->view.scale_x = o->view.scale_y = 1 / dpi;
                o->view.ox = side / 2 - static_cast<int32_t>(std::lround(track_x * dpi));
                o->view.oy = side / 2 - static_cast<int32_t>(std::lround(track_y * dpi));
                o->draw_mode = mode;
                table._setC(o->canvas, 0xffffff);

                const double half = track_length / 2;
                shape_track at_origin{track_width, track_width, -half, 0, half, 0, 0, 0};
                shape_track on_board{track_width, track_width, track_x - half, track_y, track_x + half, track_y, 0, 0};
                const shape_entry local{SHAPE_TRACK, 0, &at_origin}, board{SHAPE_TRACK, 0, &on_board};
                const geo_point position{track_x, track_y};
                switch (c.how) {
                case route::line: draw_line_shape(*o, board); break;
                case route::flash: draw_flash_shape(*o, local, position); break;
                case route::turned_flash: draw_flash_shape_rotated(*o, local, position, c.angle); break;
                case route::workers: {
                    const ints_item item{&local, position, 1};
                    pool.draw(*o, &item, 1, mode);
                    break;
                }
                }

                const geo_point centre = to_pixels(o->view, track_x, track_y);
                const double length_px = track_length * dpi, width_px = to_pixel_length(o->view, track_width);
                const placed_ink ink = measure(*o, centre.x, centre.y, c.angle, length_px);
                ASSERT_GT(ink.count, 0);
                if (mode == centre_line_mode) {
                    // On the track's row when upright; turned, the line
                    // between its ends' pixels strays from the exact line
                    // by their rounding and its one-pixel steps.
                    EXPECT_LE(ink.farthest, c.angle == 0 ? 0.0 : 1.5);
                    EXPECT_NEAR(ink.mean_x, centre.x, 0.75);
                    EXPECT_NEAR(ink.mean_y, centre.y, 0.75);
                    if (c.angle == 0) {
                        EXPECT_EQ(ink.count, static_cast<int>(length_px) + 1);
                    }
                } else {
                    // An even pen's middle is half a pixel up and right of
                    // its point.
                    const double shift = std::fmod(width_px, 2) == 0 ? 0.5 : 0;
                    EXPECT_NEAR(ink.mean_x, centre.x + shift, 0.75);
                    EXPECT_NEAR(ink.mean_y, centre.y + shift, 0.75);
                    EXPECT_NEAR(ink.across, width_px, 0.75);
                    if (c.angle == 0) {
                        EXPECT_LE(ink.farthest, width_px / 2 + 0.5);
                    }
                }
                if (dpi == 300 && c.how == route::turned_flash) {
                    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
                    const std::string name = mode == DRAW_FILLED ? "filled" : "centre_line";
                    table._saveBp(o->canvas, (DOVA_SCREENSHOTS_DIR "/track_30deg_300dpi_" + name + ".bmp").c_str());
                }
                destroy_draw_object(std::move(o));
            }
        }
    }
}

// A track whose centre line falls between pixel centres: its band, w pixels
// across, is centred within half a pixel of the exact line for odd and even
// pens alike, round or square, drawn as a line or as a flash.
TEST(TrackPlacement, BandsLieWithinHalfAPixelOfAnyCentreLine) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table), 0);
    constexpr double dpi = 100, base_px = 400, length_px = 200;
    for (const int32_t w : {1, 2, 3, 4, 7, 8}) {
        for (const double frac : {-0.45, -0.3, -0.1, 0.0, 0.1, 0.3, 0.45}) {
            for (const bool vertical : {false, true}) {
                for (const int32_t rect_pen : {0, 1}) {
                    for (const bool as_flash : {false, true}) {
                        SCOPED_TRACE("width " + std::to_string(w) + ", centre at +" + std::to_string(frac) +
                                     (vertical ? " px, vertical" : " px, horizontal") + (rect_pen ? ", square pen" : "") +
                                     (as_flash ? ", as a flash" : ""));
                        auto o = make_draw_object(table, side, side);
                        ASSERT_TRUE(o);
                        o->view.scale = o->view.scale_x = o->view.scale_y = 1 / dpi;
                        o->view.ox = o->view.oy = 0;
                        o->draw_mode = DRAW_FILLED;
                        table._setC(o->canvas, 0xffffff);
                        const double across = (base_px + frac) / dpi, from = 300 / dpi, to = (300 + length_px) / dpi;
                        const double pen = w / dpi;
                        shape_track s = vertical ? shape_track{pen, pen, across, from, across, to, rect_pen, 0}
                                                 : shape_track{pen, pen, from, across, to, across, rect_pen, 0};
                        const shape_entry e{SHAPE_TRACK, 0, &s};
                        if (as_flash) {
                            // The same track about its own middle, flashed there.
                            const geo_point middle{(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2};
                            s.x1 -= middle.x, s.x2 -= middle.x, s.y1 -= middle.y, s.y2 -= middle.y;
                            draw_flash_shape(*o, e, middle);
                        } else {
                            draw_line_shape(*o, e);
                        }
                        // The perpendicular scan through the track's middle.
                        int first = -1, last = -1;
                        for (int k = 0; k < side; ++k) {
                            const int mid = static_cast<int>(300 + length_px / 2);
                            if ((vertical ? o->canvas->row_table[mid][k] : o->canvas->row_table[k][mid]) == 0) continue;
                            if (first < 0) first = k;
                            last = k;
                        }
                        ASSERT_GE(first, 0);
                        EXPECT_EQ(last - first + 1, w);
                        EXPECT_LE(std::abs((first + last) / 2.0 - (base_px + frac)), 0.5 + 1e-9);
                        destroy_draw_object(std::move(o));
                    }
                }
            }
        }
    }
}
