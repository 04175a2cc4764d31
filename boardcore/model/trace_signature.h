#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/large_block.h"
#include "geometry/pad_recognition.h"

namespace dova::boardcore {

class gbr_item;

// Tolerances of trace pattern matching. The size tolerance is the kernel's
// pad matching tolerance; the others are process-wide here. Commands that
// set a tolerance v set size and position to v and measure to 2 v.
inline double match_tolerance() { return shape_match_tolerance(); }
// Per-axis agreement of a placed signature's centre [in].
inline constexpr double position_tolerance_default = 1.3188976377952755e-4;
extern std::atomic<double> position_tolerance;
// Agreement of areas, and the factor of the size-dependent measure
// tolerance of signature comparisons.
inline constexpr double measure_tolerance_default = 1.3188976377952755e-4;
extern std::atomic<double> measure_tolerance;
// Agreement of angles [degrees]; also the factor of the measure tolerance.
inline constexpr double angle_tolerance = 2.0;

// Other names of the same tolerances.
inline std::atomic<double>& match_position_tolerance = position_tolerance;
inline std::atomic<double>& match_area_tolerance = measure_tolerance;
inline std::atomic<double>& size_tolerance = measure_tolerance;

void set_pattern_tolerances(double v);

// The rotations [degrees] of one candidate, held in place: a comparison
// gives five (the angle difference, a half turn either way and both quarter
// turns) and the searches keep at most four distinct ones, so a board's
// many candidates need no list of their own on the heap. Angles beyond the
// capacity are not taken.
class angle_list {
public:
    static constexpr size_t capacity = 5;

    angle_list() = default;
    angle_list(std::initializer_list<double> angles) { assign(angles.begin(), angles.end()); }
    explicit angle_list(std::span<const double> angles) { assign(angles.begin(), angles.end()); }

    void push_back(double a) {
        if (count_ < capacity) angles_[count_++] = a;
    }
    void clear() { count_ = 0; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    double& operator[](size_t i) { return angles_[i]; }
    double operator[](size_t i) const { return angles_[i]; }
    double front() const { return angles_[0]; }
    double* begin() { return angles_; }
    double* end() { return angles_ + count_; }
    const double* begin() const { return angles_; }
    const double* end() const { return angles_ + count_; }

private:
    template <class It> void assign(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    uint32_t count_ = 0;
    double angles_[capacity] = {};
};

// Where one signature could lie on a signature of another pattern: its
// index there and the rotations [degrees] that put it there.
struct trace_candidate {
    int32_t index = 0;
    angle_list angles;
};

// The memory of a pattern's lists: a board's signatures and candidate lists
// are hundreds of kilobytes to megabytes each, made for one search and
// freed after it. Taken from the heap, such blocks come back as fresh small
// pages at nearly every search (the heap hands the space of large freed
// blocks back to the system), each page a first touch of its own; a mapping
// on large pages costs one zeroed large page, about as much as ten small
// first touches. Lists below 64 KB come from the heap as usual.
template <class T>
using pattern_allocator = large_block_allocator<T, large_page_bytes / 32>;

// One trace, or one segment of a stroked polyline, reduced for pattern
// matching: centre, size (width the longer side), direction, area and
// symmetry class.
struct trace_signature {
    int32_t item_index = -1;  // in the item list the pattern was made from
    int32_t match_mark = -1;  // -1 free, 1 held by a trial placement
    double centre_x = 0.0;
    double centre_y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;    // [degrees]
    double measure = 0.0;  // area [sq in]
    uint8_t regular = 0;   // fully described by width, height and angle
    uint8_t square = 0;
    uint8_t round = 0;
    // Part making's order of the signatures.
    int32_t key = 0;
    std::vector<trace_candidate, pattern_allocator<trace_candidate>> candidates;

    // Every field, the candidate list copied entry by entry.
    trace_signature& assign(const trace_signature& source);
};

// A pattern's signatures, one per pad or trace of a board.
using signature_list = std::vector<trace_signature, pattern_allocator<trace_signature>>;

// An ordered list of signatures that owns them.
struct trace_pattern {
    signature_list signatures;

    // Fills every signature's candidate list with the signatures of other
    // that are alike (score above 0.5) and the rotations onto them. Alike
    // signatures of this pattern share the comparisons of their class's
    // first member, turned by their angle to it, so equal traces cost one
    // search of other per class.
    void group_similar(const trace_pattern& other);

    // The search over patterns (selection/trace_patterns.cpp).
    // One signature per trace and per segment of a stroked polyline, in
    // item order; flashes and texts give none. Fills an empty pattern.
    void build(std::span<gbr_item* const> items);
    // Whether every signature has a candidate that lies, turned by angle
    // [deg] about the origin and moved by offset, on its place (and, unless
    // round, at that angle). Marks are not read; an empty pattern matches.
    bool matches_at(const trace_pattern& other, double angle, geo_point offset) const;
    // Every placement at which the whole pattern reappears in other, each
    // signature of other used by one placement at most. Appends to
    // matched_out the matched signatures of other (one per signature of
    // this pattern, placement by placement) and to placements_out three
    // points per placement: (angle, angle), offset, centre of the matched
    // centres' box. Rewrites this pattern's angle lists (ordered from
    // base_angle) and marks other. extras are taken in pairs, the first of
    // each to match the second at every placement.
    void find_placements(trace_pattern& other, std::vector<trace_signature>& matched_out,
                         std::vector<geo_point>& placements_out, double base_angle,
                         std::span<trace_pattern> extras);
    // The same from base angle 0, each matched pair's outlines also
    // compared: own_items and other_items are the lists the signatures'
    // item_index name.
    void find_placements_strict(trace_pattern& other, std::vector<trace_signature>& matched_out,
                                std::vector<geo_point>& placements_out, std::span<gbr_item* const> own_items,
                                std::span<gbr_item* const> other_items, std::span<trace_pattern> extras);
    // The search of patterns of round signatures only, which carry no
    // direction: the anchor and the signature farthest from it fix the
    // rotation. Moves that signature to second place.
    void place_by_two_anchors(trace_pattern& other, std::vector<trace_signature>& matched_out,
                              std::vector<geo_point>& placements_out);
};

// How alike two signatures are: 0 when their flags, sizes (within
// match_tolerance) or areas (within a tolerance growing with their size)
// differ; otherwise at least 1, 1 for equal ones. The rotations from a to b
// (by the angle difference, a half turn either way and both quarter turns)
// are appended to angles.
double trace_signature_compare(const trace_signature& a, const trace_signature& b, std::vector<double>& angles);
// The centre, size, angle, area and shape flags from a trace's pad
// parameters.
void take_pad_params(trace_signature& s, const pad_params& pad);
// Assigns source to destination, then destination to made; returns made.
trace_signature& trace_signature_copy(trace_signature& destination, trace_signature& made,
                                      const trace_signature& source);

}  // namespace dova::boardcore
