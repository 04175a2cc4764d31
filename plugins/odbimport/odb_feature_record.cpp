/*
 * Turns the words of one record line into symbols, orientations, angles and contours. The field
 * readers go through odb_field, so a short line yields its last field instead of an error.
 * odb_contour_builder carries state from record to record: OB resets it, OS and OC extend it, and
 * the caller collects the result at OE. Contour coordinates stay in file units for the caller to
 * scale, while symbol sizes are scaled here.
 */
#include "odb_feature_record.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "odb_number.h"
#include "odb_text.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

// Symbol sizes are written in thousandths of their unit.
constexpr double symbol_size_unit = 0.001;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The integer after the '$', read as "%d" reads it; -1 when there is none.
int32_t symbol_number(odb_word first) {
    // substr throws when its start lies past the end, so an empty word must start at 0.
    const odb_word rest = first.substr(first.empty() ? 0 : 1);
    std::size_t i = 0;
    while (i < rest.size() && is_space(rest[i])) ++i;
    // One sign may precede the digits: "$12" passes "12" on, while "$", "$+" and "$+-3" give -1.
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
    if (i >= rest.size() || !is_digit(rest[i])) return -1;
    return leading_int(rest);
}

double size_factor(const odb_line_words& words, double unit_factor) {
    if (words.real_count() < 2) return unit_factor;
    const std::string flag = upper_copy(odb_field(words, 3));
    if (flag == "I") return 1.0;
    if (flag == "M") return mm_to_inch;
    return unit_factor;
}

geo_point point_of(const odb_line_words& words, std::size_t k) {
    return {leading_double(odb_field(words, k)), leading_double(odb_field(words, k + 1))};
}

}  // namespace

bool odb_lengths_fit(std::initializer_list<double> values) {
    // The negated comparison makes NaN fail too, since comparing NaN is false; a plain "greater
    // than" would let it through.
    for (const double v : values)
        if (!(std::fabs(v) <= odb_max_length_in)) return false;
    return true;
}

void odb_trace_skipped(std::string_view what, std::string_view detail) {
    constexpr std::size_t traced_bytes = 80;
    detail = detail.substr(0, traced_bytes);
    std::printf("odbimport: %.*s%s%.*s\r\n", static_cast<int>(what.size()), what.data(), detail.empty() ? "" : " ",
                static_cast<int>(detail.size()), detail.data());
}

odb_word odb_field(const odb_line_words& words, std::size_t k) {
    const odb_word w = words.word(k);
    return w.substr(0, w.find(';'));
}

odb_symbol_line odb_read_symbol_line(const odb_line_words& words, double unit_factor) {
    odb_symbol_line out;
    const std::string name(odb_field(words, 2));
    // This name alone is read as no name at all: no figure and no user
    // symbol, so its features go to the host without an aperture.
    const std::string lookup_name = name == "paste_476x100" ? std::string() : name;
    // The factor is inches per size unit: with flag "I" it is 1.0 * 0.001, so a size of 10 means
    // 0.01 inch.
    out.parse_code = out.symbol.parse_standard(lookup_name, size_factor(words, unit_factor) * symbol_size_unit);
    out.symbol.number = symbol_number(words.word(1));
    return out;
}

const odb_symbol* odb_symbol_at(const std::vector<odb_symbol>& table, const odb_line_words& words, std::size_t k) {
    const int32_t at = leading_int(odb_field(words, k));
    if (at < 0 || static_cast<std::size_t>(at) >= table.size()) return nullptr;
    // Points into the table itself, so it must not be kept while the table grows.
    return &table[static_cast<std::size_t>(at)];
}

odb_orientation_words odb_pad_orientation_words(const odb_line_words& words) {
    odb_orientation_words out;
    const std::size_t n = words.real_count();
    // Beyond the last field the last field stands in, as for every field.
    for (std::size_t k = n >= 7 ? 7 : n; k >= 1 && k <= n; ++k) {
        odb_word w = words.words[k];
        // The word holding the ';' still gives what stands before it: "8" then "45;1" yields "8"
        // and "45", count 2.
        const std::size_t semicolon = w.find(';');
        if (semicolon != odb_word::npos) w = w.substr(0, semicolon);
        if (!w.empty()) {
            if (out.count == 0) out.first = w;
            else if (out.count == 1) out.second = w;
            // Counting goes on past the two kept words, because the pad reader ignores the
            // orientation when there are three or more.
            ++out.count;
        }
        if (semicolon != odb_word::npos) break;
    }
    return out;
}

double odb_angle_value(odb_word word) {
    double value = 0;
    odb_parse_number(word, value);
    return value;
}

double odb_normal_angle(double degrees) {
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 here.
    if (a < 0) a += 360;
    return a;
}

odb_turn::odb_turn(double theta) {
    const double a = odb_normal_angle(theta);
    // fmod is exact, so only true multiples of 90 match: 450 becomes 90 and gives quarter 1.
    if (std::fmod(a, 90.0) == 0) {
        quarter_ = static_cast<int>(a / 90) % 4;
    } else {
        // An angle that is not finite also comes here and turns coordinates into NaN, which
        // odb_lengths_fit then rejects.
        const double rad = theta * (std::numbers::pi / 180);
        c_ = std::cos(rad);
        s_ = std::sin(rad);
    }
}

geo_point odb_turn::apply(geo_point p) const {
    switch (quarter_) {
    case 0: return p;
    case 1: return {-p.y, p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {p.y, -p.x};
    default: return {p.x * c_ - p.y * s_, p.x * s_ + p.y * c_};
    }
}

bool odb_is_clockwise(odb_word word) { return word.starts_with('Y'); }

bool odb_contour_builder::take(int32_t code, const odb_line_words& words) {
    if (code == code_ob) {
        // Dropping the old vertices here means a contour that never got its OE cannot leak into
        // the next one.
        vertices_.clear();
        too_long_ = false;
        last_ = point_of(words, 2);
        // Without a flag, field 4 falls back to the last field, a coordinate, so the contour
        // counts as an island.
        island_ = upper_copy(odb_field(words, 4)) != "H";
        append(contour_point(last_.x, last_.y));
    } else if (code == code_os) {
        last_ = point_of(words, 2);
        append(contour_point(last_.x, last_.y));
    } else if (code == code_oc) {
        const geo_point end = point_of(words, 2);
        const geo_point centre = point_of(words, 4);
        append(contour_arc(last_, end, centre, odb_is_clockwise(words.word(words.real_count()))));
        // Moved on only after contour_arc has used the old point as the arc's start.
        last_ = end;
    } else {
        return false;
    }
    return true;
}

void odb_contour_builder::append(const contour_vertex& v) {
    if (vertices_.size() >= odb_max_contour_vertices) {
        // Stays set until the next OB, so complete() refuses the whole contour rather than handing
        // on a cut-off one.
        too_long_ = true;
        return;
    }
    vertices_.push_back(v);
}

}  // namespace dova::odb
