#include "monotone_fill_p.h"

#include <algorithm>

#include "edge_columns_p.h"
#include "pixels_p.h"

namespace dova::raster {
namespace {

i64 row_of(const int32_t* p, i64 i) { return p[2 * i + 1]; }

// One side of the ring, walked from its lowest vertex towards the top,
// forwards (step 1) or backwards (step n - 1) through the points. Rows are
// asked in rising order, each above the lowest vertex and at most the
// highest, so the walk only ever moves on along its side.
class side_walk {
public:
    side_walk(const int32_t* p, i64 n, i64 low, i64 step, i64 w, i64 y)
        : p_(p), n_(n), step_(step), w_(w), i_(low), edge_(seek(y)) {}

    // The crossing column of row y folded to -1 .. w.
    i64 column(i64 y) {
        if (row_of(p_, next()) < y) edge_ = seek(y);
        return edge_.clamped_column(y);
    }

private:
    i64 next() const { return i_ + step_ >= n_ ? i_ + step_ - n_ : i_ + step_; }

    // Moves on to the edge whose rows (lower end's excluded) hold y.
    edge_columns seek(i64 y) {
        while (row_of(p_, next()) < y) i_ = next();
        const i64 j = next();
        return edge_columns(p_[2 * i_], row_of(p_, i_), p_[2 * j], row_of(p_, j), w_);
    }

    const int32_t* p_;
    i64 n_, step_, w_;
    i64 i_;  // the current edge runs from point i_ to next()
    edge_columns edge_;
};

}  // namespace

bool fill_monotone_ring(raster_canvas& t, const int32_t* p, i64 n) noexcept {
    // The signs of the edges' row steps, horizontal edges passed over, may
    // change twice around the ring: one rising run, one falling. Then each
    // row between the lowest and the highest vertex is crossed once by each
    // run, and the lowest vertex starts both.
    int changes = 0, first = 0, last = 0;
    i64 low = 0, top = row_of(p, 0);
    for (i64 i = 0; i < n; ++i) {
        if (row_of(p, i) < row_of(p, low)) low = i;
        top = std::max(top, row_of(p, i));
        const int d = sign_of(row_of(p, i + 1 == n ? 0 : i + 1) - row_of(p, i));
        if (d == 0) continue;
        if (first == 0) first = d;
        else if (d != last) ++changes;
        last = d;
    }
    if (first != last) ++changes;
    if (changes > 2) return false;
    const i64 w = t.column_count, h = t.row_count;
    const i64 y0 = std::max<i64>(row_of(p, low) + 1, 0), y1 = std::min(top, h - 1);
    if (y0 > y1) return true;
    side_walk up(p, n, low, 1, w, y0), down(p, n, low, n - 1, w, y0);
    const uint8_t v = fill_index(t);
    for (i64 y = y0; y <= y1; ++y) {
        const i64 f = up.column(y), g = down.column(y);
        // Both ends off one side of the canvas: nothing of the row is inside
        // (clamping both into the edge column would paint a column the ring
        // does not cover).
        if ((f < 0 && g < 0) || (f >= w && g >= w)) continue;
        fill_span(t, y, std::clamp<i64>(std::min(f, g), 0, w - 1), std::clamp<i64>(std::max(f, g), 0, w - 1), v);
    }
    return true;
}

}  // namespace dova::raster
