#include "output/operations/opening_pattern.h"

#include <array>
#include <cmath>
#include <limits>

#include "geometry/shape_measures.h"

namespace dova::boardcore {

namespace {

// Below this [deg] the pattern is not turned.
constexpr double least_turn_deg = 1e-5;
// A pattern that follows the pad's angle reaches this much further, so that
// its turned grid still covers the pad's corners.
constexpr double turned_reach = 1.6;
constexpr double deg = 3.14159265358979323846 / 180.0;

// Openings on each side of the centre, and the centre's offset [in].
struct grid {
    int64_t kx = 0;
    int64_t ky = 0;
    geo_point origin{};
};

// trunc of a value that fits an int64; the pitch is positive and the frame
// finite, so only an absurdly fine pitch can reach the limit, and count()
// reports such a pattern as too large before anything is placed.
int64_t whole(double v) { return std::fabs(v) < 9e18 ? static_cast<int64_t>(v) : 0; }

grid grid_of(const opening_pattern& p, const opening_frame& f) {
    grid g;
    const int64_t nx = whole(f.width / p.pitch), ny = whole(f.height / p.pitch);
    // An odd number of openings across puts the centre between two of them.
    g.origin = {f.centre.x - (nx % 2 != 0 ? p.pitch / 2.0 : 0.0), f.centre.y - (ny % 2 != 0 ? p.pitch / 2.0 : 0.0)};
    g.kx = nx / 2 + 1;
    g.ky = ny / 2 + 1;
    if (p.own_angle) {
        g.kx = whole(static_cast<double>(g.kx) * turned_reach);
        g.ky = whole(static_cast<double>(g.ky) * turned_reach);
    }
    return g;
}

// The honeycomb's reach in columns and rows.
int64_t hex_columns(const grid& g) { return whole(static_cast<double>(g.kx + 1) * 1.5); }
int64_t hex_rows(const grid& g) { return 2 * g.ky + 4; }

}  // namespace

opening_frame pad_frame(const shape_value& pad, bool own_angle) {
    opening_frame f;
    if (own_angle) {
        pad_params params;
        get_shape_pad_params(pad, params);
        f.centre = params.centre;
        f.width = params.width;
        f.height = params.height;
        f.angle = params.angle;
        return f;
    }
    const geo_rect box = pad.get_bounds();
    f.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    f.width = box.x2 - box.x1;
    f.height = box.y2 - box.y1;
    return f;
}

double opening_pattern::count(const opening_frame& f) const {
    if (!(pitch > 0.0) || !std::isfinite(f.width / pitch) || !std::isfinite(f.height / pitch))
        return std::numeric_limits<double>::infinity();
    // Each side's reach bounded first, so that the grid below stays within
    // int64 for every frame it is asked about.
    constexpr double beyond_any_pattern = 1e12;
    if (f.width / pitch > beyond_any_pattern || f.height / pitch > beyond_any_pattern)
        return std::numeric_limits<double>::infinity();
    const grid g = grid_of(*this, f);
    if (kind == opening_hexagon) {
        // Cells whose column and row are both even or both odd.
        const auto evens = [](int64_t k) { return static_cast<double>(2 * (k / 2) + 1); };  // in -k .. k
        const auto odds = [](int64_t k) { return static_cast<double>(2 * ((k + 1) / 2)); };
        const int64_t kx3 = hex_columns(g), ky3 = hex_rows(g);
        return evens(kx3) * evens(ky3) + odds(kx3) * odds(ky3);
    }
    return static_cast<double>(2 * g.kx + 1) * static_cast<double>(2 * g.ky + 1);
}

void opening_pattern::place(const opening_frame& f, Tbase_shapeEx& out) const {
    const grid g = grid_of(*this, f);
    const bool turn = std::fabs(f.angle) > least_turn_deg;
    const double c = std::cos(f.angle * deg), s = std::sin(f.angle * deg);
    const auto placed = [&](double u, double v) {
        if (turn) return geo_point{u * c - v * s + g.origin.x, u * s + v * c + g.origin.y};
        return geo_point{u + g.origin.x, v + g.origin.y};
    };
    const double half = size / 2.0;
    if (kind == opening_hexagon) {
        const double r = size / std::sqrt(3.0);  // circumradius of width size across flats
        const double column = pitch * std::sqrt(3.0) / 2.0;
        const int64_t kx3 = hex_columns(g), ky3 = hex_rows(g);
        for (int64_t i = -kx3; i <= kx3; ++i)
            for (int64_t j = -ky3; j <= ky3; ++j) {
                if ((i + j) % 2 != 0) continue;  // both even or both odd
                std::array<geo_point, 6> corners;
                for (int k = 0; k < 6; ++k)
                    corners[static_cast<size_t>(k)] = placed(std::cos(60.0 * k * deg) * r + i * column,
                                                             std::sin(60.0 * k * deg) * r + j * pitch / 2.0);
                out.add_polygon(corners.data(), 6);
            }
        return;
    }
    for (int64_t i = -g.kx; i <= g.kx; ++i)
        for (int64_t j = -g.ky; j <= g.ky; ++j) {
            const double u = static_cast<double>(i) * pitch, v = static_cast<double>(j) * pitch;
            if (kind == opening_round) {
                out.add_circle(placed(u, v), size);
                continue;
            }
            const std::array<geo_point, 4> corners{placed(u - half, v - half), placed(u - half, v + half),
                                                   placed(u + half, v + half), placed(u + half, v - half)};
            out.add_polygon(corners.data(), 4);
        }
}

}  // namespace dova::boardcore
