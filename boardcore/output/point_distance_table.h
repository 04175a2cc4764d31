#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// How far apart the points of a custom pad's polygon must be before the
// pad record and its drawn outline keep them. Large outlines (an ODB++
// symbol traced at fine resolution) would otherwise cost every redraw and
// every stored record thousands of points.

inline constexpr double mm_to_in = 0.03937007874015748;
// Nearest spacing a table may ask for [in] (0.0005 mm).
inline constexpr double min_point_distance_in = 1.9685039370078743e-5;
// Farthest spacing a table file may give [mm].
inline constexpr double max_point_distance_mm = 0.05;
// A table file's point count below this is ignored.
inline constexpr int32_t min_max_points = 33;

struct point_distance_table {
    // Thinning distances [in], in the order they are tried:
    // 0.0005, 0.001, 0.002 and 0.003 mm.
    std::array<double, 4> distances{1.9685039370078743e-5, 3.9370078740157485e-5, 7.874015748031497e-5,
                                    0.00011811023622047246};
    // Polygons of at most this many points are kept as they are.
    int32_t max_points = 64;

    bool operator==(const point_distance_table&) const = default;
};

// The file that tunes the table, in the user-files folder.
inline constexpr const char* point_distance_file_name = "shape_pointDis.dll";

// The table a file's bytes give. Lines end at LF (a CR before it is
// ignored); a line longer than 1019 bytes continues as the next line.
// Lines 1 to 4: one distance each [mm], an empty line or text that is no
// number reading as 0; each is cut to max_point_distance_mm and raised to
// min_point_distance_in. Line 5: the largest point count, an integer; below
// min_max_points it is ignored. Entries whose line is missing keep their
// default; lines after the fifth are ignored. Any bytes are accepted.
point_distance_table parse_point_distance_table(std::string_view bytes);

// The process's table: read from point_distance_file_name in the user-files
// folder on first use, once per process; the defaults when the file is
// missing or unreadable. Safe to call from any thread.
const point_distance_table& process_point_distance_table();

// One thinning pass over a closed outline: the first point is kept, and
// every later point that is more than distance away from the last point kept
// or from the point after it (the first point, for the last).
std::vector<geo_point> keep_points_apart(std::span<const geo_point> points, double distance);

// Thins a closed outline in place with each distance of the table in turn,
// until a pass leaves at least 4 and at most max_points points. When every
// pass leaves too many, the last pass's points (at least 4) stand; when no
// pass leaves 4, the outline stays as it is.
void thin_points_by_distance(std::vector<geo_point>& points, const point_distance_table& table);
// The same with the process's table.
void thin_points_by_distance(std::vector<geo_point>& points);

}  // namespace dova::boardcore
