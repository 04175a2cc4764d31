#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

// Rows of pads added by clicks on the picture, their remembered default
// sizes and the step tables of the image-pad tool.

// The image-pad tool's pad parameters (inches, degrees).
struct image_pad_params {
    double width = 0;
    double height = 0;
    double angle = 0;       // used in whole degrees: int(angle + 0.1)
    double shape_code = 0;  // 1.1 rectangle, 2.1 obround, 3.1 round
    double gap_total = 0;   // the pitch is width + gap total / n
    double count = 1.1;     // n = int(count + 0.2), at least 1
};

// One pad as boardcore's shape adder takes it: kind 6 four corners (count
// 4), kind 5 x1, y1, x2, y2, width, width (count 3), kind 1 the centre and
// a point on the circle (count 2).
struct image_pad {
    int kind = 0;
    int count = 0;
    std::vector<double> data;
};

// The settings section and keys of the remembered sizes [image pixels].
inline constexpr std::u16string_view pad_size_section = u"DOVA_img_pad_dftsize";
struct pad_size_keys {
    std::u16string_view width;
    std::u16string_view height;
    int default_width;
    int default_height;
};
// For shape type 11, 12 or 13; other types have no keys and 20 x 20.
pad_size_keys PadSizeKeys(int type);

// The parameters a shape button sets from the remembered sizes [pixels].
image_pad_params PadParamsForShape(int type, int dpi, int width_px, int height_px);
// The sizes remembered at every row for shape codes 1 to 3 [pixels].
std::array<int, 2> RememberedPadSize(const image_pad_params& params, int dpi);

// The row's pads, in row order, rotated and moved to the point. A shape
// code other than 1 to 3 gives no pads.
std::vector<image_pad> ImagePadRow(const image_pad_params& params, geo_point at);

// Step tables: move steps in image pixels, rotate steps in degrees. Next
// index after a press; wraps to the first entry.
inline constexpr std::array<double, 5> move_steps{0.5, 1, 3, 8, 16};
inline constexpr std::array<int, 3> rotate_steps{90, 45, 1};
int NextStepIndex(int index, std::size_t size);
