#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Finding a group of shapes repeated elsewhere as a pure translation: the
// copies of a selection (Tbase_shapeEx::find_moved_copies) and the glyphs of
// a layer's characters (Tbase_shapeEx::group_repeated_shapes). Shapes are
// paired through their sort keys first, so only shapes of one kind and
// similar size meet the exact translated-copy tests.

// A shape of the other list that this one is a moved copy of: offset is this
// shape's position minus the other's.
struct shape_match {
    int32_t index = 0;
    geo_point offset{};
};

struct shape_sort_record {
    int32_t index = 0;  // position of the shape in its list
    double key = 0.0;   // shape_value::get_sort_key
    std::vector<shape_match> matches;
};

// 1 when a's key exceeds b's by more than 2e-4, 0 within that band, else -1.
// Not a strict ordering: records are sorted by the exact key and the band is
// applied while scanning.
int32_t compare_sort_records(const shape_sort_record& a, const shape_sort_record& b);
// Sorts by key, equal keys by index.
void sort_by_key(std::vector<shape_sort_record>& records);

// One glyph candidate of the character recogniser: its outline (owned
// elsewhere) and the translations that move it onto each occurrence found.
struct glyph_match {
    int32_t glyph_index = 0;
    const Tbase_shapeEx* shapes = nullptr;
    std::vector<geo_point> translations;
};

// The recogniser's process-wide candidate list. Not guarded: one thread at a
// time (the recogniser and group_repeated_shapes).
std::vector<glyph_match>& glyph_match_list();

}  // namespace dova::boardcore
