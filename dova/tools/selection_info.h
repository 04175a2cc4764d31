#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/selection_records.h"

// What boardcore reports about the selection, as the info line reads it.
namespace dova::tools {

using ::item_measure_record;

// The records boardcore returned: `count` of them from `first` (a negative
// count or a null pointer is none), copied out of its buffer.
std::vector<item_measure_record> read_measure_records(const geo_point* first, int32_t count);

// The gap between two selected objects, from the first six points of a
// successful distance query.
struct object_distance {
    double edge = 0.0;  // negative when the objects overlap
    geo_point nearest_a;
    geo_point nearest_b;
    double centre = 0.0;
    geo_point centre_a;
    geo_point centre_b;
};
object_distance read_object_distance(const geo_point* first);

// Kind codes of the measurement records.
enum measure_kind : int32_t {
    kind_pad_round = 1, kind_pad_rectangle = 2, kind_pad_oblong = 3, kind_pad_polygon = 4, kind_pad_arc = 5,
    kind_rectangle = 11, kind_round = 12, kind_line = 13, kind_arc = 14, kind_lines = 15, kind_polygon = 16,
};

}  // namespace dova::tools
