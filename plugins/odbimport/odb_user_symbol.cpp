/*
 * Turns the feature lines of a user-defined symbol into a flat list of shapes in inches.
 * odb_read_user_symbol splits each line and passes it to user_symbol_reader, which keeps the unit
 * factor, the symbol table, the open contour and the surface polarity between records. Order
 * matters: a units line affects only the records after it, and a pad, line or arc can use only
 * table entries already read. Pads copy their entry's shapes through odb_place_primitives, while
 * lines, arcs and finished contours each add one shape of their own. odb_user_symbol_library keeps
 * the symbols and finds them by name.
 */
#include "odb_user_symbol.h"

#include <algorithm>
#include <vector>

#include "odb_feature_record.h"
#include "odb_number.h"
#include "odb_text.h"
#include "odb_tokenizer.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

// The pen of a line or arc drawn with a table entry: its simple size.
double pen_width(const odb_symbol& entry) { return entry.simple_size ? entry.width : 0; }

// Reads field k as a number in file units; callers multiply it by the unit factor themselves.
double number(const odb_line_words& words, std::size_t k) { return leading_double(odb_field(words, k)); }

// Holds a reference to the symbol it fills, so the symbol must outlive the reader.
class user_symbol_reader {
public:
    explicit user_symbol_reader(odb_user_symbol& symbol) : s_(symbol) {}

    // Handles one record. Codes without a branch of their own, such as those that open or extend a
    // contour, go to the contour builder, and the result is picked up at the OE record.
    void record(const odb_line_words& words) {
        const int32_t code = word_code(words.word(1));
        if (code == code_units) read_units_line(words, s_.unit_factor);
        else if (code == code_symbol) s_.symbols.push_back(odb_read_symbol_line(words, s_.unit_factor).symbol);
        else if (code == code_pad) pad(words);
        else if (code == code_line) line(words);
        else if (code == code_arc) arc(words);
        else if (code == code_surface) surface_dark_ = odb_field(words, 2) != "N";
        else if (code == code_surface_end) surface_dark_ = true;
        else if (code == code_oe) contour_end();
        else contour_.take(code, words);
    }

private:
    void pad(const odb_line_words& words) {
        const odb_symbol* entry = odb_symbol_at(s_.symbols, words, 4);
        // A pad whose symbol is not in the table adds nothing. Lines and arcs do the same, and
        // they check before adding a shape, so no half-filled one stays behind.
        if (!entry) return;
        // A pad here is never mirrored: one word is a quarter-turn count,
        // two words give the angle in the second.
        const odb_orientation_words o = odb_pad_orientation_words(words);
        double angle = 0;
        if (o.count == 1) angle = 90 * odb_angle_value(o.first);
        else if (o.count == 2) angle = odb_angle_value(o.second);
        const double u = s_.unit_factor;
        // An index is kept because adding shapes may move the vector's storage and would leave an
        // iterator dangling. The shapes from first onwards are this pad's own.
        const std::size_t first = s_.primitives.size();
        // The angle is counted the other way for placement, so a pad angle of 90 is passed as 270.
        odb_place_primitives({number(words, 2) * u, number(words, 3) * u}, 360 - odb_normal_angle(angle), s_.primitives,
                             entry->shapes);
        // A clear pad clears what its symbol draws dark; what the symbol
        // leaves clear (a donut's hole) it leaves alone.
        if (upper_copy(odb_field(words, 5)) == "P") return;
        std::vector<odb_symbol_shape>& all = s_.primitives;
        const auto placed = all.begin() + static_cast<std::ptrdiff_t>(first);
        // Clear shapes must go before the rest are turned clear, since afterwards the two could
        // not be told apart. For a dark disc with a clear hole only the disc stays, now clear.
        // Starting at placed leaves shapes from earlier records alone.
        all.erase(std::remove_if(placed, all.end(), [](const odb_symbol_shape& shape) { return shape.polarity == 0; }),
                  all.end());
        for (std::size_t k = first; k < all.size(); ++k) all[k].polarity = 0;
    }

    // Lines and arcs are dark unless their polarity field says "N".
    static uint8_t stroke_polarity(odb_word field) { return field.starts_with('N') || field.starts_with('n') ? 0 : 1; }

    void line(const odb_line_words& words) {
        const odb_symbol* entry = odb_symbol_at(s_.symbols, words, 6);
        if (!entry) return;
        const double u = s_.unit_factor;
        odb_symbol_shape& track = s_.primitives.emplace_back();
        track.kind = symbol_shape_stroke;
        track.polarity = stroke_polarity(odb_field(words, 7));
        track.stroke_diameter = pen_width(*entry);
        track.add_point(number(words, 2) * u, number(words, 3) * u);
        track.add_point(number(words, 4) * u, number(words, 5) * u);
    }

    void arc(const odb_line_words& words) {
        const odb_symbol* entry = odb_symbol_at(s_.symbols, words, 8);
        if (!entry) return;
        const double u = s_.unit_factor;
        // The arc is worked out in file units and scaled afterwards. Scaling both axes alike
        // leaves its angles as they are, so only the position and radius are multiplied. The
        // direction is read from the record's last word, not from a fixed field.
        contour_vertex v = contour_arc({number(words, 2), number(words, 3)}, {number(words, 4), number(words, 5)},
                                       {number(words, 6), number(words, 7)},
                                       odb_is_clockwise(words.word(words.real_count())));
        v.x *= u;
        v.y *= u;
        v.radius *= u;
        odb_symbol_shape& track = s_.primitives.emplace_back();
        track.kind = symbol_shape_arc;
        track.polarity = stroke_polarity(odb_field(words, 9));
        track.stroke_diameter = pen_width(*entry);
        track.vertices.push_back(v);
    }

    // An island of a dark surface, or a hole of a clear one, is dark.
    void contour_end() {
        if (contour_.too_long()) odb_trace_skipped("contour of too many vertices dropped in user symbol", s_.name);
        // An unfinished contour adds no shape; one that grew too long has been traced just above.
        if (!contour_.complete()) return;
        const double u = s_.unit_factor;
        odb_symbol_shape& shape = s_.primitives.emplace_back();
        shape.kind = symbol_shape_contour;
        // Comparing the two flags covers all four cases: an island is dark in a dark surface and
        // clear in a clear one, and a hole is the opposite.
        shape.polarity = contour_.island() == surface_dark_ ? 1 : 0;
        shape.vertices = contour_.vertices();
        for (contour_vertex& v : shape.vertices) {
            v.x *= u;
            v.y *= u;
            v.radius *= u;
        }
    }

    odb_user_symbol& s_;
    odb_contour_builder contour_;
    // Starts dark and returns to dark at each SE, so an "N" surface affects only its own contours.
    bool surface_dark_ = true;
};

}  // namespace

odb_user_symbol& odb_user_symbol_library::add(const std::string& name) {
    // The size before the new symbol is added is its position. Adding a name again points the
    // index at the newer symbol, while the older one stays in the list but is no longer found.
    index_[name] = symbols_.size();
    odb_user_symbol& symbol = symbols_.emplace_back();
    symbol.name = name;
    return symbol;
}

const odb_user_symbol* odb_user_symbol_library::find(std::string_view name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &symbols_[it->second];
}

void odb_read_user_symbol(odb_user_symbol& symbol, const std::string& name, const std::filesystem::path& path) {
    odb_line_reader lines(path);
    odb_read_user_symbol(symbol, name, lines);
}

void odb_read_user_symbol(odb_user_symbol& symbol, const std::string& name, odb_line_reader& lines) {
    // Only the name is replaced; shapes and table entries already in the symbol stay, and new ones
    // are added after them.
    symbol.name = name;
    user_symbol_reader reader(symbol);
    odb_line_words words;
    std::string_view line;
    while (lines.next(line)) {
        // Blank lines and comments return 0 and carry no record. The words view the current line,
        // so each record is handled before the next line is fetched.
        if (split_line_words(words, line) == 0) continue;
        reader.record(words);
    }
}

// Turns each source shape by theta about the origin, then moves it by p, and appends it to
// destination. The two lists must be different vectors, because appending could move the shapes
// still being read.
void odb_place_primitives(geo_point p, double theta, std::vector<odb_symbol_shape>& destination,
                          const std::vector<odb_symbol_shape>& source) {
    const odb_turn t(theta);
    for (const odb_symbol_shape& s : source) {
        odb_symbol_shape out;
        out.kind = s.kind;
        // A shape keeps its polarity: the hole of a donut stays clear.
        out.polarity = s.polarity;
        out.box = s.box;
        out.stroke_diameter = s.stroke_diameter;
        out.vertices.reserve(s.vertices.size());
        for (const contour_vertex& v : s.vertices) {
            contour_vertex m = v;
            const geo_point q = t.apply({v.x, v.y});
            m.x = q.x + p.x;
            m.y = q.y + p.y;
            // Turning an arc's position is not enough: its start angle must turn by the same theta
            // or it would bend the wrong way. Circles keep their start angle, as a turn does not
            // change their look.
            if (v.is_arc && s.kind != symbol_shape_circle) m.start_angle = odb_normal_angle(theta + v.start_angle);
            out.vertices.push_back(m);
        }
        // The host draws a square as an upright rectangle.
        if (s.kind == symbol_shape_square && !t.is_quarter()) out.kind = symbol_shape_contour;
        destination.push_back(std::move(out));
    }
}

}  // namespace dova::odb
