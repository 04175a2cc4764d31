#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/pads/edit_objects.h"

// The editor pages' reshaping of the objects being edited by typed numbers.
// Every request starts again from the set's sources, never from the last
// result, so a changed value shows its result at once; the results become
// the working entries. Lengths are inches, angles degrees.

inline constexpr int32_t shape_op_grow = 3;
inline constexpr int32_t shape_op_resize = 5;
inline constexpr int32_t shape_op_set_size = 6;
inline constexpr int32_t shape_op_round_corners = 30;
inline constexpr int32_t shape_op_two_pads = 1101;

// Operation 5's n: what the numbers are.
inline constexpr int32_t resize_area_percent = 1;
inline constexpr int32_t resize_length_percent = 2;
inline constexpr int32_t resize_value = 3;
// Operation 5's m: which sides they move.
inline constexpr int32_t resize_all_directions = 1;
inline constexpr int32_t resize_width_height = 2;
inline constexpr int32_t resize_each_side = 3;

// Operation 1101's n: how the inner gap is reached.
inline constexpr int32_t two_pad_move = 1;
inline constexpr int32_t two_pad_stretch = 2;
// Operation 1101's m: which other sides move.
inline constexpr int32_t two_pad_one_side = 1;
inline constexpr int32_t two_pad_three_sides = 2;

// a: 1 when the edit centre's "角度" is checked (the objects are measured
// along their own orientation), else 0.
struct shape_request {
    int32_t a = 0;
    int32_t op = 0;
    int32_t n = 0;
    int32_t m = 0;
    double num1 = 0.0, num2 = 0.0, num3 = 0.0, num4 = 0.0;
};

// Fills the set's results and makes them the working entries (none when
// there are no results). Polygon offsets go through boardcore's
// _get_pol_zom; every array boardcore answers is copied into the set, so
// the results outlive boardcore's next call. An unknown code gives no results.
void ApplyShapeOperation(TmpEditObjSet& set, const BoardcoreExportTable& core, const shape_request& request);

// Square inches, by exact kind; 0 for kinds without an area.
double Area(const TmpEditEntry& obj);
// The sum over the working entries.
double WorkingArea(const TmpEditObjSet& set);

// Width and height grown by d (each side moves d/2; a negative d shrinks):
// appends the grown entry, or nothing when it would vanish, boardcore
// gives no outline, or the kind is not 1 to 5. New arrays belong to owner.
void GrowEditObj(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double d,
                 std::vector<TmpEditEntry>& out);

// The four sides of the entry, seen in the frame centred at centre and
// turned by angle, moved outwards: +x by p, -x by q, +y by r, -y by s.
struct side_amounts {
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0;
};
void StretchEditObjSides(TmpEditObjSet& owner, const TmpEditEntry& obj, const side_amounts& amounts, geo_point centre,
                         double angle, std::vector<TmpEditEntry>& out);

// Operation 5 on one entry.
void ResizeEditObj(const BoardcoreExportTable& core, TmpEditObjSet& owner, const shape_request& request,
                   const TmpEditEntry& obj, std::vector<TmpEditEntry>& out);

// Most rounds of the area search: a target the offsets never reach still ends.
inline constexpr int area_search_rounds = 1501;
// Percentage points the area search accepts either side of the target.
inline constexpr double area_search_tolerance = 0.01;

// Every corner rounded with radius r by boardcore's _get_pol_anglearc
// (rectangles as their four corners); rounds and tracks are kept as they
// are; other kinds and answers under three points are dropped.
void RoundEditObjCorners(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double r,
                         std::vector<TmpEditEntry>& out);

// The entry with its own copies (owned by owner) of its vertices or nodes.
TmpEditEntry DeepCopy(TmpEditObjSet& owner, const TmpEditEntry& obj);
// Points turned counter-clockwise about the origin by theta degrees (a
// curve's node angles too) and theta added to angle. A rectangle's corners
// turn but the rectangle does not: callers turn back by -theta.
void RotateAboutOrigin(TmpEditEntry& obj, double theta);
// A deep copy of the entry moved by d in the direction angle [degrees].
void MoveEditObjAlong(TmpEditObjSet& owner, const TmpEditEntry& obj, double d, double angle,
                      std::vector<TmpEditEntry>& out);

// The two pads' facing sides brought to the gap (moved or stretched by
// half the difference each); nothing when they do not face each other.
void SetTwoPadInnerGap(TmpEditObjSet& owner, int32_t mode, double gap, const TmpEditEntry& a, const TmpEditEntry& b,
                       std::vector<TmpEditEntry>& out);
// The outer sides moved out by outer, the lateral sides by side (by outer
// too with three sides); the facing sides stay.
void ExtendTwoPadOuterSides(TmpEditObjSet& owner, int32_t mode, double outer, double side, const TmpEditEntry& a,
                            const TmpEditEntry& b, std::vector<TmpEditEntry>& out);

// The oriented measure long side first: L along angle A [degrees, folded],
// S across it; false for kinds the measure does not know.
struct long_first_measure {
    geo_point centre;
    double L = 0.0;
    double S = 0.0;
    double A = 0.0;
};
bool MeasureLongFirst(const TmpEditEntry& obj, long_first_measure& out);
// A track along the smallest rectangle round the points: its long side
// less its short side between the ends, the short side as the width; the
// other fields (the kind too) of obj kept.
TmpEditEntry TrackFromOutline(const TmpEditEntry& obj, std::span<const geo_point> points);
