#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dova::boardcore {

// CAM text output: a template ("dfcam.cam", a site's own in the user-files
// folder's "userfiles" first, else the program folder's) copied line by
// line, the lines at fixed numbers replaced by the board's name, extents, layers,
// composites, apertures, graphics and pads. Numbers are integers of
// 1/12,700,000 inch.

// The template lines a board replaces (from 1); the line after the pads'
// line is dropped, so a template must reach it.
inline constexpr int32_t cam_pads_line = 550;

// inch x 25.4e6 x 0.5, truncated toward zero; twice that with twice.
int32_t cam_units(double inch, bool twice = false);

// The aperture numbers (10 on) of n widths in the order the list is
// written: increasing, but 70 and 71 right before 20 and 72 and 73 right
// before 30.
std::vector<int32_t> cam_aperture_order(size_t widths);

// For each width entry, the 0-based position of its line in that list: the
// APERID that names it.
std::vector<int32_t> cam_aperture_ids(size_t widths);

// A CAM layer name: blanks and control characters become '_' (the format
// splits its records at blanks).
std::string cam_layer_name(std::string name);

}  // namespace dova::boardcore
