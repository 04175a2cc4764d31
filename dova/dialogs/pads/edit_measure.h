#pragma once

#include <cstdint>

#include "dialogs/pads/edit_objects.h"

// Measuring the objects being edited and deciding which editor page they
// call for.

struct edit_measure {
    geo_point centre;
    double long_side = 0.0;
    double short_side = 0.0;
    double angle = 0.0;  // [degrees], -0.01 .. 179.99
    int32_t first_kind = 0;
    // The first object's sides as taken long side first with the 1.0001
    // tolerance: the pad page shows them.
    double first_long = 0.0;
    double first_short = 0.0;
    geo_point axis_centre;
    double axis_width = 0.0;
    double axis_height = 0.0;
    int32_t axis_code = 0;
    // The short side three or more of over five objects share; 0 for none.
    double repeated_short = 0.0;
};

// Code of a measure over two or more objects.
inline constexpr int32_t measure_code_group = 6;

// Measures the set's sources into out (which the caller zeroes); returns
// the first object's shape code for one object, measure_code_group for
// more, 0 with none.
int32_t MeasureSelectedEditObjs(const TmpEditObjSet& set, edit_measure& out);

// The first value of the first run of three sorted short sides within 1e-4
// of their middle; 0 when there is none.
double RepeatedShortSide(std::vector<double> short_sides);

// Whether a and b stand side by side as a pair of pads, and which side of
// each (0 far end, 1 upper long side, 2 near end, 3 lower long side of its
// long-side-first rectangle) the line between their centres crosses; -1
// where none does.
bool FacingSides(const TmpEditEntry& a, const TmpEditEntry& b, int32_t& side_a, int32_t& side_b);

// The editor page for the set's sources: 0 single, 1 multiple, 3 two pads.
int32_t ClassifyEditSelection(const TmpEditObjSet& set);
