#pragma once

#include <vector>

#include "list/calc_shape.h"
#include "list/progress.h"
#include "union/union.h"

// Object lists keep the layering of their source: a clear shape (negative
// tag) erases what the dark shapes before it cover. Resolution rewrites a
// list into dark shapes only: every dark shape minus the clear shapes after
// it, cut into hole-free pieces.
namespace polycalc {

// Strokes thinner than this are never cut, and erase nothing when clear [inch].
inline constexpr double thin_stroke_width = 1e-6;

// Appends to result the surviving dark shapes in reverse list order, each
// replaced by its pieces, then the thin dark shapes in list order. Progress
// counts down, at most 100 calls. False, with result unchanged, when the
// clipper failed.
bool resolve_list_polarity(shape_set source, std::vector<shape_ptr>& result, calc_progress_callback progress,
                           double tolerance);
// The pieces of one dark shape left after the clear shapes; a clear shape
// inside it is taken last, after the partial cuts.
bool cut_dark_by_clears(const calc_shape& dark, shape_set clears, std::vector<shape_ptr>& pieces, double tolerance);

}  // namespace polycalc
