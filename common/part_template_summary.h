#pragma once

#include <cstddef>
#include <cstdint>

// One row of the part-template library's list as boardcore hands it to the
// main program: rows are contiguous 32-byte records read in place, so the
// layout is fixed (natural alignment gives no padding).
struct PartTemplateSummary {
    const char* name = nullptr;  // the template's name, code page 936, zero-terminated
    int32_t pads_count = 0;      // shapes in the template's pads list
    int32_t outline_count = 0;   // shapes in its drawing
    double width = 0.0;          // the drawing's bounding box [in]
    double height = 0.0;
};

static_assert(sizeof(void*) == 8, "PartTemplateSummary carries a 64-bit pointer");
static_assert(sizeof(PartTemplateSummary) == 32);
static_assert(offsetof(PartTemplateSummary, name) == 0);
static_assert(offsetof(PartTemplateSummary, pads_count) == 8);
static_assert(offsetof(PartTemplateSummary, outline_count) == 12);
static_assert(offsetof(PartTemplateSummary, width) == 16);
static_assert(offsetof(PartTemplateSummary, height) == 24);
