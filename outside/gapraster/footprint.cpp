/*
 * Turns discs, rectangles, bands and polygons into the grid cells they meet, kept as x spans per
 * row. Cell (i, j) is centred on integer coordinates and reaches half a unit each way, borders
 * included. Shapes pass through add_cells, which clips to the grid and records the rows in use.
 * Spans may overlap and lie in any order until finish sorts and merges them, so finish comes after
 * the last shape and before code that needs ordered, disjoint spans. clear readies the object for
 * another drawing.
 */
#include "footprint.h"

#include <algorithm>
#include <cmath>

namespace gapraster {
namespace {

// Slack on computed x extents: an edge meeting a cell border exactly must
// not lose that cell to rounding of the intersection.
constexpr double border_slack = 1e-9;

// A polygon edge crossing the centre line of a row at x; dir is 1 where the edge runs towards
// larger y, -1 where it runs back.
struct crossing {
    int32_t row;
    double x;
    int dir;
};

}  // namespace

footprint::footprint(int32_t columns, int32_t rows)
    : columns_(columns), rows_count_(rows), rows_(static_cast<size_t>(rows)) {}

// Only the rows in touched_ are emptied, so the cost follows the last drawing and not the grid's
// height.
void footprint::clear() {
    for (const int32_t y : touched_) rows_[static_cast<size_t>(y)].clear();
    touched_.clear();
}

void footprint::add_cells(int32_t y, int32_t x0, int32_t x1) {
    if (y < 0 || y >= rows_count_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, columns_ - 1);
    if (x0 > x1) return;
    auto& r = rows_[static_cast<size_t>(y)];
    // Only a row's first span registers it, which keeps each row once in touched_; clear and
    // finish depend on that list being complete.
    if (r.empty()) touched_.push_back(y);
    r.push_back({x0, x1});
}

void footprint::add_range(int32_t y, double xa, double xb) {
    if (!(xa <= xb)) return;  // also drops NaN
    // From 2.3 to 4.6 gives ceil(1.8) = 2 and floor(5.1) = 5, so cells 2 to 5. Clipping is done in
    // double, because casting a value outside int32_t is undefined.
    const double lo = std::ceil(xa - 0.5 - border_slack);
    const double hi = std::floor(xb + 0.5 + border_slack);
    if (hi < 0 || lo > columns_ - 1) return;
    add_cells(y, static_cast<int32_t>(std::max(lo, 0.0)), static_cast<int32_t>(std::min(hi, columns_ - 1.0)));
}

// Rows whose cells meet [ya, yb], clipped to the grid; false when none.
static bool row_range(double ya, double yb, int32_t rows, int32_t& j0, int32_t& j1) {
    if (!(ya <= yb)) return false;
    const double lo = std::ceil(ya - 0.5 - border_slack);
    const double hi = std::floor(yb + 0.5 + border_slack);
    if (hi < 0 || lo > rows - 1) return false;
    j0 = static_cast<int32_t>(std::max(lo, 0.0));
    j1 = static_cast<int32_t>(std::min(hi, rows - 1.0));
    return true;
}

void footprint::add_segment_cells(double x0, double y0, double x1, double y1) {
    int32_t j0 = 0, j1 = 0;
    const double ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    if (!row_range(ymin, ymax, rows_count_, j0, j1)) return;
    for (int32_t j = j0; j <= j1; ++j) {
        // A horizontal segment has no slope to divide by, so its full x extent goes to each row it
        // meets.
        if (y0 == y1) {
            add_range(j, std::min(x0, x1), std::max(x0, x1));
            continue;
        }
        // Cuts the segment to the strip of row j and takes x at both ends. From (0, 0) to (4, 2),
        // row 1 runs from y 0.5 to 1.5, so x goes from 1 to 3 and cells 1 to 3 are marked.
        const double ya = std::max(j - 0.5, ymin), yb = std::min(j + 0.5, ymax);
        const double k = (x1 - x0) / (y1 - y0);
        const double xa = x0 + (ya - y0) * k, xb = x0 + (yb - y0) * k;
        add_range(j, std::min(xa, xb), std::max(xa, xb));
    }
}

void footprint::add_polygon(std::span<const double> xy) {
    const size_t n = xy.size() / 2;
    if (n == 0) return;
    auto px = [&](size_t i) { return xy[2 * (i % n)]; };
    auto py = [&](size_t i) { return xy[2 * (i % n) + 1]; };
    if (n == 1) {
        add_disc(px(0), py(0), 0.0);
        return;
    }
    // Cells the outline passes through...
    for (size_t i = 0; i < n; ++i) add_segment_cells(px(i), py(i), px(i + 1), py(i + 1));
    // One or two points enclose no area, so the outline is the whole result.
    if (n < 3) return;
    // ...and cells whose centres lie inside (non-zero winding on each row of
    // centres). Together they are every cell the polygon meets.
    std::vector<crossing> cuts;
    for (size_t i = 0; i < n; ++i) {
        const double vx = px(i), vy = py(i), wx = px(i + 1), wy = py(i + 1);
        if (vy == wy || !std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(wx) || !std::isfinite(wy))
            continue;
        const int dir = vy < wy ? 1 : -1;
        // The half-open range counts a shared vertex once: edges from y 1 to 3 and 3 to 5 take
        // rows 1 to 2 and 3 to 4. Counting row 3 twice would upset the winding.
        const double lo = std::min(vy, wy), hi = std::max(vy, wy);
        // Rows j with lo <= j < hi.
        double first = std::ceil(lo), last = std::ceil(hi) - 1;
        // Clipping before the loop bounds its length by the grid's height, however far the edge
        // reaches.
        first = std::max(first, 0.0);
        last = std::min(last, rows_count_ - 1.0);
        for (double j = first; j <= last; ++j)
            cuts.push_back({static_cast<int32_t>(j), vx + (j - vy) * (wx - vx) / (wy - vy), dir});
    }
    std::sort(cuts.begin(), cuts.end(), [](const crossing& a, const crossing& b) {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    });
    int winding = 0;
    double start = 0.0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        if (i > 0 && cuts[i].row != cuts[i - 1].row) winding = 0;
        const int before = winding;
        winding += cuts[i].dir;
        // A span opens when the winding leaves zero and closes when it returns. Directions 1, 1,
        // -1, -1 at x 1, 3, 5, 8 give windings 1, 2, 1, 0, hence one span from 1 to 8.
        if (before == 0 && winding != 0) start = cuts[i].x;
        if (before != 0 && winding == 0) {
            // Only centres count here, without the half cell of add_range: 1.2 to 3.7 yields cells
            // 2 to 3, and the outline pass has already added 1 and 4.
            const double lo = std::ceil(start - border_slack), hi = std::floor(cuts[i].x + border_slack);
            if (hi >= 0 && lo <= columns_ - 1 && lo <= hi)
                add_cells(cuts[i].row, static_cast<int32_t>(std::max(lo, 0.0)),
                          static_cast<int32_t>(std::min(hi, columns_ - 1.0)));
        }
    }
}

void footprint::add_disc(double x, double y, double radius) {
    const double r = std::max(radius, 0.0);
    int32_t j0 = 0, j1 = 0;
    if (!row_range(y - r, y + r, rows_count_, j0, j1)) return;
    for (int32_t j = j0; j <= j1; ++j) {
        // dy is the distance from the centre to the nearest part of the row's strip, where the
        // disc is widest within that row. For radius 2 at (5, 5), row 7 has dy 1.5 and half width
        // about 1.32, giving cells 4 to 6.
        const double dy = y < j - 0.5 ? (j - 0.5) - y : y > j + 0.5 ? y - (j + 0.5) : 0.0;
        if (dy > r + border_slack) continue;
        // The slack lets dy exceed r by a hair, so the difference is held at zero to keep the root
        // from becoming NaN.
        const double hw = std::sqrt(std::max(r * r - dy * dy, 0.0));
        add_range(j, x - hw, x + hw);
    }
}

void footprint::add_rect(double x1, double y1, double x2, double y2) {
    int32_t j0 = 0, j1 = 0;
    if (!row_range(std::min(y1, y2), std::max(y1, y2), rows_count_, j0, j1)) return;
    for (int32_t j = j0; j <= j1; ++j) add_range(j, std::min(x1, x2), std::max(x1, x2));
}

void footprint::add_band(double x1, double y1, double x2, double y2, double width, bool round_ends) {
    const double h = std::max(width, 0.0) / 2;
    const double len = std::hypot(x2 - x1, y2 - y1);
    // Without length there is no direction to normalise; written this way, the test also catches
    // NaN.
    if (!(len > 0)) {
        if (round_ends)
            add_disc(x1, y1, h);
        else
            add_rect(x1 - h, y1 - h, x1 + h, y1 + h);
        return;
    }
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    const double nx = -uy * h, ny = ux * h;
    // Square ends reach half the width beyond both points; round ends keep the quad at its length
    // and add discs instead.
    if (!round_ends) {
        x1 -= ux * h;
        y1 -= uy * h;
        x2 += ux * h;
        y2 += uy * h;
    }
    const double quad[8] = {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny};
    add_polygon(quad);
    if (round_ends) {
        add_disc(x1, y1, h);
        add_disc(x2, y2, h);
    }
}

// Merges spans that overlap or touch: 2 to 4 and 5 to 7 become 2 to 7, while 9 to 9 stays apart.
// Each touched row holds at least one span, so keeping out + 1 of them is valid.
void footprint::finish() {
    std::sort(touched_.begin(), touched_.end());
    for (const int32_t y : touched_) {
        auto& spans = rows_[static_cast<size_t>(y)];
        std::sort(spans.begin(), spans.end(), [](const cell_span& a, const cell_span& b) { return a.x0 < b.x0; });
        size_t out = 0;
        for (size_t i = 1; i < spans.size(); ++i) {
            if (spans[i].x0 <= spans[out].x1 + 1)
                spans[out].x1 = std::max(spans[out].x1, spans[i].x1);
            else
                spans[++out] = spans[i];
        }
        spans.resize(out + 1);
    }
}

// Grows each cell by r in both axes, corners included: one cell with r = 2 becomes a 5 by 5
// square, clipped at the grid. out must be another object, since it is emptied before this one is
// read. Clamping r stops the additions from overflowing and turns a negative r into 0.
void footprint::dilate_into(int32_t r, footprint& out) const {
    out.clear();
    r = std::clamp(r, 0, std::max(columns_, rows_count_));
    for (const int32_t y : touched_) {
        const int32_t y0 = std::max(y - r, 0), y1 = std::min(y + r, rows_count_ - 1);
        for (const auto& s : rows_[static_cast<size_t>(y)])
            for (int32_t yy = y0; yy <= y1; ++yy) out.add_cells(yy, s.x0 - r, s.x1 + r);
    }
    out.finish();
}

}  // namespace gapraster
