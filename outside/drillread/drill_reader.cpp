#include "drill_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "common/progress_stop.h"
#include "drill_lexer.h"

namespace dova::drill {

namespace {

constexpr double mm_per_inch = 25.4;
constexpr double mils_per_inch = 1000.0;
constexpr double deg = 180.0 / std::numbers::pi;
// No writer needs more digits; beyond this the number is damage.
constexpr int max_number_digits = 24;
// Repeat codes beyond this are damage; real files repeat a few dozen times.
constexpr long max_repeat = 100000;
// The work one read may do [units]: a hole, slot, route segment or aperture
// handed to the host. A real drill file costs at most a unit for every few
// bytes; a few hostile lines of repeat codes asking for millions of holes
// are refused before the holes are made.
constexpr long long work_base_units = 250'000;
constexpr long long work_units_per_byte = 8;
constexpr long long max_work_units = 50'000'000;
// A repeated hole costs its copy and the hole itself, as a step-and-repeat
// copy of a flash does in a Gerber read.
constexpr long long units_per_repeated_hole = 2;

bool within(double v) { return std::abs(v) <= max_length_in; }  // false for NaN
bool within(geo_point p) { return within(p.x) && within(p.y); }

// Ends of an arc closer than this are one point.
constexpr double same_point_in = 1e-9;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool parse_plain_decimal(std::string_view t, double& out) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

// Header state shared by the detector and the reader.
struct header_state {
    drill_format f;
    bool units_seen = false;
    bool digits_seen = false;
    bool in_header = false;
    std::map<int, double> comment_sizes;  // tool sizes [inch] from comment tables
    std::map<int, double> ordinal_sizes;  // [inch] by the order of first use, from tables without tool numbers
    // The unit a hole-size comment table names (" MILS", " MM"): the only
    // unit some writers put into a file without a header.
    enum class table_unit { none, inch, mm } comment_unit = table_unit::none;

    void set_units(bool inch) {
        f.inch = inch;
        units_seen = true;
        if (!digits_seen) {
            f.integer_digits = inch ? 2 : 3;
            f.decimal_digits = inch ? 4 : 3;
        }
    }

    // "INCH,LZ,00.0000" and its relatives; "LZ" keeps leading zeros, so the
    // trailing ones are left out.
    bool units_line(std::string_view code) {
        std::string_view head = code.substr(0, code.find(','));
        if (head == "INCH" || head == "M72") set_units(true);
        else if (head == "METRIC" || head == "M71") set_units(false);
        else return false;
        std::size_t p = head.size();
        while (p < code.size()) {
            const std::size_t q = code.find(',', p + 1);
            const std::string_view part = code.substr(p + 1, q == std::string_view::npos ? std::string_view::npos : q - p - 1);
            if (part == "LZ") f.zeros = drill_zeros_trailing;
            else if (part == "TZ") f.zeros = drill_zeros_leading;
            else if (part.find('.') != std::string_view::npos) {
                const std::size_t dot = part.find('.');
                f.integer_digits = static_cast<int>(dot);
                f.decimal_digits = static_cast<int>(part.size() - dot - 1);
                digits_seen = true;
            }
            if (q == std::string_view::npos) break;
            p = q;
        }
        return true;
    }

    void comment(std::string_view c) {
        // ";FILE_FORMAT=4:4"
        if (starts_with(c, "FILE_FORMAT=") && c.size() >= 15 && is_digit(c[12]) && c[13] == ':' && is_digit(c[14])) {
            f.integer_digits = c[12] - '0';
            f.decimal_digits = c[14] - '0';
            digits_seen = true;
        }
        // ";T01 Holesize 1. = 8.000000 Tolerance = ... PLATED MILS Quantity = 1873"
        if (c.size() > 2 && c[0] == 'T' && is_digit(c[1]) && c.find("Holesize") != std::string_view::npos) {
            int tool = 0;
            std::from_chars(c.data() + 1, c.data() + c.size(), tool);
            double d = 0;
            if (hole_size(c, d)) comment_sizes[tool] = d;
        }
        // ";   Holesize 1. = 32.000000 Tolerance = ... PLATED MILS Quantity = 140": the
        // same table without tool numbers; the n-th size belongs to the n-th tool used.
        if (starts_with(c, "Holesize")) {
            std::size_t p = 8;
            while (p < c.size() && (c[p] == ' ' || c[p] == '\t')) ++p;
            int n = 0;
            const auto r = std::from_chars(c.data() + p, c.data() + c.size(), n);
            if (r.ec != std::errc() || n < 1) n = static_cast<int>(ordinal_sizes.size()) + 1;
            double d = 0;
            if (hole_size(c, d)) ordinal_sizes[n] = d;
        }
    }

    // The size after the first '=' of a hole-size comment, in inches by the
    // unit the line names (inch when it names none).
    bool hole_size(std::string_view c, double& out) {
        const std::size_t eq = c.find('=');
        if (eq == std::string_view::npos) return false;
        std::size_t s = eq + 1;
        while (s < c.size() && (c[s] == ' ' || c[s] == '\t')) ++s;
        std::size_t e = s;
        while (e < c.size() && (is_digit(c[e]) || c[e] == '.')) ++e;
        double v = 0;
        if (!parse_plain_decimal(c.substr(s, e - s), v)) return false;
        if (c.find(" MILS") != std::string_view::npos) {
            out = v / mils_per_inch;
            comment_unit = table_unit::inch;
        } else if (c.find(" MM") != std::string_view::npos) {
            out = v / mm_per_inch;
            comment_unit = table_unit::mm;
        } else {
            out = v;
        }
        return true;
    }
};

bool looks_like_gerber(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 64 * 1024);
    return head.find("%FS") != std::string_view::npos || head.find("%MO") != std::string_view::npos ||
           head.find("%AD") != std::string_view::npos;
}

// A line that only an Excellon writer produces.
bool drill_like(std::string_view code) {
    if (code.empty() || code.find('*') != std::string_view::npos) return false;
    if (code == "M48" || code == "%" || code == "M30" || code == "M95") return true;
    if (code.size() >= 2 && (code[0] == 'T' || code[0] == 'X' || code[0] == 'Y') &&
        (is_digit(code[1]) || code[1] == '-' || code[1] == '+' || code[1] == '.'))
        return true;
    return false;
}

// Which zeros a file without a header leaves out, from its coordinates:
// numbers of one length keep all zeros; numbers that start with a zero keep
// the leading ones (so the trailing ones are left out). `width` is that one
// length, or 0 when the lengths differ or too few numbers were seen.
struct number_shape {
    int zeros;
    std::size_t width = 0;
};

number_shape guess_zeros(std::string_view bytes, int fallback) {
    long leading = 0, trailing = 0, numbers = 0;
    std::size_t shortest = SIZE_MAX, longest = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 'X' && bytes[i] != 'Y') continue;
        std::size_t j = i + 1;
        if (j < bytes.size() && (bytes[j] == '+' || bytes[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < bytes.size() && is_digit(bytes[j])) ++j;
        if (j < bytes.size() && bytes[j] == '.') return {fallback};  // written points: zeros do not matter
        const std::size_t n = j - start;
        if (n < 2) continue;
        ++numbers;
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
        if (bytes[start] == '0') ++leading;
        if (bytes[j - 1] == '0') ++trailing;
    }
    if (numbers < 3) return {fallback};
    if (shortest == longest) return {drill_zeros_none, longest};
    return {leading > trailing ? drill_zeros_trailing : drill_zeros_leading};
}

// Inch numbers written at one fixed width carry their own digit count: the
// 2.4 that the inch unit alone gives, read on the 8-digit numbers some
// writers put out without a header (3.5), puts every hole ten times too far
// out. Five decimals suit
// every width from 7 up, with at least two integer digits; 6 and less keep
// the default.
void split_fixed_width(std::size_t width, drill_format& f) {
    if (!f.inch || width < 7 || width > 12) return;
    f.decimal_digits = 5;
    f.integer_digits = static_cast<int>(width) - 5;
}

}  // namespace

bool parse_drill_number(std::string_view t, const drill_format& f, double& out) {
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    double v = 0;
    int digits = 0, after_point = -1;
    for (char c : t) {
        if (c == '.') {
            if (after_point >= 0) return false;
            after_point = 0;
            continue;
        }
        if (!is_digit(c) || ++digits > max_number_digits) return false;
        v = v * 10 + (c - '0');
        if (after_point >= 0) ++after_point;
    }
    if (digits == 0 && after_point < 0) return false;
    if (after_point >= 0)
        v /= std::pow(10.0, after_point);
    else if (f.zeros == drill_zeros_trailing)  // leading zeros kept: count from the left
        v /= std::pow(10.0, digits - f.integer_digits);
    else
        v /= std::pow(10.0, f.decimal_digits);
    out = negative ? -v : v;
    return std::isfinite(out);
}

drill_probe probe_drill(std::string_view bytes) {
    drill_probe p;
    if (looks_like_gerber(bytes)) return p;
    header_state h;
    drill_lexer lx(bytes.substr(0, 256 * 1024));
    drill_line l;
    int drill_lines = 0, gerber_words = 0;
    bool header = false;
    while (lx.next(l)) {
        if (!l.comment.empty()) h.comment(l.comment);
        if (l.code == "M48") header = true;
        if (drill_like(l.code)) ++drill_lines;
        if (l.code.find('*') != std::string_view::npos) ++gerber_words;
        if (h.units_line(l.code)) continue;
        if (l.code == "ICI,ON") h.f.incremental = true;
        if (l.code == "G91") h.f.incremental = true;
    }
    p.is_drill = (header || drill_lines >= 3) && drill_lines > gerber_words;
    p.from_file = h.units_seen || h.digits_seen;
    p.format = h.f;
    if (p.is_drill && !p.from_file) {
        // Nothing states the format: the format dialog's starting values
        // (absolute, metric, leading zeros left out, 3.3), which the
        // automatic open takes too, unless the file's hole-size table names
        // its unit; then the digits a units line alone would give.
        p.format.inch = false;
        p.format.zeros = drill_zeros_leading;
        p.format.integer_digits = p.format.decimal_digits = 3;
        if (h.comment_unit != header_state::table_unit::none) {
            header_state named;
            named.set_units(h.comment_unit == header_state::table_unit::inch);
            p.format.inch = named.f.inch;
            p.format.integer_digits = named.f.integer_digits;
            p.format.decimal_digits = named.f.decimal_digits;
        }
        const number_shape shape = guess_zeros(bytes.substr(0, 256 * 1024), p.format.zeros);
        p.format.zeros = shape.zeros;
        if (shape.zeros == drill_zeros_none) split_fixed_width(shape.width, p.format);
    }
    return p;
}

bool parse_nc_parameters(std::string_view text, drill_format& f) {
    drill_format r = f;
    bool int_seen = false, dec_seen = false;
    bool lead = false, trail = false;
    drill_lexer lx(text);
    drill_line l;
    while (lx.next(l)) {
        const std::string_view c = l.code;
        const std::size_t gap = c.find_first_of(" \t");
        if (gap == std::string_view::npos) continue;
        const std::string_view key = c.substr(0, gap);
        std::string_view value = c.substr(gap);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        int n = 0;
        const bool number = std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc() &&
                            n >= 0 && n <= 9;
        if (key == "INTEGER-PLACES" && number) r.integer_digits = n, int_seen = true;
        else if (key == "DECIMAL-PLACES" && number) r.decimal_digits = n, dec_seen = true;
        else if (key == "OUTPUT-UNITS") r.inch = value != "METRIC";
        else if (key == "COORDINATES") r.incremental = value == "INCREMENTAL";
        else if (key == "SUPPRESS-LEAD-ZEROES") lead = value == "YES";
        else if (key == "SUPPRESS-TRAIL-ZEROES") trail = value == "YES";
    }
    if (!int_seen || !dec_seen) return false;
    r.zeros = lead ? drill_zeros_leading : trail ? drill_zeros_trailing : drill_zeros_none;
    f = r;
    return true;
}

// ---- reader ----

namespace {

struct tool_entry {
    double diameter = -1;  // inch; -1 unknown
    int32_t host_number = 0;
    // Defined before the file named its units: the size as written, read
    // again in the units the file names later.
    bool unit_pending = false;
    double written = 0;
    int use_order = 0;  // 1 for the first tool that drilled, 0 unused
};

class reader {
public:
    reader(std::string_view bytes, const reader_callbacks& host, void* work, const DrillReadOptions* options,
           long long max_objects)
        : bytes_(bytes), host_(host), work_(work), objects_left_(max_objects), max_objects_(max_objects) {
        const long long size = static_cast<long long>(std::min<std::size_t>(bytes.size(), max_work_units));
        work_limit_ = std::min(max_work_units, work_base_units + work_units_per_byte * size);
        work_left_ = work_limit_;
        if (options) {
            drill_format& f = h_.f;
            f.inch = options->units != 2;
            f.incremental = options->mode == 2;
            if (options->zero_suppression >= 1 && options->zero_suppression <= 3) f.zeros = options->zero_suppression;
            if (options->integer_digits >= 0 && options->integer_digits <= 9) f.integer_digits = options->integer_digits;
            if (options->decimal_digits >= 0 && options->decimal_digits <= 9) f.decimal_digits = options->decimal_digits;
            kind_ = options->layer_kind;
        }
    }

    drill_read_result run(std::string_view name);

private:
    void line(std::string_view code);
    void words(std::string_view code);
    void tool_word(std::string_view code);
    void settle_tool_units();
    void next_tool_group();
    int32_t aperture(int tool);
    bool charge(long long units = 1) {
        if (units <= work_left_) {
            work_left_ -= units;
            return true;
        }
        fail("the file asks for more work than one read may do (" + std::to_string(work_limit_) +
             " holes, slots and routes for a file of this size)");
        return false;
    }
    // One hole, slot or route handed to the host, on top of its work.
    bool hand_over() {
        if (objects_left_ > 0) {
            --objects_left_;
            return true;
        }
        fail_on_objects();
        return false;
    }
    void fail_on_objects() {
        fail("the file holds more than " + std::to_string(max_objects_) +
             " holes, slots and routes, more than one read hands to the board");
    }
    void fail(std::string text) {
        if (!failed_) failed_ = true, error_ = std::move(text);
    }
    void out_of_range(const char* what) {
        fail(std::string(what) + " beyond what a drawing can hold (lengths up to 1e6 inch), line " +
             std::to_string(line_));
    }
    double unit() const { return h_.f.inch ? 1.0 : 1.0 / mm_per_inch; }
    void note(int line, std::string t) {
        if (notes_.size() < 1000) notes_.push_back({line, std::move(t)});
    }
    void flash(geo_point p);
    // The selected tool's size [inch] from its definition or the header's
    // hole-size comments; negative when the file gives none.
    double tool_size(int tool);
    bool route_tool_sized();
    void trace(geo_point a, geo_point b);
    void arc(geo_point a, geo_point b, bool cw, bool has_radius, double radius, bool has_centre, geo_point centre_off);

    std::string_view bytes_;
    const reader_callbacks& host_;
    void* work_;
    void* sub_ = nullptr;
    int32_t kind_ = 50;
    header_state h_;
    std::map<int, tool_entry> tools_;
    int tool_ = -1;
    int tools_used_ = 0;
    // Holes without any tool selection, in groups that M00 separates (the
    // operator changes tools): group n drills with the n-th size of a table
    // without tool numbers.
    bool tool_groups_ = false;
    geo_point pos_{0, 0};
    geo_point origin_{0, 0};
    bool route_ = false;
    int route_g_ = 0;  // 0 move, 1 linear, 2 and 3 arcs
    bool stopped_ = false, failed_ = false;
    std::string error_;
    long long work_limit_ = 0, work_left_ = 0;
    long long objects_left_, max_objects_;
    int line_ = 0;
    std::vector<read_note> notes_;
    long long routes_skipped_ = 0;
    std::vector<int> unsized_route_tools_;
};

double reader::tool_size(int tool) {
    tool_entry& t = tools_[tool];
    if (!t.use_order) t.use_order = ++tools_used_;
    if (t.diameter >= 0) return t.diameter;
    const auto c = h_.comment_sizes.find(tool);
    if (c != h_.comment_sizes.end()) return c->second;
    const auto o = h_.ordinal_sizes.find(t.use_order);
    if (o != h_.ordinal_sizes.end()) return o->second;
    return -1;
}

// A hole of an unknown tool still marks a place worth keeping (the host
// reports its D-code); a slot or route of no width is nothing to draw, so
// it is left out and the tool named once.
bool reader::route_tool_sized() {
    if (tool_ >= 0 && tool_size(tool_) >= 0) return true;
    ++routes_skipped_;
    if (std::find(unsized_route_tools_.begin(), unsized_route_tools_.end(), tool_) == unsized_route_tools_.end()) {
        unsized_route_tools_.push_back(tool_);
        note(line_, tool_ < 0 ? std::string("routes before any tool is selected are left out")
                              : "tool T" + std::to_string(tool_) + " has no size: its slots and routes are left out");
    }
    return false;
}

int32_t reader::aperture(int tool) {
    tool_entry& t = tools_[tool];
    if (t.host_number) return t.host_number;
    const double d = tool_size(tool);
    if (d < 0) return 10 + tool;  // undefined: the host reports it
    if (!host_.begin_aperture || !host_.aperture_circle || !host_.end_aperture) return 10 + tool;
    if (!within(d)) {
        out_of_range("a tool diameter");
        return 0;
    }
    if (!charge() || !host_.begin_aperture(sub_, 10 + tool, "C")) return 10 + tool;
    host_.aperture_circle(sub_, 1, 0, 0, d);
    const int32_t n = host_.end_aperture(sub_);
    t.host_number = n ? n : 10 + tool;
    return t.host_number;
}

void reader::flash(geo_point p) {
    if (!within(p)) return out_of_range("a hole position");
    if (!charge() || !hand_over() || !host_.add_flash) return;
    const int32_t number = aperture(tool_);
    if (failed_) return;  // a refused tool: nothing more goes out
    host_.add_flash(sub_, 0, number, 1, p.x, p.y, 0);
}

void reader::trace(geo_point a, geo_point b) {
    if (!within(a) || !within(b)) return out_of_range("a slot or route end");
    if (!route_tool_sized()) return;
    if (!charge() || !hand_over() || !host_.add_trace) return;
    geo_point pts[2] = {a, b};
    const int32_t number = aperture(tool_);
    if (failed_) return;
    host_.add_trace(sub_, 0, number, 1, pts, 2);
}

void reader::arc(geo_point a, geo_point b, bool cw, bool has_radius, double r, bool has_centre, geo_point off) {
    geo_point c;
    if (has_centre) {
        c = {a.x + off.x, a.y + off.y};
        r = std::hypot(a.x - c.x, a.y - c.y);
    } else if (has_radius) {
        // Of the two centres on the chord's bisector, the one that makes the
        // shorter arc in the given direction.
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        if (chord < same_point_in || r < chord / 2) {
            trace(a, b);
            return;
        }
        const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
        const geo_point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const double ux = -dy / chord, uy = dx / chord;  // left of the chord
        c = cw ? geo_point{m.x - ux * h, m.y - uy * h} : geo_point{m.x + ux * h, m.y + uy * h};
    } else {
        trace(a, b);
        return;
    }
    if (!(r > 0)) {
        trace(a, b);
        return;
    }
    const double a0 = std::atan2(a.y - c.y, a.x - c.x) * deg, a1 = std::atan2(b.y - c.y, b.x - c.x) * deg;
    double ccw = std::fmod(a1 - a0 + 720.0, 360.0);
    if (std::abs(a.x - b.x) < same_point_in && std::abs(a.y - b.y) < same_point_in) ccw = 360.0;
    double lo = cw ? a1 : a0;
    const double sweep = cw ? (ccw == 360.0 ? 360.0 : 360.0 - ccw) : ccw;
    lo = std::fmod(lo + 360.0, 360.0);
    if (!within(c) || !within(2 * r) || !std::isfinite(lo) || !std::isfinite(sweep))
        return out_of_range("an arc");
    if (!route_tool_sized()) return;
    if (!charge() || !hand_over() || !host_.add_arc) return;
    const int32_t number = aperture(tool_);
    if (failed_) return;
    host_.add_arc(sub_, 0, number, 1, c.x, c.y, 2 * r, lo, lo + sweep);
}

void reader::tool_word(std::string_view code) {
    // T<n> with optional F, S, B, H, Z parameters and C<diameter>.
    std::size_t p = 1;
    while (p < code.size() && is_digit(code[p])) ++p;
    int n = 0;
    const auto r = std::from_chars(code.data() + 1, code.data() + p, n);
    if (r.ec != std::errc() || p - 1 > 6) {
        note(line_, "bad tool number");
        return;
    }
    const std::size_t c = code.find('C', p);
    if (c != std::string_view::npos) {
        std::size_t e = c + 1;
        while (e < code.size() && (is_digit(code[e]) || code[e] == '.' || code[e] == '-' || code[e] == '+')) ++e;
        double d = 0;
        if (!parse_plain_decimal(code.substr(c + 1, e - c - 1), d) || d < 0) {
            note(line_, "bad tool diameter");
        } else {
            tool_entry& t = tools_[n];
            t.diameter = d * unit();
            t.host_number = 0;  // a redefined tool is a new aperture
            t.unit_pending = !h_.units_seen;
            t.written = d;
        }
    } else if (h_.in_header) {
        // A header that never closes ends at the first tool change.
        h_.in_header = false;
    }
    // In the header a definition does not select; in the body it does.
    if (!h_.in_header) {
        tool_ = n;
        tool_groups_ = false;
    }
}

void reader::settle_tool_units() {
    for (auto& entry : tools_)
        if (tool_entry& t = entry.second; t.unit_pending) {
            t.unit_pending = false;
            t.diameter = t.written * unit();
            t.host_number = 0;
        }
}

void reader::next_tool_group() {
    if (tool_groups_) ++tool_;
}

void reader::line(std::string_view code) {
    const bool units_known = h_.units_seen;
    words(code);
    if (!units_known && h_.units_seen) settle_tool_units();
}

void reader::words(std::string_view code) {
    if (code.empty()) return;
    if (code == "M48") {
        h_.in_header = true;
        return;
    }
    if (code == "%" || code == "M95") {
        h_.in_header = false;
        return;
    }
    if (h_.units_line(code)) return;
    if (code == "ICI,ON") {
        h_.f.incremental = true;
        return;
    }
    if (starts_with(code, "FMAT") || starts_with(code, "ICI") || starts_with(code, "VER") ||
        starts_with(code, "DETECT") || starts_with(code, "ATC") || starts_with(code, "BLKD") ||
        starts_with(code, "SBK") || starts_with(code, "TCST") || starts_with(code, "OSTOP") ||
        starts_with(code, "AFS") || starts_with(code, "CCW") || starts_with(code, "CP") || starts_with(code, "RSB") ||
        starts_with(code, "NCSL") || starts_with(code, "PCR") || starts_with(code, "PF") || starts_with(code, "LZ") ||
        starts_with(code, "TZ"))
        return;
    if (code[0] == 'T' && code.size() > 1 && is_digit(code[1])) {
        tool_word(code);
        return;
    }
    // Words: letter and value, in any order.
    bool has_x = false, has_y = false, has_i = false, has_j = false, has_a = false, slot = false;
    double x = 0, y = 0, i = 0, j = 0, a = 0, x2 = 0, y2 = 0;
    bool has_x2 = false, has_y2 = false;
    long repeat = 0;
    int g = -1;
    bool end_of_program = false;  // M02
    std::size_t p = 0;
    while (p < code.size()) {
        const char letter = code[p++];
        if (letter == ' ' || letter == '\t') continue;  // blanks between words
        std::size_t e = p;
        while (e < code.size() && (is_digit(code[e]) || code[e] == '.' || code[e] == '-' || code[e] == '+')) ++e;
        const std::string_view v = code.substr(p, e - p);
        p = e;
        double num = 0;
        switch (letter) {
        case 'X':
        case 'Y':
        case 'I':
        case 'J':
            if (!parse_drill_number(v, h_.f, num)) {
                note(line_, "bad coordinate");
                return;
            }
            num *= unit();
            if (letter == 'X') (slot ? (has_x2 = true, x2) : (has_x = true, x)) = num;
            if (letter == 'Y') (slot ? (has_y2 = true, y2) : (has_y = true, y)) = num;
            if (letter == 'I') has_i = true, i = num;
            if (letter == 'J') has_j = true, j = num;
            break;
        case 'A':
            if (!parse_drill_number(v, h_.f, num)) {  // a radius is written like a coordinate
                note(line_, "bad arc radius");
                return;
            }
            has_a = true;
            a = num * unit();
            break;
        case 'R': {
            const auto r = std::from_chars(v.data(), v.data() + v.size(), repeat);
            if (r.ec != std::errc() || repeat < 0 || repeat > max_repeat) {
                note(line_, "repeat count out of range");
                return;
            }
            break;
        }
        case 'G': {
            int n = -1;
            std::from_chars(v.data(), v.data() + v.size(), n);
            switch (n) {
            case 0: route_ = true, route_g_ = 0; break;
            case 1: route_ = true, route_g_ = 1; break;
            case 2: route_ = true, route_g_ = 2; break;
            case 3: route_ = true, route_g_ = 3; break;
            case 5: case 81: route_ = false; break;
            case 85: slot = true; break;
            case 90: h_.f.incremental = false; break;
            case 91: h_.f.incremental = true; break;
            case 93: g = 93; break;
            default: break;  // feeds, dwell, canned cycles: no geometry
            }
            break;
        }
        case 'M': {
            int n = -1;
            std::from_chars(v.data(), v.data() + v.size(), n);
            // M00 stops the machine for a tool change and the program goes on.
            if (n == 30) stopped_ = true;
            if (n == 2) end_of_program = true;
            if (n == 0) next_tool_group();
            if (n == 71) h_.set_units(false);
            if (n == 72) h_.set_units(true);
            break;
        }
        case 'F': case 'S': case 'N': case 'Z': case 'B': case 'H': case 'P': case 'D':
            break;  // feeds, speeds, sequence numbers
        default:
            note(line_, std::string("unknown code ") + letter);
            return;
        }
    }
    if (end_of_program) {
        // M02 with a position is a pattern repeat, which is not read; it does not end the program.
        if (has_x || has_y) note(line_, "pattern repeat is not read");
        else stopped_ = true;
        return;
    }
    if (g == 93) {  // zero set: later coordinates are relative to this point
        origin_ = {has_x ? x : 0, has_y ? y : 0};
        return;
    }
    if (!has_x && !has_y) return;
    // A header that never closes ends at the first coordinate.
    h_.in_header = false;
    if (tool_ < 0 && !h_.ordinal_sizes.empty()) tool_ = 1, tool_groups_ = true;
    const auto target = [&](bool hx, double vx, bool hy, double vy, geo_point from) {
        geo_point t = from;
        if (h_.f.incremental) {
            if (hx) t.x += vx;
            if (hy) t.y += vy;
        } else {
            if (hx) t.x = vx + origin_.x;
            if (hy) t.y = vy + origin_.y;
        }
        return t;
    };
    if (repeat > 0) {
        // R<n>: n more holes from the last one, each stepped by the X and Y
        // of the line (increments whatever the notation).
        // All the holes must fit the budget before the first is made; each
        // then charges itself as it goes out, after its copy.
        const long long copies = static_cast<long long>(repeat);
        if (copies > objects_left_) return fail_on_objects();
        if (copies * units_per_repeated_hole > work_left_) return (void)charge(copies * units_per_repeated_hole);
        charge(copies * (units_per_repeated_hole - 1));
        geo_point q = pos_;
        for (long k = 0; k < repeat && !failed_; ++k) {
            q = {q.x + (has_x ? x : 0), q.y + (has_y ? y : 0)};
            flash(q);
        }
        pos_ = q;
        return;
    }
    const geo_point from = pos_;
    const geo_point to = target(has_x, x, has_y, y, from);
    if (slot) {
        const geo_point end = target(has_x2, x2, has_y2, y2, to);
        trace(to, end);
        pos_ = end;
        return;
    }
    pos_ = to;
    if (!route_) {
        flash(to);
        return;
    }
    switch (route_g_) {
    case 1: trace(from, to); break;
    case 2:
    case 3: arc(from, to, route_g_ == 2, has_a, a, has_i || has_j, {i, j}); break;
    default: break;  // a move with the tool up
    }
}

drill_read_result reader::run(std::string_view name) {
    drill_read_result result;
    if (!host_.open_layer) return result;
    const std::string layer(name);
    sub_ = host_.open_layer(work_, layer.c_str(), kind_);
    if (!sub_) {
        result.error = "the host refused the layer";
        return result;
    }
    result.recognised = true;
    drill_lexer lx(bytes_);
    drill_line l;
    int last = -1;
    if (host_.progress) host_.progress(0), last = 0;
    while (!stopped_ && !failed_ && lx.next(l)) {
        line_ = l.line;
        if (!l.comment.empty()) h_.comment(l.comment);
        line(l.code);
        if (host_.progress && !bytes_.empty()) {
            const int pct = static_cast<int>(std::min(lx.offset(), bytes_.size()) * 100 / bytes_.size());
            if (pct > last) {
                last = pct;
                // The host's stop ends the read here; the host takes back what came so far.
                if (host_.progress(pct) == boardcore_progress_stop) fail("the read was stopped");
            }
        }
    }
    if (host_.progress && last < 100 && !failed_) host_.progress(100);
    result.complete = !failed_;
    result.error = error_;
    result.notes = std::move(notes_);
    result.work_done = work_limit_ - work_left_;
    result.work_limit = work_limit_;
    result.routes_skipped = routes_skipped_;
    result.unsized_route_tools = std::move(unsized_route_tools_);
    return result;
}

}  // namespace

drill_read_result read_drill(std::string_view bytes, std::string_view layer_name, const reader_callbacks& host,
                             void* work, const DrillReadOptions* options, long long max_objects) {
    drill_read_result result;
    const drill_probe probe = probe_drill(bytes);
    if (!probe.is_drill) {
        result.error = "not a drill file";
        return result;
    }
    reader r(bytes, host, work, options, max_objects);
    return r.run(layer_name);
}

}  // namespace dova::drill
