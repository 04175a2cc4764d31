#pragma once

#include <functional>
#include <optional>

#include "common/geo_types.h"
#include "tools/plane_geometry.h"

namespace dova::tools {
class tool_manager;
}

// The snap points of the board view: the stored list with its markers, the
// nearest stored point to the cursor, the snap onto the nearest object's
// centre, and the point grids the digit keys mark over the selection. The
// list lives in the tool manager (its snap_points), which the tools read.

// The stored point nearest to the device point (Manhattan distance, within
// 35 pixels both ways; the earlier of a tie): the device point becomes its
// pixel and board its board point. False when none is that near.
bool FindNearestSnapPoint(const dova::tools::tool_manager& tools, dova::tools::device_point& device, geo_point& board);

// Marks the point on the view and stores it; false when the list is full
// (the mark is drawn all the same).
bool AddSnapMarker(dova::tools::tool_manager& tools, geo_point board);

// A stored point near the device point, else the centre of the nearest
// object within the snap width: it becomes the last snapped point and the
// cursor moves onto it. True when the cursor moved. A found centre too far
// from the device point is written to board all the same. The snapped board
// point also goes to the listener (the array copy dialog's base point).
bool SnapToObjectPoint(dova::tools::tool_manager& tools, dova::tools::device_point device, geo_point& board,
                       const std::function<void(geo_point)>& snapped = {});

// Ctrl with a digit: a g × g grid over the rectangle of the selection (its
// one object's oriented rectangle, or the smallest rectangle about all its
// objects' outlines), corners included. With two or more objects, answers
// the first object's sides (long side first) for the edit objects' measured
// size pair. Nothing over 20 selected objects.
struct measured_size {
    double width = 0.0;
    double height = 0.0;
};
std::optional<measured_size> MarkSelectionGrid(dova::tools::tool_manager& tools, int g);

// Shift with a digit: g samples along each selected object's outline.
void MarkSelectionSamples(dova::tools::tool_manager& tools, int g);
