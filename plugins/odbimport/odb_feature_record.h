#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "odb_contour.h"
#include "odb_symbol.h"
#include "odb_tokenizer.h"

namespace dova::odb {

// What the layer features reader and the user-symbol reader share: the
// fields of a feature record, the symbol table lines, pad orientations and
// contours. Both read the same record grammar.

// Field k of a record (the last field when the line has fewer), without
// the attribute part that a ';' starts.
odb_word odb_field(const odb_line_words& words, std::size_t k);

// A "$" line of a symbol table, read: the symbol with its number, simple
// size and standard figure (lengths in inches). Its name is the one the
// figure and the user-symbol look-up go by: the written name, except that
// "paste_476x100" goes by the empty name.
struct odb_symbol_line {
    odb_symbol symbol;
    int parse_code = -1;  // odb_symbol::parse_standard's result
};

// Symbol sizes are thousandths of the size unit: a third field "I" makes
// them mils and "M" microns whatever the file's unit; otherwise they follow
// the file's unit factor [inch per file unit].
odb_symbol_line odb_read_symbol_line(const odb_line_words& words, double unit_factor);

// The symbol a record names by its position in the table (field k), or
// null when the position lies outside the table.
const odb_symbol* odb_symbol_at(const std::vector<odb_symbol>& table, const odb_line_words& words, std::size_t k);

// The orientation words of a pad: field 7 and those after it up to the
// first ';'. At most two are kept; count says how many there were.
struct odb_orientation_words {
    odb_word first;
    odb_word second;
    int count = 0;
};
odb_orientation_words odb_pad_orientation_words(const odb_line_words& words);

// An angle word: its leading number when it starts with a digit, '+', '-'
// or '.', else 0.
double odb_angle_value(odb_word word);

// An angle brought into [0, 360).
double odb_normal_angle(double degrees);

// A turn counter-clockwise by theta [degrees] about the origin. Quarter
// turns swap coordinates exactly, so a square stays an upright square.
class odb_turn {
public:
    explicit odb_turn(double theta);
    bool is_quarter() const { return quarter_ >= 0; }
    geo_point apply(geo_point p) const;

private:
    int quarter_ = -1;  // 0 to 3 for a multiple of 90 degrees
    double c_ = 1;
    double s_ = 0;
};

// True when the word starts with 'Y', the clockwise flag of arcs.
bool odb_is_clockwise(odb_word word);

// The largest length [inch] handed to the host. Far beyond any board; a
// record asking for more (or for a value that is not finite) is passed
// over, so that the host never has to draw it.
inline constexpr double odb_max_length_in = 1e6;

// True when every value is finite and within odb_max_length_in.
bool odb_lengths_fit(std::initializer_list<double> values);

// A trace line on standard output about something of a file the reader
// passed over (a long text from the file shows only its start).
void odb_trace_skipped(std::string_view what, std::string_view detail = {});

// The most vertices one contour may have. No writer comes near it; a
// contour beyond it is dropped rather than held in memory.
inline constexpr std::size_t odb_max_contour_vertices = std::size_t{1} << 20;

// The contour of an OB ... OE run, in file units: OB begins it (an island
// unless its flag says "H"), OS adds a point and OC an arc from the last
// point. An OE leaves it as it is until the next OB.
class odb_contour_builder {
public:
    // Takes OB, OS and OC records; false for every other record.
    bool take(int32_t code, const odb_line_words& words);

    bool island() const { return island_; }
    // True when the contour has vertices and stayed within the limit.
    bool complete() const { return !vertices_.empty() && !too_long_; }
    bool too_long() const { return too_long_; }
    const std::vector<contour_vertex>& vertices() const { return vertices_; }

private:
    void append(const contour_vertex& v);

    std::vector<contour_vertex> vertices_;
    geo_point last_{};
    bool island_ = true;
    bool too_long_ = false;
};

}  // namespace dova::odb
