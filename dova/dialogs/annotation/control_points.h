#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

// Control points: intersections of a printed grid of known pitch scanned
// with the stencil. The four corners are clicked, the sides and the grid are
// computed from them, and the output maps every pad through the grid.

// Board inches. The perimeter list is what is drawn, checked and output: the
// corners as clicked, then the perimeter loop, then the whole grid.
struct control_point_set {
    std::vector<geo_point> perimeter;
    std::vector<geo_point> left;    // bottom-left to top-left
    std::vector<geo_point> right;   // bottom-right to top-right
    std::vector<geo_point> bottom;  // bottom-left to bottom-right
    std::vector<geo_point> top;     // top-left to top-right
};

inline constexpr double inch_10mm = 0.3937007874015748;
// Clicks in the check mode reach a point this close in x and in y [inches].
inline constexpr double check_reach_in = 0.23622047244094488;  // 6 mm
// Points moved in the check mode carry into the sides up to this far.
inline constexpr double correction_reach_in = 0.11811023622047244;  // 3 mm

// Appends n + 1 points from a to b, n the longer axis difference in
// pitches, rounded; coordinates snapped to half an image pixel. False, and
// nothing appended, when a and b are closer than half a pitch (n = 0).
bool InterpolateControlPoints(double pitch, int dpi, std::vector<geo_point>& list, geo_point a, geo_point b);

enum class grid_result {
    done,
    not_ready,  // too few points: nothing to do, no message
    offset,     // "Too much offset of control points"
    too_many,   // sides over max_side_points, or a perimeter longer than its grid
};

// Points a side may hold: at the grid's pitch of 10 mm or 1 inch, 512 steps
// span over 5 m; a damaged file could ask for a grid of billions.
inline constexpr std::size_t max_side_points = 513;

// The sides from the four corners and the perimeter loop, anticlockwise
// from the top-left corner.
grid_result BuildPerimeter(control_point_set& set, double pitch, int dpi);
// The whole grid from the sides, row by row from the top, after the checked
// perimeter points have been carried into the sides.
grid_result BuildAllPoints(control_point_set& set, int dpi);

// The control-point file: five blocks (perimeter, left, right, bottom,
// top), each an int32 count then count x, y doubles, little-endian.
std::string ControlPointBytes(const control_point_set& set);
struct control_point_read {
    std::optional<control_point_set> set;
    std::string error;
};
// A negative count, or bytes short of or beyond what the counts need, is
// refused whole.
control_point_read ParseControlPoints(std::string_view bytes);
control_point_read LoadControlPoints(const std::filesystem::path& path);
bool SaveControlPoints(const std::filesystem::path& path, const control_point_set& set);
// The name kept when its fourth character from the end is a dot, else
// ".cbn" appended.
std::string ControlPointFileName(std::string name);

// The corner mode's click: appended while fewer than four corners exist.
// True when this click added the fourth (the tool then hands back to the
// default tool).
bool CornerClick(control_point_set& set, geo_point p);

// The check mode's click: moves the current point to q when q is within
// reach of it, else makes the first point within reach of q current.
// Nothing while no point is current.
void CheckModeClick(control_point_set& set, int& index, geo_point q);
// Page Up (previous) and Page Down (next): the point to show. The index
// runs past the end on Page Down; the point stays the last one.
geo_point CheckModeStep(const control_point_set& set, int& index, bool next);
