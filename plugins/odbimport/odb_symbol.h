#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "odb_contour.h"
#include "odb_number.h"

namespace dova::odb {

// Kinds of a symbol's figure records. Any other value is a filled contour.
inline constexpr int32_t symbol_shape_circle = 1;   // one arc vertex; the box gives the diameter
inline constexpr int32_t symbol_shape_square = 2;   // five corner points; the box gives the side
inline constexpr int32_t symbol_shape_arc = 3;      // arcs stroked with a round pen
inline constexpr int32_t symbol_shape_stroke = 4;   // pairs of end points stroked with a round pen
inline constexpr int32_t symbol_shape_contour = -1;

// One figure of a symbol: a contour, a set of strokes, a circle or a square.
// Lengths in inches, angles in degrees.
struct odb_symbol_shape {
    int32_t kind = symbol_shape_contour;
    uint8_t polarity = 1;          // 1 dark, 0 clear
    odb_box box;                   // read only for circles and squares
    double stroke_diameter = 0;    // the pen of arcs and strokes
    std::vector<contour_vertex> vertices;

    // Appends a plain point and takes it into the box.
    void add_point(double x, double y);
};

// One symbol of a features file's symbol table.
struct odb_symbol {
    std::string name;   // as written, case-sensitive
    double scale = 1;   // from the name's numbers to inches
    std::vector<odb_symbol_shape> shapes;
    int32_t number = -1;      // the number written after "$"
    int32_t dcode = -1;       // the host's aperture of it; -1 when it has none
    bool simple_size = false; // a round or square symbol whose size is its name's number
    double width = 0;         // [inch] the simple size, else 0
    double height = 0;
    // The same figure mirrored in x (a standard round, square, plain
    // rectangle, oval, diamond, octagon, donut, hexagon or triangle), so
    // that a mirrored pad of it is the pad turned the other way.
    bool mirror_symmetric = false;

    // Reads a standard symbol name (lengths in thousandths of the file's
    // unit; scale takes them to inches) into shapes. Returns the kind's code
    // (100 round, 200 square, 300 to 302 rectangles, 400 oval, 500 diamond,
    // 600 octagon, 700 donut, 800 hexagon, 900 butterfly, 1000 triangle,
    // 1100 half oval), or -1 when the name defines no figure here: thermals
    // (see emit_thermal_symbol), ellipses, moires, holes and unknown names.
    int parse_standard(std::string_view symbol_name, double symbol_scale);

    // One builder per kind. Each reads its fields from text, the name after
    // the kind's prefix, appends its record (none where the kind has no
    // figure) and returns the kind's code.
    int add_round(std::string_view text);
    int add_square(std::string_view text);
    int build_rect(std::string_view text);
    int build_rounded_rect(std::string_view text);
    int build_chamfered_rect(std::string_view text);
    int build_oval(std::string_view text);
    int build_diamond(std::string_view text);
    int build_octagon(std::string_view text);
    int build_donut(std::string_view text);
    int build_hexagon(std::string_view text);
    int build_butterfly(std::string_view text);
    int build_triangle(std::string_view text);
    int build_half_oval(std::string_view text);
};

// The arc about centre running counter-clockwise from the direction of
// start to the direction of end, its radius taken at end; equal directions
// make a full turn. Computed in single precision, like the files' other arcs.
contour_vertex arc_from_points(geo_point start, geo_point end, geo_point centre);

// Fields of a symbol name, separated by 'x'. Each field but the last is
// taken before the next 'x'; when none is left the field is empty and the
// rest stays, so a missing field shifts the others one place (rect20 has
// width 0 and height 20).
class symbol_fields {
public:
    explicit symbol_fields(std::string_view text) : rest_(text) {}
    // The next field's value (0 unless it starts with a digit, sign or '.').
    double next();
    // The last field: all that remains.
    double last() const;
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A field's number: blanks around it are allowed, a stray letter after it is
// ignored, and a field that does not start with a number reads as 0.
double symbol_field_value(std::string_view field);

}  // namespace dova::odb
