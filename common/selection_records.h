#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geo_types.h"

// What boardcore reports about selected items, as the program reads it.

// One selected flash or track: six points of boardcore's measurement list,
// read as twelve doubles. Lengths in inches, angles in degrees. Codes are
// whole numbers stored as doubles; the readers below take the integer part
// after a small lift, so that a value a hair under the whole number reads
// as it.
struct item_measure_record {
    double x = 0.0;  // P0: reference point (flash position, shape centre)
    double y = 0.0;
    double width = 0.0;  // P1: larger size first
    double height = 0.0;
    double angle = 0.0;  // P2
    double area = 0.0;   // [square inches]
    double kind = 0.0;   // P3: shape class (flashes 1..5, 10) or kind (traces 11..16), twice
    double unused = 0.0;
    double line_width = 0.0;  // P4: flash: aperture number; path: its width
    double length = 0.0;      // flash: marker; path: its length; closed shape: perimeter
    double dcode = 0.0;       // P5: aperture number, 0 without one
    double layer = 0.0;       // the marker: the layer's index in the selection list

    int32_t kind_code() const { return static_cast<int32_t>(kind + 0.2); }
    int32_t dcode_number() const { return static_cast<int32_t>(dcode + 0.1); }
    int32_t layer_index() const { return static_cast<int32_t>(layer + 0.1); }
};
static_assert(sizeof(item_measure_record) == 96 && sizeof(item_measure_record) == 6 * sizeof(geo_point));
static_assert(offsetof(item_measure_record, kind) == 48 && offsetof(item_measure_record, dcode) == 80);

// One row of a layer's pad list (80 bytes, fields on 4-byte boundaries).
// The program writes flag on rows it wants selected and hands the list back;
// boardcore then compares item with the layer's items and never follows it.
#pragma pack(push, 4)
struct pad_info_record {
    int32_t index = 0;       // running number, from 0
    void* item = nullptr;    // the item the row describes
    double x = 0.0;          // P0
    double y = 0.0;
    double width = 0.0;      // P1: larger size
    double height = 0.0;     // smaller size
    double angle = 0.0;      // P2.x [deg]
    int32_t shape_class = 0;  // P3.x truncated toward zero
    int32_t reserved = 0;     // written 0
    double value = 0.0;       // P4.y: flash: marker (0); box or circle: perimeter; track: width
    double area = 0.0;        // P2.y [sq in]
    int32_t flag = 0;         // set by the program
};
#pragma pack(pop)
static_assert(sizeof(pad_info_record) == 80);
static_assert(offsetof(pad_info_record, item) == 4 && offsetof(pad_info_record, x) == 12);
static_assert(offsetof(pad_info_record, width) == 28 && offsetof(pad_info_record, angle) == 44);
static_assert(offsetof(pad_info_record, shape_class) == 52 && offsetof(pad_info_record, reserved) == 56);
static_assert(offsetof(pad_info_record, value) == 60 && offsetof(pad_info_record, area) == 68);
static_assert(offsetof(pad_info_record, flag) == 76);
