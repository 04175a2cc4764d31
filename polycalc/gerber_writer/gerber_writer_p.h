#pragma once

// Pieces of the Gerber writer shared by the main and the reduced body.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "list/calc_list.h"
#include "common/gerber_out.h"
#include "gerber_writer/gerber_writer.h"

namespace polycalc::gerber {

inline constexpr int min_digits = 2;
inline constexpr int max_digits = 6;
inline constexpr double inch_to_mm = 25.4;
// Arc polyline vertices with a smaller diameter are plain points [inch].
inline constexpr double arc_vertex_min_diameter_in = 1e-5;

// Primitive codes of a shape as the writer sees it.
enum primitive_code : int {
    prim_none = 0,  // nothing to write (unknown kind, or an aperture shrunk to nothing)
    prim_round_flash = 1,
    prim_region = 2,
    prim_line = 3,
    prim_rect_flash = 4,
    prim_arc_region = 5,
    prim_obround_flash = 6,
    prim_arc = 7,
    prim_arc_polyline = 21,
};

struct primitive {
    int code = prim_none;
    geo_point a{};  // flash point, or line start
    geo_point b{};  // line end
    double size_x = 0;  // aperture size [inch]
    double size_y = 0;
};

primitive primitive_of(const calc_shape& shape, bool oblong_lines, bool rect_regions);

enum aperture_kind : uint32_t { APERTURE_CIRCLE = 0, APERTURE_RECT = 1, APERTURE_OBROUND = 2 };

struct aperture {
    aperture_kind kind = APERTURE_CIRCLE;
    double size_x = 0;
    double size_y = 0;
};

// Per-shape aperture index: an index into the table, or one of these.
inline constexpr int32_t no_aperture = -1;    // regions
inline constexpr int32_t dropped_shape = -2;  // written not at all

// The aperture table of one file. Index 0 is the zero circle of regions
// (D10); entry k is written as D-code 10 + k.
class aperture_table {
public:
    aperture_table();
    // The first entry of the kind whose sizes are within 1e-6 of the wanted
    // ones, else a new entry.
    int32_t find_or_add(aperture_kind kind, double size_x, double size_y);
    const std::vector<aperture>& entries() const { return entries_; }

private:
    std::vector<aperture> entries_;
    // Entry indices by size_x, one map per kind, so a lookup only visits
    // entries within the tolerance.
    std::multimap<double, int32_t> by_size_[3];
};

// Fills the table and gives each shape its index.
std::vector<int32_t> collect_apertures(const calc_list& list, bool oblong_lines, bool rect_regions,
                                       aperture_table& table);

struct number_format {
    int32_t int_digits = 2;
    int32_t dec_digits = 6;
    double scale = 1.0;
    int64_t multiplier = 1000000;  // 10 ^ dec_digits
    int width() const { return int_digits + dec_digits; }
};
number_format make_format(int32_t int_digits, int32_t dec_digits, double scale);

// Start, end, centre offsets and direction of an arc vertex.
struct arc_ends {
    geo_point s{};
    geo_point e{};
    double i = 0;
    double j = 0;
    int r = 0;  // 1 counter-clockwise, -1 clockwise, 0 nothing to draw
};

// Text of one file body and the writer state shared by both bodies.
class body_writer {
public:
    body_writer(const number_format& format, gerber_coord_formatter formatter);

    std::string out;
    int32_t current_aperture = -1;  // -1: none selected
    bool dark = true;               // polarity of the last statement
    bool polarity_pending = true;

    void put(std::string_view text) { out += text; }
    void putf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The caller's formatter text of the point.
    void full(geo_point p);
    // "Y..." when x is unchanged, "X..." when y is, else both.
    void modal(geo_point p, geo_point ref);
    // One axis letter and its number.
    void axis(char letter, double v);
    void offsets(double i, double j);
    // "G54D.." when the aperture is not the current one; true when written.
    bool select(int32_t index);
    void flash(int32_t aperture_index, geo_point at);
    // Polarity statement when forced or when the sign changes; true when written.
    bool polarity(int32_t tag);

    arc_ends arc_endpoints(const arc_vertex& v);
    void arc(const arc_ends& a, geo_point end);

    // The largest coordinate integer printed; out_of_range when some value
    // could not be printed in any format.
    int64_t largest = 0;
    bool out_of_range = false;

private:
    std::string number(double v);
    bool fits(double v);
    std::string formatter_text(geo_point p);

    number_format format_;
    gerber_coord_formatter formatter_;
};

// A stroked arc on its own: move to its start, draw to its end; false when
// it reduces to nothing.
bool write_arc(body_writer& w, const arc_vertex& v);

// The aperture definitions and the empty line after them.
void write_aperture_definitions(body_writer& w, const aperture_table& table, double scale);

// A layer name as written: at most 255 bytes, without the characters that
// would end or split the statement.
std::string layer_name_text(std::string_view name);

// Header, body and end of a file. The body is written with the format and,
// when some coordinate needs more integer digits, once more with a format
// wide enough: a reader would place a number with more digits than the
// format holds at the wrong magnitude.
gerber_text render_with_fitting_format(number_format format, bool metric, gerber_coord_formatter formatter,
                                       const std::function<void(body_writer&)>& write_body);

// Integer digits a format needs for the largest printed coordinate integer.
int required_int_digits(int64_t largest, int32_t dec_digits);

}  // namespace polycalc::gerber
