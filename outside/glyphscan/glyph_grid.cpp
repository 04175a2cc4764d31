// Bringing a character's ink to the common grid, and comparing two grids.
#include "glyph_grid.h"

#include <algorithm>
#include <cmath>

namespace glyphscan {

namespace {

// Boxes whose proportions differ by a factor e lose this much likeness per
// unit of |ln e|.
constexpr double aspect_penalty = 0.25;

}  // namespace

// Finds the ink's box, spreads the ink over the cells by area, then softens the result in two
// passes.
std::optional<glyph_grid> grid_of(const ink_picture& p) {
    // The box starts inside out, so the first ink pixel sets all four sides.
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1, inked = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.ink[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
                ++inked;
            }
    // This also catches a picture without ink, whose box is still inside out; below here w and h
    // are at least 1.
    if (inked < least_ink_pixels) return std::nullopt;
    const double w = x1 - x0 + 1;
    const double h = y1 - y0 + 1;
    // A box 10 wide and 25 high gets scale 0.8: it fills the 20 rows, is 8 cells wide and starts
    // at ox = 6.
    const double scale = grid_side / std::max(w, h);  // cells per pixel
    const double ox = (grid_side - w * scale) / 2.0;
    const double oy = (grid_side - h * scale) / 2.0;

    // Each ink pixel spreads its area over the cells its square covers.
    std::array<double, grid_cells> sharp{};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!p.ink[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)]) continue;
            const double gx0 = ox + (x - x0) * scale, gx1 = gx0 + scale;
            const double gy0 = oy + (y - y0) * scale, gy1 = gy0 + scale;
            // The limits at 0 and grid_side keep a square whose edge is rounded slightly outside
            // the grid from writing beyond the array.
            for (int cy = std::max(0, static_cast<int>(gy0)); cy < grid_side && cy < gy1; ++cy) {
                // The overlap of the pixel with this row of cells. A pixel from 0.8 to 1.6 gives
                // 0.2 to cell 0 and 0.6 to cell 1.
                const double ly = std::min<double>(gy1, cy + 1) - std::max<double>(gy0, cy);
                if (ly <= 0) continue;
                for (int cx = std::max(0, static_cast<int>(gx0)); cx < grid_side && cx < gx1; ++cx) {
                    const double lx = std::min<double>(gx1, cx + 1) - std::max<double>(gx0, cx);
                    if (lx > 0) sharp[static_cast<size_t>(cy * grid_side + cx)] += lx * ly;
                }
            }
        }
    // Softened by the kernel 1 2 1 across and down.
    const auto at = [](const std::array<double, grid_cells>& g, int x, int y) {
        // Cells outside the grid count as blank, so a fully inked area drops to 12/16 along the
        // grid's edge and 9/16 in its corner.
        return x < 0 || y < 0 || x >= grid_side || y >= grid_side ? 0.0 : g[static_cast<size_t>(y * grid_side + x)];
    };
    // The passes need arrays of their own, since each cell reads neighbours that must not be
    // softened yet. Each pass multiplies the sum by 4, hence the division by 16 at the end.
    std::array<double, grid_cells> across{};
    for (int y = 0; y < grid_side; ++y)
        for (int x = 0; x < grid_side; ++x)
            across[static_cast<size_t>(y * grid_side + x)] = at(sharp, x - 1, y) + 2 * at(sharp, x, y) + at(sharp, x + 1, y);
    glyph_grid g;
    for (int y = 0; y < grid_side; ++y)
        for (int x = 0; x < grid_side; ++x)
            g.cells[static_cast<size_t>(y * grid_side + x)] =
                static_cast<float>((at(across, x, y - 1) + 2 * at(across, x, y) + at(across, x, y + 1)) / 16.0);
    g.aspect = static_cast<float>(w / h);
    return g;
}

// Subtracting the means and dividing by the spreads makes the score ignore an even change in level
// or strength of the cells.
double likeness(const glyph_grid& a, const glyph_grid& b) {
    double ma = 0, mb = 0;
    for (int i = 0; i < grid_cells; ++i) {
        ma += a.cells[static_cast<size_t>(i)];
        mb += b.cells[static_cast<size_t>(i)];
    }
    ma /= grid_cells;
    mb /= grid_cells;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < grid_cells; ++i) {
        const double da = a.cells[static_cast<size_t>(i)] - ma;
        const double db = b.cells[static_cast<size_t>(i)] - mb;
        ab += da * db;
        aa += da * da;
        bb += db * db;
    }
    // A grid with the same value in every cell has no correlation to compute; the division would
    // be by zero.
    if (aa <= 0 || bb <= 0) return 0.0;
    const double correlation = ab / std::sqrt(aa * bb);
    // The logarithm makes the penalty the same whichever box is wider. Aspects 1 and 2 cost 0.25 *
    // 0.693 = 0.17, enough to bring a correlation of 0.95 below least_likeness. Both aspects must
    // be positive, as grid_of makes them.
    const double proportions = std::fabs(std::log(static_cast<double>(a.aspect) / static_cast<double>(b.aspect)));
    return correlation - aspect_penalty * proportions;
}

}  // namespace glyphscan
