#pragma once

#include <QImage>

#include <filesystem>
#include <string>

namespace dova::test {

// The part of the board plane that a rendering shows.
struct render_window {
    double dpi = 1000;
    double origin_x = 0;  // lower left corner [inch]
    double origin_y = 0;
    int width_px = 500;
    int height_px = 500;
};

// Renders a Gerber or drill file with gerbv (dark ink on white, no
// antialiasing) into a PNG; false with a message when gerbv failed.
bool render_with_gerbv(const std::filesystem::path& file, const render_window& window,
                       const std::filesystem::path& png_out, std::string* error = nullptr);

// gerbv's window for a boardpaint canvas over `window`: gerbv's pixel i
// spans [i, i + 1) pixels from its origin, while boardpaint's pixel i is
// centred on i (a point rounds to its pixel). Half a pixel down and left,
// gerbv's pixels cover what boardpaint's cover, so that a band of a whole
// number of pixels lands on the same pixels in both pictures.
inline render_window centred_on_canvas_pixels(render_window window) {
    window.origin_x -= 0.5 / window.dpi;
    window.origin_y -= 0.5 / window.dpi;
    return window;
}

// Pixels that are not the background colour.
struct ink_mask {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};
ink_mask mask_of(const QImage& image, QRgb background);

struct image_difference {
    bool same_size = false;
    long compared = 0;   // pixels away from any edge in either mask
    long inked = 0;      // of those, pixels inked in either mask (the union)
    long differing = 0;  // of those, pixels inked in one mask only
    // The share of the inked pixels that differ: a wrong drawing cannot hide
    // in a large empty window. 0 when neither mask has ink.
    double share() const { return inked ? static_cast<double>(differing) / static_cast<double>(inked) : 0.0; }
};

// Compares two masks, leaving out edge pixels (those whose 3x3 neighbourhood
// is not uniform in either mask), where two correct rasterisers may
// legitimately disagree by one pixel.
image_difference compare_masks(const ink_mask& a, const ink_mask& b);

}  // namespace dova::test
