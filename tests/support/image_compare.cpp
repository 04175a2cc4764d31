/*
 * Turns drawings into ink masks and counts the pixels on which two masks disagree.
 * render_with_gerbv runs gerbv as a separate program that leaves a PNG on disk, and loading that
 * picture into a QImage is up to the caller. mask_of reduces an image to one bit per pixel, and
 * compare_masks takes two such masks.
 */
#include "image_compare.h"

#include <cstdio>

#include "process/process.h"

namespace dova::test {

bool render_with_gerbv(const std::filesystem::path& file, const render_window& window,
                       const std::filesystem::path& png_out, std::string* error) {
    char dpi[64], origin[128], size[64];
    // A default window moved by centred_on_canvas_pixels has its origin at -0.0005, so the origin
    // argument reads "-0.000500x-0.000500".
    std::snprintf(dpi, sizeof dpi, "%g", window.dpi);
    std::snprintf(origin, sizeof origin, "%.6fx%.6f", window.origin_x, window.origin_y);
    std::snprintf(size, sizeof size, "%dx%d", window.width_px, window.height_px);
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(2);
    const auto r = platform::run_program(
        // -B 0: without it gerbv shrinks the drawing by its default 5 % border
        // and the picture no longer covers the window asked for.
        "gerbv", {"-x", "png", "-B", "0", "-D", dpi, "-O", origin, "-w", size, "-b", "#FFFFFF", "-f", "#000000FF",
                  "-o", png_out.string(), file.string()},
        options);
    const bool ok = r.started && r.exit_code == 0 && std::filesystem::exists(png_out);
    if (!ok && error) *error = r.started ? "gerbv failed: " + r.output : "gerbv not found";
    return ok;
}

ink_mask mask_of(const QImage& image, QRgb background) {
    // In RGB32 each pixel is one 32-bit QRgb, which is what lets a scan line be read as a QRgb
    // array below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    ink_mask m{rgb.width(), rgb.height(), {}};
    m.ink.resize(static_cast<std::size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Only the low 24 bits count: the pixel 0xFFFFFFFF equals a background of 0x00FFFFFF.
        for (int x = 0; x < m.width; ++x)
            m.ink[static_cast<std::size_t>(y) * m.width + x] = (row[x] & 0xFFFFFF) != (background & 0xFFFFFF);
    }
    return m;
}

namespace {

// Neighbours outside the mask are skipped, so a corner pixel is judged on four pixels, itself
// included.
bool uniform_around(const ink_mask& m, int x, int y) {
    const bool v = m.at(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height) continue;
            if (m.at(nx, ny) != v) return false;
        }
    return true;
}

}  // namespace

image_difference compare_masks(const ink_mask& a, const ink_mask& b) {
    image_difference d;
    d.same_size = a.width == b.width && a.height == b.height;
    // The counts stay 0 here and share() then gives 0, so a caller has to look at same_size as
    // well.
    if (!d.same_size) return d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Both sides of an ink edge drop out, so a line one or two pixels wide is not compared
            // at all, and one of three pixels only along its middle.
            if (!uniform_around(a, x, y) || !uniform_around(b, x, y)) continue;
            ++d.compared;
            if (a.at(x, y) || b.at(x, y)) ++d.inked;
            if (a.at(x, y) != b.at(x, y)) ++d.differing;
        }
    return d;
}

}  // namespace dova::test
