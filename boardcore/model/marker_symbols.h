#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/shape_list.h"

namespace dova::boardcore {

// A symbol drawn for test-point markers: an outline at unit size about the
// origin, which the drawing scales by the marker's size and places at the
// test point.
struct marker_symbol {
    int32_t kind = 1;  // 1: the built-in default
    double scale = 1.0;
    std::vector<geo_point> points;  // the symbol's source points; not read when drawing
    Tbase_shapeEx outline;
};

// The symbols of the marker types: entry 0 serves types 1 and 2, entry 1
// type 11, entry 2 type 21, entry 3 type 31. boardcore itself fills no
// entry; a host that has symbols puts them here. Used from the thread that
// drives the documents.
extern std::vector<std::unique_ptr<marker_symbol>> marker_symbol_table;

// The built-in symbol (kind 1, scale 1, empty outline): made on first use,
// released at process exit.
const marker_symbol& marker_default_symbol();

// The outline to draw for a marker type. A type without a table entry (any
// type but 1, 2, 11, 21 and 31, or an entry the table does not hold or holds
// empty) gets the default symbol's empty outline, so nothing is drawn. The
// outline stays the table's: callers that scale or move it work on a copy.
const Tbase_shapeEx& marker_symbol_outline(int32_t type);

}  // namespace dova::boardcore
