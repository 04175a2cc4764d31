#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/geo_types.h"

// The main program's own plane geometry for the interaction tools: circles
// through three points, line outlines, rotations and direction angles. Board
// points are inches; device points are pixels of the board view. Kept apart
// from the geometry kernel on purpose: other tolerances, other results.
namespace dova::tools {

struct device_point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const device_point&, const device_point&) = default;
};

inline constexpr double deg_to_rad = 0.017453292519943295;
inline constexpr double rad_to_deg = 57.29577951308232;
inline constexpr double pi = 3.141592653589793;
inline constexpr double half_pi = 1.5707963267948966;
// A squared length below this is taken as zero length.
inline constexpr double zero_length_sq = 1e-100;

// The circle through a, b and c; false for coincident points (closer than
// 1e-9), three points on one axis-parallel line or collinear points.
bool CircleFrom3Points(geo_point a, geo_point b, geo_point c, geo_point& centre, double& radius);
// The same on device points; centre and radius truncated toward zero.
bool CircleFrom3PointsInt(device_point a, device_point b, device_point c, device_point& centre, int32_t& radius);

// Corners of a line outline, in the order: a on the right of a-to-b, a on
// the left, b on the left, b on the right (a walk round the outline).
using line_corners = std::array<geo_point, 4>;
using device_corners = std::array<device_point, 4>;

// The two points beside a at distance w across a-to-b (right, then left);
// false when a equals b.
bool LineEndOffsetsInt(device_point a, device_point b, int32_t w, device_point& right, device_point& left);
// Ends extended by the half width w. Always true.
bool SquareEndLineCorners(geo_point a, geo_point b, double w, line_corners& corners);
// Ends not extended; false for a half width below 1e-5.
bool FlatEndLineCorners(geo_point a, geo_point b, double w, line_corners& corners);
// Device twin; false for a half width of 0. Also serves where the square-end
// name is used on device points.
bool FlatEndLineCornersInt(device_point a, device_point b, int32_t w, device_corners& corners);
inline bool SquareEndLineCornersInt(device_point a, device_point b, int32_t w, device_corners& corners) {
    return FlatEndLineCornersInt(a, b, w, corners);
}

// Room RoundLineOutline needs.
inline constexpr int round_line_max_points = 76;
// Outline of a line with round ends on the 5-degree grid: 72 points for
// coincident ends, 74 when the line's normal lies on the grid, else 76.
int RoundLineOutline(std::span<geo_point, round_line_max_points> out, double x1, double y1, double x2, double y2,
                     double width);

// Counter-clockwise for positive angles [degrees]; RotatePoints does nothing
// for |angle| up to 1e-5.
void RotatePoints(std::span<geo_point> points, double angle);
void RotatePointsAbout(std::span<geo_point> points, geo_point centre, double angle);

// Direction of a to b in degrees [0, 360); 90 for coincident points.
double LineAngleDeg(geo_point a, geo_point b);
double LineAngleDegInt(device_point a, device_point b);

// The 45-degree rule for p with respect to the reference r: mostly
// horizontal (dx > 1.732 dy) keeps r's y, mostly vertical keeps r's x,
// anything between goes onto the diagonal of the smaller offset.
geo_point ConstrainTo45(geo_point p, geo_point r);
device_point ConstrainTo45(device_point p, device_point r);

}  // namespace dova::tools
