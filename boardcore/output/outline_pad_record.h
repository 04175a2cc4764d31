#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

class Tbase_shapeEx;

// The one description of an aperture made from outlines (an ODB++ symbol, a
// pad drawn from strokes, a converted pad): the largest piece of its united
// outline, classified. The aperture keeps it, draws and writes the pad
// through it and stores it in the project file, so its class, size and
// frame are what every output of the pad sees.

inline constexpr int32_t pad_kind_round = 0;
inline constexpr int32_t pad_kind_rect = 1;
inline constexpr int32_t pad_kind_track = 2;
inline constexpr int32_t pad_kind_polygon = 5;

// Rectangles whose sides differ by less than this are square [in].
inline constexpr double square_pad_tolerance_in = 0.0001;

struct outline_pad_record {
    double width = 0.0;   // [in]
    double height = 0.0;  // [in]
    // [deg]; a polygon's turn from its own frame (main mode), else 0.
    double angle = 0.0;
    // Centre of the piece's box, or of a polygon's smallest enclosing
    // rectangle in the main mode.
    geo_point centre{};
    double area = 0.0;  // [in^2]
    // Centre of the box, or a polygon's area centroid.
    geo_point reference{};
    // A polygon's points: in the main mode in its own frame (centred on the
    // origin, width along x), else where the outline has them. Empty for the
    // other kinds.
    std::vector<geo_point> points;
    int32_t kind = pad_kind_round;
    uint8_t square = 0;   // 1 for a round piece and a square rectangle
    uint8_t regular = 0;  // 1 for a round piece and a rectangle
    // Stored with the record and kept empty.
    std::vector<geo_point> second_points;
    const void* spare_pointer = nullptr;
    int32_t spare_words[2]{};

    // Makes the record empty: every number 0, every list empty, kind round.
    void init() { *this = outline_pad_record{}; }

};
// Every field bit for bit, the lists element by element.
bool operator==(const outline_pad_record& a, const outline_pad_record& b);

// Fills the record from the largest piece of the outline (the shapes' areas,
// strokes included, united by polycalc; largest by box area, the first of
// equal ones). Polygons of more points than the point-distance table allows
// are thinned. False, the record as it was, when polycalc cannot be bound or
// fails, when a shape holds a value that is not finite, and when no piece
// has an area.
bool outline_to_pad_record(const Tbase_shapeEx& outline, outline_pad_record& record);

// The point path the aperture draws as its outline: the largest piece of the
// outline's shapes (strokes as polycalc takes them) when that is a polygon,
// thinned like the record's points and passed once through polycalc's
// offset, which cleans the contour. Empty when the piece is round, a
// rectangle or a track, or a polygon of fewer than 3 points. False, with an
// empty path, when polycalc cannot be bound or fails, when a shape holds a
// value that is not finite, and when no piece has an area.
bool outline_path_points(const Tbase_shapeEx& outline, std::vector<geo_point>& path);

}  // namespace dova::boardcore
