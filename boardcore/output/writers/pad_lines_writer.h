#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// The pad-lines file: millimetres, coordinates as integers of 1e-5 mm with
// pad_lines_decimals decimals and at least pad_lines_min_int_digits integer
// digits, more (up to pad_lines_max_int_digits) when the board needs them.
inline constexpr int32_t pad_lines_decimals = 5;
inline constexpr int32_t pad_lines_min_int_digits = 3;
inline constexpr int32_t pad_lines_max_int_digits = 6;
// The thinnest pen [in]; a thinner one (or none) is raised to it.
inline constexpr double pad_lines_min_pen = 0.0001;

// The integer digits the coordinates of a board reaching at most extent
// [in] from the origin need; 0 when even the widest format cannot hold it.
int32_t pad_lines_int_digits(double extent);

// "X...Y..." of the point: each coordinate times 25.4e5, cut toward zero,
// zero-padded to int_digits + 5 digits, a '-' in front of a negative value
// (even one that comes out as zero).
std::string pad_line_coord_text(geo_point p, int32_t int_digits);

// One stroke of a scan line, from (x1, y) to (x2, y).
struct scan_stroke {
    double x1;
    double x2;
    double y;
};

// The strokes of the scan line at y across the closed ring (first point
// repeated last): the crossings of the edges paired from the left, each
// pair wider than the pen giving a stroke that keeps the pen inside.
void scan_line_strokes(std::span<const geo_point> ring, double y, double pen, std::vector<scan_stroke>& out);

// The strokes that fill one polygon (closing point repeated or not): scan
// lines from pen/2 below its top downwards every pen, and a last one pen/2
// above its bottom.
void polygon_scan_strokes(std::span<const geo_point> polygon, double pen, std::vector<scan_stroke>& out);

}  // namespace dova::boardcore
