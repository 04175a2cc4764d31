#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

// A scanned picture of pads held at pixel level: the picture itself, the two
// colour classes the user marks on it and the pad mask board shapes are
// rasterised into to be compared with it pixel by pixel.

// A 24-bit picture: three bytes per pixel in the order stored (blue, green,
// red for pictures read from files), row 0 on top, rows padded to a
// multiple of 4 bytes so colour indexes follow the file's bytes.
struct image24 {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // [bytes]
    std::vector<std::uint8_t> bytes;

    // Nothing for a size of 0 or less, a size whose bytes overflow, or when
    // the memory cannot be had.
    static std::optional<image24> make(int width, int height);
    std::uint8_t* pixel(int column, int row) { return bytes.data() + std::size_t(row) * stride + std::size_t(column) * 3; }
    const std::uint8_t* pixel(int column, int row) const {
        return bytes.data() + std::size_t(row) * stride + std::size_t(column) * 3;
    }
};

// Colours are quantised per byte by the quantum q into 26 levels at q 10.
inline constexpr int colour_levels = 26;
inline constexpr std::size_t colour_table_size = colour_levels * colour_levels * colour_levels;
inline constexpr int quantum_min = 10;
inline constexpr int quantum_max = 256;
using colour_class = std::array<std::uint8_t, colour_table_size>;

// The quantum from its edit: the leading decimal digits (none give 0),
// clamped to 10..256.
int QuantumFromText(std::string_view text);
// (b0 / q) * 676 + (b1 / q) * 26 + b2 / q with q in 10..256.
int ColourIndex(const std::uint8_t* pixel, int quantum);

// Snaps a board coordinate [inches] to half an image pixel, truncating
// toward zero as the placed points are.
double SnapToHalfPixel(double v, int dpi);

// The stored picture resolution: one of the offered DPIs, any other 600.
inline constexpr std::array<int, 7> image_dpis{300, 600, 900, 1200, 1500, 1800, 2800};
int ImageDpiFromStored(int stored);
// The stored grid pitch [inches]: within 0.001 of 1 gives 1 inch, any
// other 10 mm.
double GridPitchFromStored(double stored);
// The extension appended unless the name, longer than three characters,
// has a dot fourth from its end.
std::string WithExtension(std::string name, std::string_view extension);

struct colour_counts {
    int colours = 0;  // distinct three-byte colours
    int first = 0;    // distinct values of the first byte
    int second = 0;
    int third = 0;
};
colour_counts CountColours(const image24& image);
// Every byte v becomes (v / 50) * 50.
void Posterise(image24& image);

// Pixel bounding box (y counted from the top) of what was drawn into the mask.
struct mask_box {
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;
};


// The picture, its colour classes and its pad mask. Board points are in
// inches with y up; image rows count down from the top.
class pad_picture {
public:
    std::optional<image24> image;
    std::optional<image24> mask;
    mask_box box;
    colour_class class_a{};  // painted black
    colour_class class_b{};  // painted white
    bool class_b_active = false;
    int dpi = 600;
    int quantum = quantum_min;

    void ClearColorClasses();
    // Marks the pixel's colour in the active class and paints the pixel.
    void ClassifyPixel(std::uint8_t* pixel);
    // Both true when the picture was repainted. Points left of, below,
    // right of or above the picture change nothing.
    bool PickColorsAtPoint(geo_point p);
    bool PickColorsInRect(geo_rect r);
    // Paints every pixel whose colour the active class holds.
    void Repaint();

    // False when there is no picture or the mask's memory cannot be had
    // (the mask is then empty). Clears the mask and its box.
    bool PreparePadMask();
    // Filled circle in the square (cx - r, cy - r)-(cx + r, cy + r), right
    // and bottom edges out: the pixels whose centres lie within r.
    void DrawMaskCircle(int cx, int cy, int r);
    // Filled polygon, even-odd: the pixels whose centres lie inside.
    void DrawMaskPolygon(std::span<const std::array<int, 2>> points);
    // A board shape into the mask, data as doubles: kind 1 the centre and a
    // point on the circle, 5 a round-ended line x1, y1, x2, y2, width, 6
    // `count` polygon vertices, 9 `count` arc path nodes (arc_vertex
    // records, six doubles each) filled as one polygon. -1 without a picture or a prepared mask, or
    // when data is shorter than the kind needs; 0 otherwise (other kinds
    // draw nothing).
    int RasterizeShape(std::span<const double> data, int count, int kind);
    // Board to pixel for circle centres and for polygon vertices: the two
    // round differently and both are kept so shapes line up with the fits.
    std::array<int, 2> CirclePixel(geo_point p) const;
    std::array<int, 2> PolygonPixel(geo_point p) const;

private:
    void ExtendBox(int x, int y);
    void ClassifyBoardPixel(int column, int board_row);
};
