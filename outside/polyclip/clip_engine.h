#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Polygon clipping on micro-inch coordinates. Input doubles are rounded to
// whole units half away from zero, so a vertex that survives an operation
// comes back exactly as that whole number.
namespace polyclip {

struct int_point {
    int64_t x = 0;
    int64_t y = 0;
};

// Paths collected for one operation, by the caller's index (indices may skip).
struct path_set {
    struct entry {
        std::vector<int_point> points;
        bool hole = false;
        bool present = false;
    };
    std::vector<entry> paths;
};

// Result polygons as x, y doubles, each with its hole flag. Outer contours
// come first, each followed by its holes, then the islands inside those.
struct polygon_set {
    std::vector<std::vector<double>> polygons;
    std::vector<uint8_t> holes;
};

// Largest magnitude accepted [micro-inch]: far beyond any board, well inside
// the clipper's 62-bit range.
inline constexpr double max_coordinate = 1e15;

// Rounds x, y pairs; false for a non-finite or out-of-range value.
bool to_int_path(std::span<const double> xy, std::vector<int_point>& out);

// False when the index is outside the set or a coordinate is refused.
bool add_path(path_set& set, int32_t index, std::span<const double> xy, bool hole);

// Union of the non-hole paths minus the union of the hole paths. Each path
// is filled by itself whatever its orientation.
polygon_set union_of(const path_set& set);
polygon_set subtract(const path_set& a, const path_set& b);
polygon_set common_area(const path_set& a, const path_set& b);
// The closed path moved outward by delta (inward when negative); join 0
// square, 1 round, 2 miter (anything else square).
polygon_set offset(std::span<const double> xy, double delta, int32_t join);

}  // namespace polyclip
