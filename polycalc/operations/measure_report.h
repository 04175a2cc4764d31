#pragma once

#include <filesystem>
#include <vector>

#include "list/calc_list.h"
#include "list/progress.h"
#include "union/union.h"

// A measurement report over three lists: for every shape of the first its
// box centre, its area, the area of the third list's common parts touching
// it, and a value from the area of the second list found in a 0.001 inch
// ring just outside it; one comma-separated line per shape [mm, mm^2].
namespace polycalc {

// For every shape x[i], adds to sums[i] the area of every shape of y that
// touches it.
void add_covered_areas(shape_set x, shape_set y, std::vector<double>& sums);

// Retags the first list's shapes with their indexes (all become dark), then
// measures and writes the report. False when the clipper failed or the file
// could not be written.
bool write_measure_report(calc_list& first, const calc_list& second, const calc_list& third,
                            calc_progress_callback progress, const std::filesystem::path& path);

}  // namespace polycalc
