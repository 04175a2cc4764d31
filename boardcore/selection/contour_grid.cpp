// Grid correction of image pads: control points cut into rows, their cells,
// and the place of a point on the regular grid.
#include "selection/contour_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "geometry/plane.h"

namespace dova::boardcore {

namespace {

// Shared by all grids and threads. Atomic access keeps each read and write whole, but a later grid
// still replaces the value an earlier one set.
std::atomic<double> row_tolerance{grid_row_tolerance_at_load};

// Angles beyond this are first brought near the turn by fmod, so that the
// stepping below ends; the result is the same.
constexpr double angle_reduce_above = 1e4;
constexpr double straight_within = 0.01;

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The x of the edge p-q at height y, and the y of the edge at x. Built
// cells have edges long enough across either direction.
double x_at(geo_point p, geo_point q, double y) { return p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y); }
double y_at(geo_point p, geo_point q, double x) { return p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x); }

bool nondecreasing(const std::vector<double>& v) { return std::is_sorted(v.begin(), v.end()); }

}  // namespace

double grid_row_tolerance() { return row_tolerance.load(); }
void set_grid_row_tolerance(double tolerance) { row_tolerance.store(tolerance); }

// The angle is brought to about 0 to 360, then q becomes the nearest quarter turn. 100 gives 90 -
// 100 = -10, and -30 becomes 330 and gives 360 - 330 = 30. A tie goes to the lower quarter turn:
// 135 gives -45.
double straightening_rotation(double angle) {
    if (std::fabs(angle) <= straight_within) return 0;
    if (std::fabs(angle) > angle_reduce_above) angle = std::fmod(angle, 360.0);
    while (angle < -0.1) angle += 360;
    while (angle > 360.01) angle -= 360;
    if (angle <= 45) return -angle;
    double q = 90;
    if (angle > 135) {
        q = 180;
        if (angle > 225) {
            q = 270;
            if (angle > 315) q = 360;
        }
    }
    return q - angle;
}

control_grid::status control_grid::build(std::span<const geo_point> points, double pitch) {
    // Empty rows_ is the mark of a grid that is not built, and map tests just that. So the old
    // rows go first, and each failure after the rows are cut clears them again.
    rows_.clear();
    if (!std::isfinite(pitch) || pitch <= 0) return status::degenerate;
    // A NaN coordinate would break the strict ordering the sorts below depend on.
    if (!std::all_of(points.begin(), points.end(), finite)) return status::degenerate;
    const double tolerance = pitch * grid_row_tolerance_per_pitch;
    // The rest of this build uses the local tolerance, so another thread setting the shared value
    // cannot change it halfway.
    set_grid_row_tolerance(tolerance);

    // Exact order by y (ties by input order), then each run whose
    // neighbours lie within the tolerance in y by x: row by row, each row
    // by x, whatever order the points came in.
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points[a].y < points[b].y; });
    // Each point is compared with its neighbour, not with the first of the run, so a run may be
    // taller than the tolerance. With pitch 0.5 the tolerance is 0.1, and y values 0, 0.08 and
    // 0.16 form one run. This is what lets a slightly tilted row stay together.
    for (size_t first = 0; first < order.size();) {
        size_t last = first + 1;
        while (last < order.size() && points[order[last]].y - points[order[last - 1]].y <= tolerance) ++last;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                         order.begin() + static_cast<std::ptrdiff_t>(last),
                         [&](size_t a, size_t b) { return points[a].x < points[b].x; });
        first = last;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const geo_point p = points[order[i]];
        // A row ends where x falls back by more than the join tolerance: x values 0, 1, 2, 0 open
        // a second row at the fourth point. Testing i == 0 first keeps back() off the still empty
        // rows_.
        if (i == 0 || !(p.x > rows_.back().back().x || std::fabs(p.x - rows_.back().back().x) <= grid_row_join_tolerance))
            rows_.emplace_back();
        rows_.back().push_back(p);
    }
    for (const auto& row : rows_)
        if (row.size() != rows_.front().size()) {
            rows_.clear();
            return status::uneven_rows;
        }
    // The row count is tested first, so front() is not reached when there were no points at all.
    if (rows_.size() < 2 || rows_.front().size() < 2) {
        rows_.clear();
        return status::degenerate;
    }

    ref_ = rows_[0][0];
    pitch_ = pitch;
    const size_t pairs = rows_.size() - 1, cells = rows_.front().size() - 1;
    row_min_y_.assign(rows_.size(), 0);
    row_max_y_.assign(rows_.size(), 0);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto [lo, hi] = std::minmax_element(rows_[r].begin(), rows_[r].end(),
                                                  [](geo_point a, geo_point b) { return a.y < b.y; });
        row_min_y_[r] = lo->y;
        row_max_y_[r] = hi->y;
    }
    cell_min_x_.assign(pairs, std::vector<double>(cells));
    cell_max_x_.assign(pairs, std::vector<double>(cells));
    for (size_t rr = 0; rr < pairs; ++rr)
        for (size_t cc = 0; cc < cells; ++cc) {
            const cell k = at(rr, cc);
            // The four differences cover both side edges and both row edges, the divisors of x_at
            // and y_at. They are signed, so a cell whose corners are swapped over is refused as
            // well as a thin one.
            if (k.b.x - k.a.x < grid_min_cell_extent || k.c.x - k.d.x < grid_min_cell_extent ||
                k.d.y - k.a.y < grid_min_cell_extent || k.c.y - k.b.y < grid_min_cell_extent) {
                rows_.clear();
                return status::degenerate;
            }
            cell_min_x_[rr][cc] = std::min({k.a.x, k.b.x, k.c.x, k.d.x});
            cell_max_x_[rr][cc] = std::max({k.a.x, k.b.x, k.c.x, k.d.x});
        }
    // Rows are whole runs of the y order, and each row ascends in x, so
    // every one of these runs in order; the search below relies on it.
    bool ordered = nondecreasing(row_min_y_) && nondecreasing(row_max_y_);
    for (size_t rr = 0; ordered && rr < pairs; ++rr)
        ordered = nondecreasing(cell_min_x_[rr]) && nondecreasing(cell_max_x_[rr]);
    if (!ordered) {
        rows_.clear();
        return status::degenerate;
    }
    return status::built;
}

// The corners go round the cell, a to b along row rr and c back to d along row rr + 1, so they can
// serve as a polygon outline. Nothing is range checked: rr and cc must each stay one below the
// last row and column.
control_grid::cell control_grid::at(size_t rr, size_t cc) const {
    return {rows_[rr][cc], rows_[rr][cc + 1], rows_[rr + 1][cc + 1], rows_[rr + 1][cc]};
}

std::optional<geo_point> control_grid::map(geo_point p) const {
    if (rows_.empty()) return std::nullopt;
    if (auto inside = map_inside(p)) return inside;
    return map_outside(p);
}

std::optional<geo_point> control_grid::map_inside(geo_point p) const {
    const size_t pairs = rows_.size() - 1;
    // Row pair rr spans row_min_y_[rr] .. row_max_y_[rr + 1].
    const auto first_pair = static_cast<size_t>(
        std::lower_bound(row_max_y_.begin() + 1, row_max_y_.end(), p.y) - (row_max_y_.begin() + 1));
    // The count may include the last row, which starts no pair, hence the min. For flat rows at y
    // 0, 1 and 2, a point at 1.5 leaves only pair 1, while a point at exactly 1 leaves pairs 0 and
    // 1.
    const auto end_pair = std::min(
        pairs, static_cast<size_t>(std::upper_bound(row_min_y_.begin(), row_min_y_.end(), p.y) - row_min_y_.begin()));
    for (size_t rr = first_pair; rr < end_pair; ++rr) {
        const std::vector<double>& lo = cell_min_x_[rr];
        const std::vector<double>& hi = cell_max_x_[rr];
        const auto first = static_cast<size_t>(std::lower_bound(hi.begin(), hi.end(), p.x) - hi.begin());
        const auto end = static_cast<size_t>(std::upper_bound(lo.begin(), lo.end(), p.x) - lo.begin());
        for (size_t cc = first; cc < end; ++cc) {
            const cell k = at(rr, cc);
            const geo_point quad[] = {k.a, k.b, k.c, k.d};
            // The boxes of slanted cells overlap, so a box hit only makes a cell a candidate; the
            // first cell whose outline holds the point wins.
            if (!point_in_polygon(p, quad, 4)) continue;
            const double xl = x_at(k.a, k.d, p.y), xr = x_at(k.b, k.c, p.y);
            const double yt = y_at(k.a, k.b, p.x), yb = y_at(k.d, k.c, p.x);
            // The point keeps its share of the way between opposite edges. In cell 2 with pitch
            // 0.5 and ref_.x 0, edges at 1.1 and 1.5 carry x 1.2 to 1.0 + 0.1 * 0.5 / 0.4 = 1.125.
            return geo_point{static_cast<double>(cc) * pitch_ + ref_.x + (p.x - xl) * pitch_ / (xr - xl),
                             static_cast<double>(rr) * pitch_ + ref_.y + (p.y - yt) * pitch_ / (yb - yt)};
        }
    }
    return std::nullopt;
}

// Beside the grid only the coordinate along the border is scaled to the pitch; the distance out
// from the border edge is kept as measured. With ref_.x 1, a point 0.1 left of the first column's
// edge lands at x 0.9.
std::optional<geo_point> control_grid::map_outside(geo_point p) const {
    const size_t pairs = rows_.size() - 1, cells = rows_.front().size() - 1;
    const double ncell = static_cast<double>(cells) * pitch_, nrp = static_cast<double>(pairs) * pitch_;
    const auto pitches = [&](size_t n) { return static_cast<double>(n) * pitch_; };
    for (size_t rr = 0; rr < pairs; ++rr) {  // before the first column
        const cell k = at(rr, 0);
        // Passing either corner is enough, because a leaning edge has its two corners at different
        // x.
        if (k.a.y <= p.y && p.y <= k.d.y && (p.x <= k.a.x || p.x <= k.d.x))
            return geo_point{ref_.x - (x_at(k.a, k.d, p.y) - p.x),
                             pitches(rr) + ref_.y + (p.y - k.a.y) * pitch_ / (k.d.y - k.a.y)};
    }
    for (size_t rr = 0; rr < pairs; ++rr) {  // after the last column
        const cell k = at(rr, cells - 1);
        if (k.b.y <= p.y && p.y <= k.c.y && (p.x >= k.b.x || p.x >= k.c.x))
            return geo_point{ncell + ref_.x + (p.x - x_at(k.b, k.c, p.y)),
                             pitches(rr) + ref_.y + (p.y - k.b.y) * pitch_ / (k.c.y - k.b.y)};
    }
    for (size_t cc = 0; cc < cells; ++cc) {  // before the first row
        const cell k = at(0, cc);
        if (k.a.x <= p.x && p.x <= k.b.x && (p.y <= k.a.y || p.y <= k.b.y))
            return geo_point{pitches(cc) + ref_.x + (p.x - k.a.x) * pitch_ / (k.b.x - k.a.x),
                             ref_.y - (y_at(k.a, k.b, p.x) - p.y)};
    }
    for (size_t cc = 0; cc < cells; ++cc) {  // after the last row
        const cell k = at(pairs - 1, cc);
        if (k.d.x <= p.x && p.x <= k.c.x && (p.y >= k.d.y || p.y >= k.c.y))
            return geo_point{pitches(cc) + ref_.x + (p.x - k.d.x) * pitch_ / (k.c.x - k.d.x),
                             nrp + ref_.y + (p.y - y_at(k.d, k.c, p.x))};
    }
    // Beyond a corner there is no edge to measure along, so the point keeps its offset from that
    // measured corner and is moved with it to the regular one.
    const geo_point d = at(pairs - 1, 0).d, c = at(pairs - 1, cells - 1).c, b = at(0, cells - 1).b;
    if (p.x <= d.x && p.y >= d.y) return geo_point{ref_.x - (d.x - p.x), nrp + ref_.y + (p.y - d.y)};
    if (c.x <= p.x && c.y <= p.y) return geo_point{ncell + ref_.x + (p.x - c.x), nrp + ref_.y + (p.y - c.y)};
    if (b.x <= p.x && p.y <= b.y) return geo_point{ncell + ref_.x + (p.x - b.x), ref_.y - (b.y - p.y)};
    return std::nullopt;
}

}  // namespace dova::boardcore
