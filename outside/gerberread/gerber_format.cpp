/*
 * Turns Gerber number text into values and tells a file's kind from its first bytes. probe_file
 * walks the head line by line, gathers signs of extended Gerber, plain Gerber and drill data, and
 * chooses a kind only after the last line. On the way it passes FS blocks to
 * parse_format_statement until one parses. The digit counts and zero rule found there are what
 * parse_coordinate needs to place the decimal point in a number written without one.
 */
#include "gerber_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/plugin_contract.h"
#include "gerber_number_p.h"

namespace dova::gerber {

namespace {

// No writer needs more; beyond this the number is damage, not data.
constexpr int max_coordinate_digits = 24;
// A written point can be followed by as many digits as the limit allows, and that count becomes
// the exponent given to power10, so the two limits have to change together.
static_assert(max_power_of_ten == max_coordinate_digits);

}  // namespace

bool parse_int(std::string_view t, long& out) {
    // from_chars accepts a minus sign but no plus, so the plus is taken off first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.size() > 12) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be consumed. For "12a" the result is false although out already holds
    // 12, so callers should use out only on success.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool parse_coordinate(std::string_view t, const number_format& format, double& out) {
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    uint64_t whole = 0;  // the digits while they fit, summed exactly
    double value = 0;    // beyond that (damage more than data), in floating point
    int digits = 0;
    int after_point = -1;  // digits after a written point, -1 when there is none
    for (char c : t) {
        if (c == '.') {
            if (after_point >= 0) return false;
            after_point = 0;
            continue;
        }
        if (!is_digit(c)) return false;
        if (++digits > max_coordinate_digits) return false;
        if (digits <= exact_integer_digits) {
            whole = whole * 10 + static_cast<uint64_t>(c - '0');
            // Hands the exact sum over to floating point at the last digit that fits; later digits
            // continue from value. Shorter numbers are converted once after the loop.
            if (digits == exact_integer_digits) value = static_cast<double>(whole);
        } else {
            value = value * 10 + (c - '0');
        }
        if (after_point >= 0) ++after_point;
    }
    if (digits < exact_integer_digits) value = static_cast<double>(whole);
    // Catches text such as "." or "-.", which passes the loop without a digit.
    if (digits == 0) return false;
    if (after_point >= 0) {
        value /= power10(after_point);  // a written point overrides the format
    } else if (format.trailing_omitted) {
        // Digits count from the left here, leading zeros included: with two integer digits "015"
        // is 15 / 10^(3 - 2) = 1.5. Fewer digits than integer places make the exponent negative,
        // as 1 - 2 = -1 for "1".
        value /= power10(digits - format.integer_digits);
    } else {
        // Digits count from the right here, so the number's length does not matter: with four
        // decimals "-12345" becomes -1.2345.
        value /= power10(format.decimal_digits);
    }
    out = negative ? -value : value;
    return std::isfinite(out);
}

bool parse_format_statement(std::string_view b, number_format& f) {
    if (b.substr(0, 2) != "FS") return false;
    // Works on a copy, so a malformed statement leaves f as it was, and fields FS does not set,
    // such as inch, keep their value.
    number_format r = f;
    std::size_t i = 2;
    // Zero omission, then notation; "D" (no omission) reads either way.
    if (i < b.size() && (b[i] == 'L' || b[i] == 'T' || b[i] == 'D')) r.trailing_omitted = b[i++] == 'T';
    if (i < b.size() && (b[i] == 'A' || b[i] == 'I')) r.incremental = b[i++] == 'I';
    bool seen_x = false;
    while (i < b.size()) {
        const char c = b[i];
        if (c == 'X' || c == 'Y') {
            // Both digits must be present. "FSLAX24Y24" yields two integer and four decimal digits
            // from X; the Y pair is checked, but the stored counts come from X.
            if (i + 2 >= b.size() || !is_digit(b[i + 1]) || !is_digit(b[i + 2])) return false;
            if (c == 'X') {
                r.integer_digits = b[i + 1] - '0';
                r.decimal_digits = b[i + 2] - '0';
                seen_x = true;
            }
            i += 3;
        } else if (c == 'N' || c == 'G' || c == 'D' || c == 'M') {
            // Old sequence, code and misc digit counts: one digit each.
            i += (i + 1 < b.size() && is_digit(b[i + 1])) ? 2 : 1;
        } else {
            ++i;  // stray characters are ignored
        }
    }
    if (!seen_x) return false;
    f = r;
    return true;
}

namespace {

// A line an Excellon writer would produce: no '*' terminator, and a tool,
// coordinate or known code at its start.
bool drill_like(std::string_view line) {
    // Since a '*' rules a line out here and probe_file counts a Gerber word only where there is
    // one, no line adds to both counts.
    if (line.find('*') != std::string_view::npos) return false;
    if (line == "%" || line == "M48" || line == "M30" || line == "M95" || line == "M15" || line == "M16" ||
        line == "M71" || line == "M72" || line.substr(0, 5) == "INCH," || line.substr(0, 7) == "METRIC," ||
        line == "INCH" || line == "METRIC" || line.substr(0, 4) == "FMAT" || line.substr(0, 3) == "ICI")
        return true;
    if (line.size() >= 2 && line[0] == 'T' && is_digit(line[1])) return true;
    if (line.size() >= 2 && (line[0] == 'X' || line[0] == 'Y') &&
        (is_digit(line[1]) || line[1] == '-' || line[1] == '+' || line[1] == '.'))
        return true;
    if (line.size() >= 3 && line[0] == 'G' && is_digit(line[1]) && is_digit(line[2])) return true;
    return false;
}

}  // namespace

gerber_probe probe_file(std::string_view head) {
    gerber_probe p;
    bool extended = false, drill_header = false;
    int gerber_words = 0, drill_lines = 0;
    std::size_t i = 0;
    while (i < head.size()) {
        std::size_t e = head.find('\n', i);
        if (e == std::string_view::npos) e = head.size();
        std::string_view line = head.substr(i, e - i);
        i = e + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty()) continue;
        if (line == "M48") drill_header = true;
        if (drill_like(line)) ++drill_lines;
        // Gerber commands: extended blocks and '*'-terminated words.
        // An extended command may hold several blocks ("%FSLAX35Y35*MOIN*%"):
        // each block between the '%' signs counts.
        for (std::size_t k = line.find('%'); k != std::string_view::npos; k = line.find('%', k + 1)) {
            // Signs are paired within one line only. An extended command left open at the line's
            // end is scanned up to there, and a lone '%' closing it on a later line opens an empty
            // body.
            std::size_t close = line.find('%', k + 1);
            std::string_view body = line.substr(k + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                       : close - k - 1);
            while (!body.empty()) {
                const std::size_t star = body.find('*');
                const std::string_view block = body.substr(0, star);
                body = star == std::string_view::npos ? std::string_view{} : body.substr(star + 1);
                const std::string_view two = block.substr(0, 2);
                if (two == "FS" || two == "MO" || two == "AD" || two == "AM" || two == "LP" || two == "TF" ||
                    two == "IP" || two == "OF" || two == "SR" || two == "LN" || two == "AB" || two == "TA" ||
                    two == "IN")
                    extended = true;
                // The first FS that parses wins; after a malformed one has_format stays false, so
                // a later one is still tried. Units follow the same first-come rule, shared
                // between MO and G70 or G71.
                if (two == "FS" && !p.has_format) p.has_format = parse_format_statement(block, p.format);
                if (block.substr(0, 4) == "MOIN" && !p.has_units) p.format.inch = true, p.has_units = true;
                if (block.substr(0, 4) == "MOMM" && !p.has_units) p.format.inch = false, p.has_units = true;
            }
            if (close == std::string_view::npos) break;
            k = close;  // the closing sign opens nothing
        }
        if (line.find('*') != std::string_view::npos) {
            if (line.substr(0, 3) == "G70" && !p.has_units) p.format.inch = true, p.has_units = true;
            if (line.substr(0, 3) == "G71" && !p.has_units) p.format.inch = false, p.has_units = true;
            // Only the first character is looked at, so a line holding several words counts once
            // and a line starting with '%' does not count.
            const char c = line[0];
            if (c == 'G' || c == 'D' || c == 'X' || c == 'Y' || c == 'M') ++gerber_words;
        }
    }
    // One extended block outweighs all counts. Otherwise drill needs M48 or three drill lines, and
    // more drill lines than Gerber lines: three tool lines against one Gerber line is drill, three
    // against three falls through to plain Gerber. With too little of either, kind keeps its
    // initial 0.
    if (extended) {
        p.kind = file_kind_rs274x;
    } else if ((drill_header || drill_lines >= 3) && drill_lines > gerber_words) {
        p.kind = file_kind_drill;
    } else if (gerber_words >= 2) {
        p.kind = file_kind_rs274d;
    }
    return p;
}

}  // namespace dova::gerber
