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

// Paths collected for one operation, by the caller's index (indices may
// skip). Room is made as paths arrive, not for the announced count.
// How a path takes part in a union.
enum class path_kind : uint8_t {
    solid = 0,  // adds its area, whatever its orientation
    hole = 1,   // its area is taken out of everything
    // A ring of an earlier result: counter-clockwise adds, clockwise takes
    // away, so a hole of an earlier union stays open only where nothing else
    // covers it, and islands inside it survive. Its orientation is kept as
    // given, which also spares the orientation test.
    oriented = 2,
};

struct path_set {
    struct entry {
        std::vector<int_point> points;
        path_kind kind = path_kind::solid;
        bool present = false;
    };
    int32_t capacity = 0;  // indices 0 .. capacity - 1 are accepted
    std::vector<entry> paths;
};

// Result polygons as x, y doubles, each with its hole flag. Every outer
// contour is followed by its own holes; outer contours run counter-clockwise
// and holes clockwise, so a result can go back in as oriented paths.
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
bool add_path(path_set& set, int32_t index, std::span<const double> xy, path_kind kind);

// Union of the solid and oriented paths (under the non-zero rule, solid
// paths counted counter-clockwise) minus the union of the hole paths.
polygon_set union_of(const path_set& set);
polygon_set subtract(const path_set& a, const path_set& b);
polygon_set common_area(const path_set& a, const path_set& b);
// The closed path moved outward by delta (inward when negative); join 0
// square, 1 round, 2 miter (anything else square).
polygon_set offset(std::span<const double> xy, double delta, int32_t join);

}  // namespace polyclip
