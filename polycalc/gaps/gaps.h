#pragma once

#include <cstdint>
#include <vector>

#include "list/calc_shape.h"
#include "common/geo_types.h"
#include "list/progress.h"
#include "union/union.h"

// How close shapes of object lists come to each other: one shape-to-shape
// distance, the max-gap query that reports each pair of identifiers once
// with its smallest distance, the min/max range query and the one-to-one
// comparison of two pad lists. Queries keep their state in the call, so
// they may run on several threads at once.
namespace polycalc {

// The caller's report of one pair; the range query stops early when it
// returns 0.
using gap_report_callback = polycalc_api::gap_report_fn;

// Distance reported for shapes that touch or overlap.
inline constexpr double gap_contact = -1.0;

// Shortest distance between a and b with its end points, or gap_contact
// (end points at the outlines' first crossings) when they touch. Which end
// point lies on which shape follows the kind pair, not the argument order.
double shape_distance(const calc_shape& a, const calc_shape& b, geo_point& p1, geo_point& p2);
// The same without the contact test; never negative.
double shape_distance_plain(const calc_shape& a, const calc_shape& b, geo_point& p1, geo_point& p2);

struct gap_record {
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    geo_point p1{};
    geo_point p2{};
    double distance = 0.0;
};

// Which words identify the shapes in the reports.
enum class gap_ids { tags, attr2 };

// Below this many shapes in all, every pair is tested; two lists without a
// third are tested pairwise below gap_pairwise_two_lists_below.
inline constexpr size_t gap_pairwise_below = 1000;
inline constexpr size_t gap_pairwise_two_lists_below = 1200;

// Every pair (first with second, first with third, third with third)
// closer than max_gap, one record per identifier pair with its smallest
// distance, sorted by id1, id2. Two single objects go through a sweep that
// prunes at the smallest distance found. False, with records untouched,
// when the query could not run (out of memory) or its progress callback
// answered stop (*stopped then set).
bool gap_search(shape_set first, shape_set second, shape_set third, double max_gap, gap_ids ids,
                calc_progress_callback progress, std::vector<gap_record>& records, bool* stopped = nullptr);
// gap_search, then report(context, ...) for each record in order and a
// last progress of 100: 1. 0 when it could not run, rc_cancelled when
// stopped (nothing reported then).
int32_t report_gaps(shape_set first, shape_set second, shape_set third, double max_gap, gap_ids ids,
                    int64_t context, gap_report_callback report, calc_progress_callback progress);

// Pairs whose distance lies within [min_gap, max_gap], reported as found
// with their tags until report returns 0.
bool range_gap_search(shape_set first, shape_set second, shape_set third, double min_gap, double max_gap,
                      int64_t context, gap_report_callback report, calc_progress_callback progress);

struct one_to_one_params {
    double near_distance = 0.0;
    double overlap_percent = 0.0;
    double size_percent = 0.0;
    const uint32_t* flags = nullptr;  // six words
};
// Compares two pad lists pair by pair (contacts in attr1, mismatches in
// attr2, near misses in mark of the input shapes) and appends copies of the
// flagged shapes, tagged 1 to 6 by reason. False when the comparison could
// not run (clipper failure, out of memory); the outputs are then unchanged.
bool one_to_one(shape_set first, shape_set second, std::vector<shape_ptr>& first_out,
                std::vector<shape_ptr>& second_out, const one_to_one_params& params);

}  // namespace polycalc
