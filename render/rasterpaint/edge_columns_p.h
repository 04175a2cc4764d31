#pragma once

#include <cmath>
#include <cstdint>

#include "pixels_p.h"

namespace dova::raster {

// Where one polygon edge crosses the rows above its lower end, up to and
// with its upper end (its lower end's row is never crossed). Every fill
// takes its crossings from here, so the general even-odd fill and the
// fast path for rings crossed twice per row agree to the pixel.
class edge_columns {
public:
    enum class side { left, on, right };  // the whole edge left of, across or right of the canvas

    // Unset, for arrays set up edge by edge (left so: clearing them costs
    // more than filling a small pad).
    edge_columns() = default;
    // lo is the end with the smaller row (lo.y < hi.y); w the canvas width.
    edge_columns(i64 lo_x, i64 lo_y, i64 hi_x, i64 hi_y, i64 w)
        : lo_x_(lo_x), lo_y_(lo_y), w_(w), s_(sign_of(hi_x - lo_x)),
          adx_(static_cast<double>(std::abs(hi_x - lo_x))), inv_(reciprocal(hi_y - lo_y)),
          side_(lo_x < 0 && hi_x < 0 ? side::left : lo_x > w && hi_x > w ? side::right : side::on) {}

    side where() const { return side_; }

    // The crossing column of row y (lo.y < y <= hi.y) for an edge `on` the
    // canvas: -1 for any column left of it, w for any right of it.
    i64 column(i64 y) const {
        const i64 k = y - lo_y_;
        const double c = static_cast<double>(s_ * k) * adx_ * inv_ + static_cast<double>(lo_x_);
        return c < -1.0 ? -1 : c > static_cast<double>(w_) ? w_ : static_cast<i64>(std::trunc(c));
    }

    // The column of row y with the sides folded in: -1 .. w.
    i64 clamped_column(i64 y) const {
        return side_ == side::left ? -1 : side_ == side::right ? w_ : column(y);
    }

private:
    // 1.0 / dy, dy > 0. Short edges, the most common, take the quotient
    // from a table made by the same division at compile time (the same
    // correctly rounded double), sparing a division on each edge's start.
    static constexpr i64 table_rows = 64;
    struct reciprocals {
        double of[table_rows];
        constexpr reciprocals() : of() {
            for (i64 d = 1; d < table_rows; ++d) of[d] = 1.0 / static_cast<double>(d);
        }
    };
    static double reciprocal(i64 dy) {
        static constexpr reciprocals table;
        return dy < table_rows ? table.of[dy] : 1.0 / static_cast<double>(dy);
    }

    i64 lo_x_, lo_y_, w_;
    i64 s_;
    double adx_, inv_;
    side side_;
};

}  // namespace dova::raster
