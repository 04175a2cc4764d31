/*
 * Turns the text of a parameter field into a length in inches or a plain ratio. The number is read
 * first, then a divisor after a slash, and last a unit suffix, which makes even a fraction a
 * length.
 */
#include "dialogs/pads/shape_parameter.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double inches_per_mm = 0.03937007874015748;
constexpr double inches_per_mil = 0.001;

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The extent is scanned by hand because from_chars takes no leading plus sign and would accept
// words such as "inf".
double LeadingDecimal(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // The number's extent: digits, one point, digits, an exponent with digits.
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        // An e without digits after it is not part of the number, so "2e" reads as 2.
        if (j < t.size() && digit(t[j])) {
            while (j < t.size() && digit(t[j])) ++j;
            i = j;
        }
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(t.data() + start, t.data() + i, v);
    // Out of range: from_chars leaves v alone; the number is huge or tiny.
    if (ec == std::errc::result_out_of_range) {
        const std::string_view exp = t.substr(start, i - start);
        const std::size_t e = exp.find_first_of("eE");
        // "1e-999" gives 0 and "1e999" infinity, which ParseShapeParameter refuses.
        v = (e != std::string_view::npos && exp.size() > e + 1 && exp[e + 1] == '-') ? 0.0 : HUGE_VAL;
    }
    (void)end;
    return negative ? -v : v;
}

std::optional<shape_parameter> ParseShapeParameter(std::string_view text, double display_units_per_inch) {
    // An empty field is a length of 0, not an error.
    if (text.empty()) return shape_parameter{0.0, true};
    shape_parameter r{LeadingDecimal(text), true};
    // "1 / 4" gives the ratio 0.25, while "1/4 in" ends as a length of 0.25 inch.
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const double divisor = LeadingDecimal(text.substr(slash + 1));
        if (divisor == 0.0 || !std::isfinite(divisor)) return std::nullopt;
        r.value /= divisor;
        r.is_length = false;
    }
    if (text.find("mm") != std::string_view::npos) {
        r.value *= inches_per_mm;
        r.is_length = true;
    } else if (text.find("mi") != std::string_view::npos) {
        r.value *= inches_per_mil;
        r.is_length = true;
    } else if (text.find("in") != std::string_view::npos) {
        r.is_length = true;
    } else if (r.is_length && display_units_per_inch > 0.0) {
        // Only a bare length is in display units: "50" at 1000 units per inch is 0.05 inch. A
        // ratio stays as it is.
        r.value /= display_units_per_inch;
    }
    if (!std::isfinite(r.value)) return std::nullopt;
    return r;
}
