#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/pads/shape_operations.h"

// Reshaping the end pins of an IC footprint and cutting stencil bridges:
// gaps across each pad, or spokes round a hole in its middle. Boardcore
// subtracts the gaps (_get_pol_brage) and keeps every piece it made since
// its last reset; the pieces are copied into the set at once, because the
// next reset of any operation frees them. Lengths inches, angles degrees.

inline constexpr int32_t shape_op_ic_pin_ends = 13;
inline constexpr int32_t shape_op_convert_pins = 131;
inline constexpr int32_t shape_op_hole_bridges = 151;
inline constexpr int32_t shape_op_bridges = 153;

// What operation 131 turns the edge pins into.
inline constexpr int32_t pin_to_rectangle = 1;
inline constexpr int32_t pin_to_oval = 2;
inline constexpr int32_t pin_to_circle = 3;

// Operation 153's axis modes (num4): the given angle, the object's long
// axis, or its diagonals.
inline constexpr int32_t bridge_axis_angle = 0;
inline constexpr int32_t bridge_axis_long = 1;
inline constexpr int32_t bridge_axis_diagonal = 2;

// The largest bridge piece of the last bridge operation: ready is set by
// each one and cleared by the page that showed it.
struct bridge_piece_size {
    bool ready = false;
    double long_side = 0.0;
    double short_side = 0.0;
};

// Values the page hands the operations and reads back from them.
struct shape_op_context {
    int32_t pin_convert_mode = pin_to_rectangle;  // operation 131's target
    double bridge_pre_offset = 0.0;               // operation 153 grows every source by this first
    bridge_piece_size piece_size;                 // written by 151 and 153
};

// As the three-argument form, with the pin and bridge operations' values.
void ApplyShapeOperation(TmpEditObjSet& set, const BoardcoreExportTable& core, const shape_request& request,
                         shape_op_context& context);

// Pins of the most frequent size within 0.0018 inch each way.
inline constexpr double pin_size_tolerance = 0.0018;

// Operation 13: the edge pins of the most frequent size get their inner
// end moved in by inner, their outer end out by outer and their width set
// to width; every other source comes back as it was. Nothing when no two
// sources share a size. group_oriented: the group's frame is its smallest
// rectangle (else its axis box).
void ResizeIcPinEnds(TmpEditObjSet& owner, bool group_oriented, double inner, double outer, double width,
                     std::span<const TmpEditEntry> sources, std::vector<TmpEditEntry>& out);
// Operation 131: the edge pins longer than wide by over 0.003 inch become
// rectangles, ovals or circles (target); the others come back as they were.
void ConvertEdgePins(TmpEditObjSet& owner, int32_t target, std::span<const TmpEditEntry> sources,
                     std::vector<TmpEditEntry>& out);

// The gaps or spokes of one object with the object first: the list that
// boardcore subtracts from the first entry. Empty for an object without
// an outline.
struct bridge_cut {
    int32_t axis = bridge_axis_angle;
    double angle = 0.0;
    int32_t nX = 0, nY = 0;
    double gX = 0.0, gY = 0.0;
};
std::vector<TmpEditEntry> BridgeCutList(TmpEditObjSet& owner, const bridge_cut& cut, const TmpEditEntry& obj);
struct hole_bridge_cut {
    bool automatic = true;  // spokes along the object's own axes
    double angle = 0.0;
    int32_t spokes = 1;
    double hole_length = 0.0, hole_width = 0.0, bridge_width = 0.0;
};
// Empty for kinds other than 1 to 5.
std::vector<TmpEditEntry> HoleBridgeCutList(const hole_bridge_cut& cut, const TmpEditEntry& obj);

// The largest of the first ten pieces (by the product of its sides).
bridge_piece_size LargestBridgePiece(std::span<const TmpEditEntry> pieces);
