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
