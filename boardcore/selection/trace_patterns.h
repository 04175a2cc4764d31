#pragma once

// Trace patterns: the orderings a search relies on and the angle lists of
// its candidates. The search itself is trace_pattern's (model/trace_signature.h).
#include <cstdint>
#include <span>
#include <vector>

#include "model/trace_signature.h"

namespace dova::boardcore {

class gbr_item;

// 1 other shapes (polygons), 2 rectangle or track, 4 square, 7 round.
int32_t signature_class(const trace_signature& s);

// Three-way comparisons (negative, 0, positive). Class, then fewest
// candidates first.
int32_t compare_signature_class(const trace_signature& a, const trace_signature& b);
int32_t compare_signature_key(const trace_signature& a, const trace_signature& b);
// base + a against base + b, each brought into -0.001..359.99 [deg].
int32_t compare_angle_from_base(double a, double b, double base);

// The sorts the callers use: by the comparison, ties kept in list order
// (the comparisons alone are no strict order to sort by).
void sort_signatures_by_class(std::span<trace_signature> list);
void sort_signatures_by_key(std::span<trace_signature> list);
void sort_angles_from_base(std::span<double> angles, double base);

// The signature of one item as a whole, its item_index set: a trace's
// pad parameters; any other item keeps zero sizes and flags and so is alike
// to nothing.
trace_signature item_signature(const gbr_item* item, int32_t index);

// a brought into 0.001..359.99 [deg] is appended unless an angle of the
// list lies within half a degree of it.
void add_unique_angle(std::vector<double>& list, double a);
void add_unique_angle(angle_list& list, double a);

}  // namespace dova::boardcore
