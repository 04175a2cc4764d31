#pragma once

// Template part of hatch_crossings.h.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/contour.h"

namespace dova::boardcore {

namespace hatch_detail {

// An edge of the contours, numbered in contour order.
struct line_edge {
    geo_point a, b;
    int64_t first_line = 0;  // lines first_line .. last_line may meet it
    int64_t last_line = 0;
};

// The crossings of one line with the edges named (ascending), as
// contours_line_crossings counts them.
void edges_line_crossings(std::span<const line_edge> edges, std::span<const size_t> named, double v, bool horizontal,
                          std::vector<double>& out);

// Beyond the tolerance of either crossing test [in], so an edge is looked at
// on every line that can meet it.
inline constexpr double line_reach = 2e-5;

}  // namespace hatch_detail

template <class Line>
void contours_lines_crossings(std::span<const point_contour> contours, bool horizontal, double base, double step,
                              double end, Line line) {
    using hatch_detail::line_edge;
    int64_t count = 0;
    while (base + static_cast<double>(count) * step < end) ++count;
    if (count == 0) return;
    // Edges by the first line that may meet them (a counting sort, so
    // edges of one line stay in contour order).
    std::vector<line_edge> edges;
    size_t total = 0;
    for (const point_contour& c : contours) total += c.size();
    edges.reserve(total);
    for (const point_contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const geo_point a = c[i], b = c[(i + 1) % c.size()];
            const double lo = horizontal ? std::min(a.y, b.y) : std::min(a.x, b.x);
            const double hi = horizontal ? std::max(a.y, b.y) : std::max(a.x, b.x);
            if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
            const double last = static_cast<double>(count - 1);
            const double first_line = std::clamp(std::floor((lo - hatch_detail::line_reach - base) / step), 0.0, last);
            const double last_line = std::clamp(std::ceil((hi + hatch_detail::line_reach - base) / step), 0.0, last);
            if (hi + hatch_detail::line_reach < base || lo - hatch_detail::line_reach >= end) continue;
            edges.push_back({a, b, static_cast<int64_t>(first_line), static_cast<int64_t>(last_line)});
        }
    }
    std::vector<size_t> starts(static_cast<size_t>(count) + 1, 0);
    for (const line_edge& e : edges) ++starts[static_cast<size_t>(e.first_line) + 1];
    for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    std::vector<size_t> order(edges.size());
    {
        std::vector<size_t> fill(starts.begin(), starts.end() - 1);
        for (size_t e = 0; e < edges.size(); ++e) order[fill[static_cast<size_t>(edges[e].first_line)]++] = e;
    }
    std::vector<size_t> active;  // edge numbers, ascending
    std::vector<double> crossings;
    for (int64_t i = 0; i < count; ++i) {
        const size_t from = starts[static_cast<size_t>(i)], to = starts[static_cast<size_t>(i) + 1];
        std::erase_if(active, [&](size_t e) { return edges[e].last_line < i; });
        if (to > from) {
            // Both runs ascend: a merge keeps the work linear.
            const size_t kept = active.size();
            active.insert(active.end(), order.begin() + static_cast<std::ptrdiff_t>(from),
                          order.begin() + static_cast<std::ptrdiff_t>(to));
            std::inplace_merge(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(kept), active.end());
        }
        const double v = base + static_cast<double>(i) * step;
        hatch_detail::edges_line_crossings(edges, active, v, horizontal, crossings);
        line(v, i, crossings);
    }
}

}  // namespace dova::boardcore
