#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"

// What boardcore reports about the selection, as the info line reads it.
namespace dova::tools {

// One selected flash or track: six points of boardcore's measurement buffer,
// read as twelve doubles. Lengths in inches, angles in degrees.
struct item_measure_record {
    double x = 0.0;  // reference point (centre or position)
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    double area = 0.0;   // [square inches]
    double kind = 0.0;   // a code, read as the integer part of value + 0.2
    double unused = 0.0;
    double line_width = 0.0;  // of a path
    double length = 0.0;      // of a path, or the perimeter of a closed shape
    double dcode = 0.0;       // read as the integer part of value + 0.1
    double layer = 0.0;       // likewise

    int32_t kind_code() const { return static_cast<int32_t>(kind + 0.2); }
    int32_t dcode_number() const { return static_cast<int32_t>(dcode + 0.1); }
    int32_t layer_index() const { return static_cast<int32_t>(layer + 0.1); }
};
static_assert(sizeof(item_measure_record) == 6 * sizeof(geo_point));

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
