#pragma once

#include <cstdint>

// Entries of polyclip, the polygon clipper polycalc loads at run time.
// Coordinates are doubles in micro-inches (inch times 1e6); paths are closed
// x, y pairs without a repeated last point.
namespace polyclip_api {

using clipper = void*;  // paths being collected
using result = void*;   // polygons of one operation, independent of its clippers

// Join types of offsets.
enum join : int32_t { join_square = 0, join_round = 1, join_miter = 2 };

using create_fn = clipper (*)(int32_t path_count);
using destroy_fn = void (*)(clipper);
using destroy_result_fn = void (*)(result);
// 1 when the path was taken, 0 when refused (bad index, count or coordinate).
using add_fn = int32_t (*)(clipper, int32_t index, const double* points, int32_t count, uint8_t hole);
// Points of result polygon `index` (count and hole flag written), null past the end.
using get_fn = const double* (*)(result, int32_t index, int32_t* count, int32_t* hole);
// Union of the non-hole paths minus the union of the hole paths.
using union_fn = result (*)(clipper);
using subtract_fn = result (*)(clipper a, clipper b);
// The area common to a and b (despite the name).
using common_fn = result (*)(clipper a, clipper b);
using offset_fn = result (*)(const double* points, int32_t count, double delta, int32_t join_type);

}  // namespace polyclip_api
