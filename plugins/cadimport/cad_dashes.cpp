/*
 * Walks a path once with a cursor into the pattern, `k` for the element and `left` for its unused
 * length. Both carry over from segment to segment, so a dash bends round a corner and no pattern
 * restarts there. Callers draw the path solid when nothing is returned.
 */
#include "cad_dashes.h"

#include <cmath>

namespace dova::cad {

std::optional<std::vector<std::vector<geo_point>>> dash_path(std::span<const geo_point> path,
                                                             std::span<const double> pattern) {
    std::vector<std::vector<geo_point>> pieces;
    double period = 0;
    for (const double d : pattern) period += std::fabs(d);
    if (pattern.empty() || !(period > 0) || !std::isfinite(period)) return std::nullopt;
    double length = 0;
    for (std::size_t i = 1; i < path.size(); ++i) length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    if (!std::isfinite(length) || path.empty()) return std::nullopt;
    // An upper bound, taken before any piece is built: length 10 with pattern {2, -1} has period
    // 3, so 4 periods of 2 elements count as 8, though 4 dashes result.
    const double periods = std::floor(length / period) + 1;
    if (periods * static_cast<double>(pattern.size()) > static_cast<double>(max_dash_pieces)) return std::nullopt;

    std::size_t k = 0;                // the element being drawn
    double left = std::fabs(pattern[0]);  // of it, still to go
    std::vector<geo_point> piece;
    const auto begin_element = [&](geo_point at) {
        // Dots take no length: each is drawn where it falls.
        for (std::size_t n = 0; pattern[k] == 0 && n < pattern.size(); ++n) {
            pieces.push_back({at, at});
            k = (k + 1) % pattern.size();
        }
        left = std::fabs(pattern[k]);
        if (pattern[k] > 0) piece = {at};
    };
    begin_element(path[0]);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const geo_point a = path[i - 1], b = path[i];
        const double segment = std::hypot(b.x - a.x, b.y - a.y);
        double done = 0;  // along this segment
        // Being strict, this leaves a dash that ends exactly on a vertex open with `left` at 0;
        // the next segment or the end of the path closes it. Entering also implies `segment` > 0,
        // so the divisions hold.
        while (segment - done > left) {
            done += left;
            const geo_point at{a.x + (b.x - a.x) * done / segment, a.y + (b.y - a.y) * done / segment};
            if (pattern[k] > 0) {
                piece.push_back(at);
                pieces.push_back(std::move(piece));
                piece.clear();
            }
            k = (k + 1) % pattern.size();
            begin_element(at);
        }
        left -= segment - done;
        if (pattern[k] > 0 && segment > 0) piece.push_back(b);
    }
    if (pattern[k] > 0 && piece.size() >= 2) pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace dova::cad
