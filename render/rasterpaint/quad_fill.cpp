#include "quad_fill_p.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "edge_columns_p.h"
#include "line_steps_p.h"
#include "lines.h"
#include "pixels_p.h"

namespace dova::raster {

namespace {
// Rows of spans kept on the stack; taller rings, whose spans cost far more
// than any set-up, take the general road.
constexpr i64 quad_rows = 32;

// The fill worked out: box test, outline or spans, flat edges.
bool fill_quad_worked(raster_canvas& t, int32_t* p) {
    const i64 w = t.column_count, h = t.row_count;
    const i64 x[4] = {p[0], p[2], p[4], p[6]}, y[4] = {p[1], p[3], p[5], p[7]};
    const i64 xmin = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
    const i64 xmax = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
    const i64 ymin = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
    const i64 ymax = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
    // The general fill's box test, edge columns and rows included.
    const i64 bx0 = std::max<i64>(xmin, 0), by0 = std::max<i64>(ymin, 0);
    const i64 bx1 = std::min(xmax, w - 1), by1 = std::min(ymax, h - 1);
    if (bx1 < 0 || bx0 > w || by1 < 0 || by0 > h) return true;
    const bool on_canvas = xmin >= 0 && ymin >= 0 && xmax < w && ymax < h;
    const uint8_t v = fill_index(t);
    uint8_t* const* rows = t.row_table;
    const auto edge_line = [&](int i) {
        const int j = (i + 1) & 3;
        if (on_canvas) plot_line_on_canvas(rows, v, x[i], y[i], x[j], y[j]);
        else draw_line(t, x[i], y[i], x[j], y[j]);
    };
    // A small ring wholly on the canvas: its edges' pixels from the table of
    // lines in a 4 x 4 box.
    const bool boxed = on_canvas && xmax - xmin < box_side && ymax - ymin < box_side;
    int corner[4];
    for (int i = 0; i < 4; ++i) corner[i] = static_cast<int>((y[i] - ymin) * box_side + (x[i] - xmin));
    const auto box_line = [&](int i) { return lines_in_box.line(corner[i], corner[(i + 1) & 3]); };
    if (bx1 - bx0 < 2 || by1 - by0 < 2) {
        // Too thin for spans: the closed outline.
        if (boxed) {
            plot_box(rows, v, xmin, ymin, box_line(0) | box_line(1) | box_line(2) | box_line(3));
            return true;
        }
        for (int i = 0; i < 4; ++i) edge_line(i);
        return true;
    }
    // Four row steps, horizontal edges passed over, change sign twice
    // unless all four alternate: then two edges rise to two separate tops
    // and the rows under the lower top are crossed four times.
    int d[4];
    for (int i = 0; i < 4; ++i) d[i] = sign_of(y[(i + 1) & 3] - y[i]);
    if (d[0] != 0 && d[1] == -d[0] && d[2] == d[0] && d[3] == -d[0]) return false;
    const i64 y0 = std::max<i64>(ymin + 1, 0), y1 = std::min(ymax, h - 1);
    if (y1 - y0 >= quad_rows) return false;

    // Each row from above the lowest vertex to the highest is crossed by
    // exactly two edges (an edge's lower row excluded, its upper included):
    // each edge walks its own rows, and the row's span lies between the two
    // columns met.
    i64 left[quad_rows], right[quad_rows];
    for (i64 r = 0; r <= y1 - y0; ++r) {
        left[r] = std::numeric_limits<i64>::max();
        right[r] = std::numeric_limits<i64>::min();
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        if (y[i] == y[j]) continue;
        const int a = y[i] < y[j] ? i : j, b = y[i] < y[j] ? j : i;
        const edge_columns e(x[a], y[a], x[b], y[b], w);
        for (i64 row = std::max(y[a] + 1, y0), last = std::min(y[b], y1); row <= last; ++row) {
            const i64 c = e.clamped_column(row);
            left[row - y0] = std::min(left[row - y0], c);
            right[row - y0] = std::max(right[row - y0], c);
        }
    }
    box_mask pixels = 0;
    for (int i = 0; i < 4; ++i) {
        if (y[i] != y[(i + 1) & 3]) continue;
        if (boxed) pixels |= box_line(i);
        else edge_line(i);
    }
    if (!boxed) {
        // Clipped to the canvas, a span with both ends off one side of it
        // (-1 or w) is empty, as the general fill leaves it.
        for (i64 r = 0; r <= y1 - y0; ++r) fill_span(t, y0 + r, left[r], right[r], v);
        return true;
    }
    // In the box the spans join the flat edges' pixels, written in one go.
    // A crossing lies between its edge's ends (edges of at most three rows
    // have exact or rounded-down row steps), so the pinning changes nothing;
    // it keeps every shift inside the mask.
    for (i64 r = 0; r <= y1 - y0; ++r) {
        const i64 a = std::max(left[r], xmin) - xmin, b = std::min(right[r], xmax) - xmin;
        if (a > b) continue;
        const box_mask run = (box_mask{2} << (b - a)) - 1;
        pixels |= run << ((y0 + r - ymin) * box_side + a);
    }
    plot_box(rows, v, xmin, ymin, pixels);
    return true;
}

// Rings whose corners lie in a box of 3 x 3 pixels on the canvas, the most
// common pads when a board is seen whole, as one look-up: the pixels of
// every such ring, worked out once by the fill above on a canvas of the
// box's size. Rows within two steps have crossings n / 1 or n / 2, exact in
// doubles, so a ring's pixels move with it and one entry serves every place.
// Entry: corners' cells (3 row + column from the box's corner) as a number
// base 9; value: the box_mask of the pixels, 0 for a ring refused above (a
// drawn ring sets at least its corners).
constexpr int small_side = 3;
constexpr int small_cells = small_side * small_side;

class small_quads {
public:
    small_quads() : mask_() {
        uint8_t bytes[small_side][small_side];
        uint8_t* row_table[small_side] = {bytes[0], bytes[1], bytes[2]};
        raster_canvas box{};
        box.width = box.column_count = small_side;
        box.height = box.row_count = small_side;
        box.row_table = row_table;
        box.fill_word = 1;
        for (int key = 0; key < small_cells * small_cells * small_cells * small_cells; ++key) {
            int32_t p[10] = {};
            for (int i = 3, k = key; i >= 0; --i, k /= small_cells) {
                p[2 * i] = k % small_cells % small_side;
                p[2 * i + 1] = k % small_cells / small_side;
            }
            std::memset(bytes, 0, sizeof bytes);
            if (!fill_quad_worked(box, p)) continue;
            box_mask m = 0;
            for (int r = 0; r < small_side; ++r)
                for (int c = 0; c < small_side; ++c)
                    if (bytes[r][c]) m |= box_mask{1} << (r * box_side + c);
            mask_[key] = static_cast<uint16_t>(m);
        }
    }
    // key: the corners' cells, each 3 row + column from the box's corner,
    // as a number base 9.
    box_mask of(int key) const { return mask_[key]; }

private:
    uint16_t mask_[small_cells * small_cells * small_cells * small_cells];
};

// Made at the first small ring, out of fill_quad's own frame.
[[gnu::noinline]] const small_quads& small_quad_table() {
    static const small_quads table;
    return table;
}

}  // namespace

bool fill_quad(raster_canvas& t, int32_t* p) noexcept {
    p[8] = p[0];
    p[9] = p[1];
    const int32_t x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
    // By value: the standard pair returns references, which leads the
    // compiler to keep the corners in memory and pick among addresses.
    const auto low = [](int32_t a, int32_t b) { return a < b ? a : b; };
    const auto high = [](int32_t a, int32_t b) { return a < b ? b : a; };
    const int32_t xmin = low(low(x0, x1), low(x2, x3));
    const int32_t ymin = low(low(y0, y1), low(y2, y3));
    if (xmin >= 0 && ymin >= 0) {
        // Both at or above 0, so the spans below cannot overflow.
        const int32_t xmax = high(high(x0, x1), high(x2, x3));
        const int32_t ymax = high(high(y0, y1), high(y2, y3));
        if (xmax < t.column_count && ymax < t.row_count && xmax - xmin < small_side && ymax - ymin < small_side) {
            const auto cell = [&](int32_t x, int32_t y) { return (y - ymin) * small_side + (x - xmin); };
            const int key = ((cell(x0, y0) * small_cells + cell(x1, y1)) * small_cells + cell(x2, y2)) * small_cells +
                            cell(x3, y3);
            const box_mask m = small_quad_table().of(key);
            if (m == 0) return false;
            // Only the ring's own pixels are written: a pad this small sets
            // two to four of them, far fewer stores than a pass over all nine.
            plot_box(t.row_table, fill_index(t), xmin, ymin, m);
            return true;
        }
    }
    return fill_quad_worked(t, p);
}

}  // namespace dova::raster
