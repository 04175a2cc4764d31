#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "dialogs/pads/edit_objects.h"
#include "dialogs/pads/standard_shapes.h"

// The board geometry of the standard shapes, by kind, and their fitting to
// the objects being edited. Lengths inches, angles degrees.

// A corner cut of kinds 13 and 14: a length, or a ratio of the width (x)
// or height (y).
struct shape_cut {
    double value = 0.0;
    bool absolute = false;
};
struct standard_shape_cuts {
    shape_cut x;
    shape_cut y;
};

// Told with its caption when a table index names no shape.
using shape_error_box = std::function<void(std::string_view caption)>;
inline constexpr char shape_index_error[] = "error Agetshapeinitindex";

// What the shape routines work with: the table, the cuts and the box.
struct standard_shape_context {
    const StandardShapeTable& table;
    standard_shape_cuts cuts;
    shape_error_box box;
};

// The shape of the entry at index (user order) around centre: kind 1
// round, 3 track, 4 polygon or 5 curve, its arrays owned by owner. Returns
// the shape's kind (1 to 16), or 0 when none is made (index outside the
// table, kind 0 or over 16, width below 0.0001, or values that are not
// finite).
int32_t MakeStandardShapeOutline(const standard_shape_context& ctx, TmpEditObjSet& owner, TmpEditEntry& out,
                                 int index, geo_point centre, double w, double h, double angle, double p, double q);

// The same by kind (the shape file's position), without a table.
int32_t MakeStandardShapeOutlineOfKind(int32_t kind, const standard_shape_cuts& cuts, TmpEditObjSet& owner,
                                       TmpEditEntry& out, geo_point centre, double w, double h, double angle,
                                       double p, double q);

inline constexpr std::size_t marker_points = 26;
using marker_array = std::array<geo_point, marker_points>;
// Unrotated, about the shape's centre: a double arrow under the shape with
// a W and a minus and plus sign, and one beside it with an H.
void BuildWidthMarker(double w, double h, marker_array& out);
void BuildHeightMarker(double w, double h, marker_array& out);

// One shape as the set's only working entry, with its markers.
void ShowStandardShapeAt(const standard_shape_context& ctx, TmpEditObjSet& set, int index, geo_point centre,
                         double w, double h, double angle, double p, double q);

// Each source replaced by the chosen shape fitted to it.
void ApplyStandardShapeToEditObjects(const standard_shape_context& ctx, TmpEditObjSet& set, bool oriented,
                                     int index, double p_value, bool p_absolute, double q_value, bool q_absolute,
                                     int quarter_turns);
// The same for two facing pads, each turned so that its shape faces the other.
void ApplyStandardShapeToTwoPads(const standard_shape_context& ctx, TmpEditObjSet& set, bool oriented, int index,
                                 double p_value, bool p_absolute, double q_value, bool q_absolute);
