#include "dialogs/annotation/pad_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "tools/arc_points.h"
#include "tools/plane_geometry.h"

namespace {

// A fraction of a pixel between 0.4 and 0.9 keeps a pick in its own pixel;
// elsewhere the neighbour below (left) is taken in too.
constexpr double own_pixel_fraction = 0.4;
constexpr double fraction_shift = 0.1;

// The last pixel a coordinate [pixels] reaches as a range's end.
int ToPixel(double v);
int LastPixel(double f) {
    return f - ToPixel(f + fraction_shift) > own_pixel_fraction ? ToPixel(f) : ToPixel(f - 1);
}

// Pixel coordinates from board values: far beyond any picture but within
// int, so sums of two stay within int too.
constexpr double pixel_limit = 1e9;
int ToPixel(double v) {
    if (!(v > -pixel_limit)) return -int(pixel_limit);
    return v < pixel_limit ? int(v) : int(pixel_limit);
}

}  // namespace

std::optional<image24> image24::make(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    if (std::size_t(height) > std::numeric_limits<std::size_t>::max() / stride) return std::nullopt;
    image24 image;
    image.width = width;
    image.height = height;
    image.stride = stride;
    try {
        image.bytes.assign(stride * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    return image;
}

int QuantumFromText(std::string_view text) {
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = std::min<long long>(v * 10 + (c - '0'), quantum_max);
    }
    return int(std::clamp<long long>(v, quantum_min, quantum_max));
}

int ColourIndex(const std::uint8_t* pixel, int quantum) {
    return pixel[0] / quantum * colour_levels * colour_levels + pixel[1] / quantum * colour_levels + pixel[2] / quantum;
}

double SnapToHalfPixel(double v, int dpi) {
    const double h = 0.5 / dpi;
    return int((v + h / 2) / h) * h;
}

int ImageDpiFromStored(int stored) {
    return std::find(image_dpis.begin(), image_dpis.end(), stored) != image_dpis.end() ? stored : 600;
}

double GridPitchFromStored(double stored) {
    constexpr double inch_match = 0.001;
    return std::fabs(stored - 1.0) < inch_match ? 1.0 : 0.3937007874015748;
}

std::string WithExtension(std::string name, std::string_view extension) {
    if (name.size() > 3 && name[name.size() - 4] == '.') return name;
    return name.append(extension);
}

colour_counts CountColours(const image24& image) {
    std::vector<std::uint64_t> seen((std::size_t(1) << 24) / 64, 0);
    std::array<bool, 256> b0{}, b1{}, b2{};
    colour_counts counts;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const std::uint8_t* p = image.pixel(column, row);
            b0[p[0]] = b1[p[1]] = b2[p[2]] = true;
            const std::uint32_t colour = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            std::uint64_t& word = seen[colour / 64];
            const std::uint64_t bit = std::uint64_t(1) << (colour % 64);
            if (!(word & bit)) {
                word |= bit;
                ++counts.colours;
            }
        }
    }
    counts.first = int(std::count(b0.begin(), b0.end(), true));
    counts.second = int(std::count(b1.begin(), b1.end(), true));
    counts.third = int(std::count(b2.begin(), b2.end(), true));
    return counts;
}

void Posterise(image24& image) {
    constexpr int step = 50;
    for (int row = 0; row < image.height; ++row) {
        std::uint8_t* p = image.pixel(0, row);
        for (int i = 0; i < image.width * 3; ++i) p[i] = std::uint8_t(p[i] / step * step);
    }
}

void pad_picture::ClearColorClasses() {
    class_a.fill(0);
    class_b.fill(0);
}

void pad_picture::ClassifyPixel(std::uint8_t* pixel) {
    const int index = ColourIndex(pixel, quantum);
    const std::uint8_t paint = class_b_active ? 255 : 0;
    (class_b_active ? class_b : class_a)[index] = 1;
    pixel[0] = pixel[1] = pixel[2] = paint;
}

void pad_picture::ClassifyBoardPixel(int column, int board_row) {
    if (column < 0 || board_row < 0 || column >= image->width || board_row >= image->height) return;
    ClassifyPixel(image->pixel(column, image->height - 1 - board_row));
}

bool pad_picture::PickColorsAtPoint(geo_point p) {
    if (!image) return false;
    const double x = dpi * p.x;
    const double y = dpi * p.y;
    // Truncation would take a point just left of or below the picture into
    // its first pixel.
    if (!(x >= 0) || !(y >= 0)) return false;
    const int c = ToPixel(x);
    const int r = ToPixel(y);
    const int c2 = x - ToPixel(x + fraction_shift) > own_pixel_fraction ? c : c - 1;
    const int r2 = y - ToPixel(y + fraction_shift) > own_pixel_fraction ? r : r - 1;
    if (c2 >= image->width || r2 >= image->height) return false;
    // Each pixel once: a second look would find it already painted and mark
    // black (or white) as a picked colour.
    ClassifyBoardPixel(c, r);
    if (c2 != c) ClassifyBoardPixel(c2, r);
    if (r2 != r) {
        ClassifyBoardPixel(c, r2);
        if (c2 != c) ClassifyBoardPixel(c2, r2);
    }
    Repaint();
    return true;
}

bool pad_picture::PickColorsInRect(geo_rect r) {
    if (!image) return false;
    const int first_row = std::max(0, ToPixel(dpi * r.y1));
    const int last_row = std::min(image->height - 1, LastPixel(dpi * r.y2));
    const int first_column = std::max(0, ToPixel(dpi * r.x1));
    const int last_column = std::min(image->width - 1, LastPixel(dpi * r.x2));
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) ClassifyBoardPixel(column, row);
    }
    Repaint();
    return true;
}

void pad_picture::Repaint() {
    if (!image) return;
    const colour_class& flags = class_b_active ? class_b : class_a;
    const std::uint8_t paint = class_b_active ? 255 : 0;
    // For each level of the first and second byte, the bit set of third-byte
    // levels whose colour is marked (26 levels at most, as q >= 10).
    std::array<std::uint32_t, colour_table_size / colour_levels> level_bits{};
    for (std::size_t i = 0; i < colour_table_size; ++i) {
        if (flags[i]) level_bits[i / colour_levels] |= std::uint32_t(1) << (i % colour_levels);
    }
    // One look-up for the first two bytes together: a table of 256 KB,
    // which stays in the second-level cache.
    std::vector<std::uint32_t> first_two(256 * 256);
    std::array<std::uint8_t, 256> level{};
    // Whether any colour is marked for the first two bytes: one bit each,
    // 8 KB, so most pixels need only the first-level cache.
    std::array<std::uint8_t, 256 * 256 / 8> any_marked{};
    // Whether any colour is marked for the first byte alone: one look-up
    // sends most pixels of a picture on at once.
    std::array<std::uint8_t, 256> first_marked{};
    for (int a = 0; a < 256; ++a) {
        level[std::size_t(a)] = std::uint8_t(a / quantum);
        for (int b = 0; b < 256; ++b) {
            const std::size_t pair = std::size_t(a << 8 | b);
            first_two[pair] = level_bits[std::size_t(a / quantum * colour_levels + b / quantum)];
            if (first_two[pair]) {
                any_marked[pair >> 3] |= std::uint8_t(1 << (pair & 7));
                first_marked[std::size_t(a)] = 1;
            }
        }
    }
    // Locals: a byte store may alias anything, so members and vector
    // internals would be reloaded for every pixel.
    const std::uint32_t* const bits_of = first_two.data();
    const std::uint8_t* const any_of = any_marked.data();
    const std::uint8_t* const level_of = level.data();
    const std::uint8_t* const first_of = first_marked.data();
    const int width = image->width;
    const int height = image->height;
    const std::size_t stride = image->stride;
    std::uint8_t* const bytes = image->bytes.data();
    const auto paint_if_marked = [&](std::uint8_t* p) {
        if (!first_of[p[0]]) return;
        const std::size_t pair = std::size_t(p[0] << 8 | p[1]);
        if (!(any_of[pair >> 3] >> (pair & 7) & 1)) return;
        if (bits_of[pair] >> level_of[p[2]] & 1) p[0] = p[1] = p[2] = paint;
    };
    // Four pixels share one test of their first bytes: in a scan most runs
    // of four hold no candidate at all.
    constexpr int group = 4;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = bytes + std::size_t(row) * stride;
        int column = 0;
        for (; column + group <= width; column += group, p += 3 * group) {
            if (!(first_of[p[0]] | first_of[p[3]] | first_of[p[6]] | first_of[p[9]])) continue;
            for (int k = 0; k < group; ++k) paint_if_marked(p + 3 * k);
        }
        for (; column < width; ++column, p += 3) paint_if_marked(p);
    }
}

bool pad_picture::PreparePadMask() {
    if (!image) return false;
    if (!mask || mask->width != image->width || mask->height != image->height) {
        mask.reset();
        mask = image24::make(image->width, image->height);
        if (!mask) return false;
    } else {
        std::fill(mask->bytes.begin(), mask->bytes.end(), 0);
    }
    box = {image->width - 1, 0, image->height - 1, 0};
    return true;
}

void pad_picture::ExtendBox(int x, int y) {
    box.min_x = std::min(box.min_x, x);
    box.max_x = std::max(box.max_x, x);
    box.min_y = std::min(box.min_y, y);
    box.max_y = std::max(box.max_y, y);
}

void pad_picture::DrawMaskCircle(int cx, int cy, int r) {
    ExtendBox(cx - r, cy - r);
    ExtendBox(cx + r, cy + r);
    if (!mask || r <= 0) return;
    const double r2 = double(r) * r;
    for (int y = std::max(0, cy - r); y < std::min(mask->height, cy + r); ++y) {
        const double dy = y + 0.5 - cy;
        for (int x = std::max(0, cx - r); x < std::min(mask->width, cx + r); ++x) {
            const double dx = x + 0.5 - cx;
            if (dx * dx + dy * dy <= r2) {
                std::uint8_t* p = mask->pixel(x, y);
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
}

void pad_picture::DrawMaskPolygon(std::span<const std::array<int, 2>> points) {
    for (const auto& p : points) ExtendBox(p[0], p[1]);
    if (!mask || points.size() < 3) return;
    int top = points[0][1], bottom = points[0][1];
    for (const auto& p : points) {
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    std::vector<double> crossings;
    for (int y = std::max(0, top); y < std::min(mask->height, bottom); ++y) {
        const double sy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            // Half-open in y so a vertex on the scan line counts once.
            if ((a[1] <= sy) == (b[1] <= sy)) continue;
            crossings.push_back(a[0] + (sy - a[1]) * (double(b[0]) - a[0]) / (double(b[1]) - a[1]));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [from, to).
            const int from = std::max(0, ToPixel(std::ceil(crossings[i] - 0.5)));
            const int to = std::min(mask->width, ToPixel(std::ceil(crossings[i + 1] - 0.5)));
            for (int x = from; x < to; ++x) {
                std::uint8_t* p = mask->pixel(x, y);
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
}

std::array<int, 2> pad_picture::CirclePixel(geo_point p) const {
    return {ToPixel(dpi * p.x), image->height - ToPixel(dpi * p.y) - 1};
}

std::array<int, 2> pad_picture::PolygonPixel(geo_point p) const {
    return {ToPixel(dpi * p.x), ToPixel(image->height - dpi * p.y)};
}

int pad_picture::RasterizeShape(std::span<const double> data, int count, int kind) {
    if (!image || !mask || count < 0) return -1;
    std::vector<std::array<int, 2>> pixels;
    switch (kind) {
    case 1: {
        if (data.size() < 4) return -1;
        const geo_point centre{data[0], data[1]};
        const double d = std::hypot(data[2] - data[0], data[3] - data[1]);
        const auto c = CirclePixel(centre);
        DrawMaskCircle(c[0], c[1], ToPixel(dpi * d));
        return 0;
    }
    case 5: {
        if (data.size() < 5) return -1;
        std::array<geo_point, dova::tools::round_line_max_points> outline;
        const int n = dova::tools::RoundLineOutline(outline, data[0], data[1], data[2], data[3], data[4]);
        for (int i = 0; i < n; ++i) pixels.push_back(PolygonPixel(outline[std::size_t(i)]));
        break;
    }
    case 6:
        if (data.size() / 2 < std::size_t(count)) return -1;
        for (int i = 0; i < count; ++i) pixels.push_back(PolygonPixel({data[2 * std::size_t(i)], data[2 * std::size_t(i) + 1]}));
        break;
    case 9: {
        // Records of six doubles (width, x, y, diameter, start and end angle).
        constexpr std::size_t node_doubles = sizeof(arc_vertex) / sizeof(double);
        if (data.size() / node_doubles < std::size_t(count)) return -1;
        std::vector<arc_vertex> nodes(static_cast<std::size_t>(count));
        if (count > 0) std::memcpy(static_cast<void*>(nodes.data()), data.data(), nodes.size() * sizeof(arc_vertex));
        const std::span<geo_point> points =
            dova::tools::ReservePointBuffer(nodes.size() * dova::tools::arc_node_max_points);
        const std::size_t n = dova::tools::ArcPathToPoints(nodes, points);
        for (std::size_t i = 0; i < n; ++i) pixels.push_back(PolygonPixel(points[i]));
        break;
    }
    default:
        return 0;
    }
    DrawMaskPolygon(pixels);
    return 0;
}
