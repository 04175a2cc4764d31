#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// The openings placed in one large pad: a grid of round or square openings,
// or a honeycomb of hexagons, about the pad's centre, turned with the pad
// when it follows the pad's own angle. The pattern reaches past the pad on
// every side; the caller keeps only what lies inside it.

inline constexpr int32_t opening_round = 1;
inline constexpr int32_t opening_square = 2;
inline constexpr int32_t opening_hexagon = 3;

// Where the pattern lies: the pad's centre [in], its width and height [in]
// and the angle [deg] the pattern is turned by.
struct opening_frame {
    geo_point centre{};
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
};

// The pad's box (angle 0), or with own_angle its centre, sides and angle as
// a pad measures them.
opening_frame pad_frame(const shape_value& pad, bool own_angle);

// One pattern: kind, opening size and pitch (size + gap) [in], and whether
// it follows the pad's angle (the pattern then reaches further, so that a
// turned pad is still covered).
struct opening_pattern {
    int32_t kind = opening_round;
    double size = 0.0;
    double pitch = 0.0;
    bool own_angle = false;

    // The pad takes openings only when one fits below both its sides.
    bool fits(const opening_frame& f) const { return size < f.width && size < f.height; }
    // How many openings place() makes in the frame (a double: a tiny pitch
    // in a large pad asks for more than any integer type holds).
    double count(const opening_frame& f) const;
    // Appends the openings, circles or polygons, to out.
    void place(const opening_frame& f, Tbase_shapeEx& out) const;
};

}  // namespace dova::boardcore
