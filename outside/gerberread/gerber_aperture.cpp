/*
 * Turns aperture definitions, both standard templates and macros, into lists of dark and clear
 * primitives. standard_aperture and expand_macro build the list, the latter evaluating each field
 * as an expression over the macro's variables. Regular polygons, thermals and moires stay compact
 * in that list, so transformed can mirror and scale them cheaply, and host_primitives later
 * expands them into circles, rects and outlines. host_cost, kept_bytes and largest_length judge a
 * definition without expanding it. The order of the list matters, as clear primitives cut into the
 * dark ones before them.
 */
#include "gerber_aperture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace dova::gerber {

namespace {

// Degrees times this give radians; dividing radians by it gives degrees back.
constexpr double deg = std::numbers::pi / 180.0;
// Rotations within this of a quarter turn keep rectangles axis-aligned.
constexpr double quarter_turn_tolerance_deg = 1e-9;
// Arc steps of generated outlines (thermal quadrants, polygon rounding):
// 2 degrees keep the chord within 0.02 % of the radius.
constexpr double outline_step_deg = 2.0;
// A moire with thin rings and gaps could ask for millions of circles.
constexpr int max_moire_rings = 1000;
// Regular polygons (P templates and macro primitive 5).
constexpr int max_polygon_vertices = 1000;
// Variables a macro body may name ($1 to $max_macro_variable).
constexpr int max_macro_variable = 1000;
// Each parenthesis or sign goes one level deeper, so this bounds the parser's recursion and keeps
// a long run of "(" from exhausting the stack.
constexpr int max_expression_depth = 64;
// Primitives one aperture definition may keep: far above any real macro
// (a few dozen), and with each kept primitive a few dozen bytes, it bounds
// a definition's memory to a few megabytes.
constexpr std::size_t max_primitives_per_aperture = 100000;
// Host primitives of one thermal: four quadrant outlines, each at most two
// arcs of (90 / outline_step_deg + 1) points and a corner.
constexpr long long thermal_cost_bound = 4 * (1 + 2 * (90 / static_cast<long long>(outline_step_deg) + 2) + 1);
// An outline's last point within this of its first [file unit] closes it;
// far below any format's resolution.
constexpr double same_outline_point = 1e-9;

// Positive angles turn counter-clockwise about the origin: (1, 0) by 90 degrees gives (0, 1).
geo_point rotated(geo_point p, double angle_deg) {
    const double c = std::cos(angle_deg * deg), s = std::sin(angle_deg * deg);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// A w x h rectangle centred at c (before rotation), rotated about the
// macro origin: a rect primitive when it stays axis-aligned, else a polygon.
void add_rotated_rect(aperture_shape& out, bool dark, geo_point c, double w, double h,
                      double angle_deg) {
    double turns = angle_deg / 90.0;
    const double nearest = std::round(turns);
    if (std::abs(turns - nearest) * 90.0 < quarter_turn_tolerance_deg) {
        // The double fmod brings negative turns into 0 to 3. For -90 degrees nearest is -1, so q
        // is 3, and a centre (2, 1) goes through (-1, 2) and (-2, -1) to (1, -2), with no rounding
        // from sine and cosine.
        const int q = static_cast<int>(std::fmod(std::fmod(nearest, 4.0) + 4.0, 4.0));
        geo_point rc = c;
        for (int i = 0; i < q; ++i) rc = {-rc.y, rc.x};  // quarter turns swap coordinates
        aperture_primitive p;
        p.type = aperture_primitive::shape::rect;
        p.dark = dark;
        p.x = rc.x;
        p.y = rc.y;
        // An odd number of quarter turns swaps width and height.
        p.size = (q % 2) ? h : w;
        p.height = (q % 2) ? w : h;
        out.primitives.push_back(std::move(p));
        return;
    }
    aperture_primitive p;
    p.type = aperture_primitive::shape::polygon;
    p.dark = dark;
    const geo_point corners[4] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2},
                                  {c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}};
    for (const geo_point& k : corners) p.points.push_back(rotated(k, angle_deg));
    out.primitives.push_back(std::move(p));
}

void add_circle(aperture_shape& out, bool dark, geo_point c, double d) {
    aperture_primitive p;
    p.type = aperture_primitive::shape::circle;
    p.dark = dark;
    p.x = c.x;
    p.y = c.y;
    p.size = d;
    out.primitives.push_back(std::move(p));
}

// Fewer than three points enclose no area; such an outline is dropped without an error.
void add_polygon(aperture_shape& out, bool dark, std::vector<geo_point> points) {
    if (points.size() < 3) return;
    aperture_primitive p;
    p.type = aperture_primitive::shape::polygon;
    p.dark = dark;
    p.points = std::move(points);
    out.primitives.push_back(std::move(p));
}

// The diameter is that of the circle through the vertices, which run counter-clockwise from
// angle_deg. Diameter 2 with four vertices from 0 degrees gives (1, 0), (0, 1), (-1, 0), (0, -1).
std::vector<geo_point> regular_polygon(geo_point c, double diameter, int vertices, double angle_deg) {
    std::vector<geo_point> pts;
    pts.reserve(static_cast<std::size_t>(vertices));
    for (int i = 0; i < vertices; ++i) {
        const double a = (angle_deg + 360.0 * i / vertices) * deg;
        pts.push_back({c.x + diameter / 2 * std::cos(a), c.y + diameter / 2 * std::sin(a)});
    }
    return pts;
}

// Stores the parameters alone; host_primitives works out the vertices when they are needed.
void add_regular_polygon(aperture_shape& out, bool dark, geo_point c, double diameter, int vertices,
                         double first_vertex_deg) {
    aperture_primitive p;
    p.type = aperture_primitive::shape::regular_polygon;
    p.dark = dark;
    p.x = c.x;
    p.y = c.y;
    p.size = diameter;
    p.count = vertices;
    p.angle = first_vertex_deg;
    out.primitives.push_back(std::move(p));
}

// Hole of a standard aperture: one modifier a round hole, two a rectangle.
bool add_hole(aperture_shape& out, std::span<const double> hole, std::string& error) {
    // A hole is a clear primitive appended to the list, so the caller must have added the dark
    // shape first.
    if (hole.empty()) return true;
    if (hole.size() == 1) {
        // A hole of zero or negative size is left out, yet the aperture stays valid.
        if (hole[0] > 0) add_circle(out, false, {0, 0}, hole[0]);
        return true;
    }
    if (hole.size() == 2) {
        if (hole[0] > 0 && hole[1] > 0) add_rotated_rect(out, false, {0, 0}, hole[0], hole[1], 0);
        return true;
    }
    error = "too many hole modifiers";
    return false;
}

// One quadrant of a thermal in its own frame (first quadrant, gaps along
// the axes), as a closed outline; empty when the gap eats the quadrant.
std::vector<geo_point> thermal_quadrant(double outer_d, double inner_d, double gap) {
    const double ro = outer_d / 2, ri = std::max(inner_d / 2, 0.0), h = gap / 2;
    std::vector<geo_point> pts;
    // The corner where the two gap edges meet is (h, h), at a squared distance of 2h² from the
    // centre. An outer circle that does not reach past it leaves nothing of the quadrant.
    if (ro * ro <= 2 * h * h || ri >= ro) return pts;
    // The angle at which the outer circle leaves the gap edge y = h; by symmetry it meets x = h at
    // 90 - a0. With outer diameter 10 and gap 2, a0 is about 11.5 degrees, and the span of about
    // 66.9 takes 34 steps, or 35 points.
    const double a0 = std::asin(std::clamp(h / ro, -1.0, 1.0)) / deg;
    const double a1 = 90.0 - a0;
    const int n = std::max(2, static_cast<int>(std::ceil((a1 - a0) / outline_step_deg)));
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + (a1 - a0) * i / n) * deg;
        pts.push_back({ro * std::cos(a), ro * std::sin(a)});
    }
    if (ri * ri > 2 * h * h) {
        const double b0 = std::asin(std::clamp(h / ri, -1.0, 1.0)) / deg;
        const double b1 = 90.0 - b0;
        const int m = std::max(2, static_cast<int>(std::ceil((b1 - b0) / outline_step_deg)));
        for (int i = 0; i <= m; ++i) {
            // The inner arc runs backwards, from b1 down to b0, so the outline goes round once
            // instead of crossing itself.
            const double a = (b1 - (b1 - b0) * i / m) * deg;
            pts.push_back({ri * std::cos(a), ri * std::sin(a)});
        }
    } else {
        // The inner circle lies within the gap's corner, so the two straight edges meet at a point
        // and no inner arc is left.
        pts.push_back({h, h});
    }
    return pts;
}

// ---- expressions ----

class expression_parser {
public:
    // Both the text and the variables are held as views and must outlive the parser.
    expression_parser(std::string_view text, std::span<const double> vars) : s_(text), vars_(vars) {}

    // Succeeds when the whole text is used up and the result is finite; "1+2)" fails on the
    // bracket left over.
    bool parse(double& out) {
        if (!expr(out, 0)) return false;
        skip();
        return i_ == s_.size() && std::isfinite(out);
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    // Sums are taken left to right, so 5-2-1 is 2. Each operand is a whole term, which gives
    // products precedence: 2+3x4 is 14.
    bool expr(double& v, int depth) {
        if (depth > max_expression_depth) return false;
        if (!term(v, depth)) return false;
        for (;;) {
            skip();
            if (i_ >= s_.size() || (s_[i_] != '+' && s_[i_] != '-')) return true;
            const char op = s_[i_++];
            double r;
            if (!term(r, depth)) return false;
            v = op == '+' ? v + r : v - r;
        }
    }
    // Multiplication is written as the letter x, in either case. Equal precedence runs left to
    // right, so 8/4x2 is 4.
    bool term(double& v, int depth) {
        if (!factor(v, depth)) return false;
        for (;;) {
            skip();
            if (i_ >= s_.size() || (s_[i_] != 'x' && s_[i_] != 'X' && s_[i_] != '/')) return true;
            const char op = s_[i_++];
            double r;
            if (!factor(r, depth)) return false;
            if (op == '/') {
                v = r == 0 ? 0 : v / r;  // a zero divisor yields 0 rather than infinity
            } else {
                v = v * r;
            }
        }
    }
    // A sign belongs to the factor after it, so 2x-3 is accepted and gives -6. Signs recurse too,
    // hence the depth test here as well as in expr.
    bool factor(double& v, int depth) {
        if (depth > max_expression_depth) return false;
        skip();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '+' || c == '-') {
            ++i_;
            if (!factor(v, depth + 1)) return false;
            if (c == '-') v = -v;
            return true;
        }
        if (c == '(') {
            ++i_;
            if (!expr(v, depth + 1)) return false;
            skip();
            if (i_ >= s_.size() || s_[i_] != ')') return false;
            ++i_;
            return true;
        }
        if (c == '$') {
            ++i_;
            int n = 0;
            const auto r = std::from_chars(s_.data() + i_, s_.data() + s_.size(), n);
            if (r.ec != std::errc() || n < 1 || n > max_macro_variable) return false;
            i_ = static_cast<std::size_t>(r.ptr - s_.data());
            // A variable never set reads as 0. With one modifier the list holds two entries, so $2
            // is past its end and yields 0.
            v = static_cast<std::size_t>(n) < vars_.size() ? vars_[static_cast<std::size_t>(n)] : 0.0;
            return true;
        }
        // A number: digits, one point, an exponent.
        const std::size_t start = i_;
        while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.')) ++i_;
        // The exponent is taken when at least one digit follows. In "2e" the letter stays unread
        // and parse then rejects the text.
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            std::size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') {
                i_ = j;
                while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            }
        }
        // The scan above lets through several points; parse_decimal refuses "1.2.3", since it has
        // to use up all of the text.
        return i_ > start && parse_decimal(s_.substr(start, i_ - start), v);
    }

    std::string_view s_;
    std::span<const double> vars_;
    std::size_t i_ = 0;
};

// The parts are views into s. There is at least one part even for empty text, and neighbouring
// separators give an empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return parts;
}

bool is_comment_block(std::string_view b) {
    // Primitive 0 is a comment; its text may hold anything, commas included.
    std::size_t i = 0;
    while (i < b.size() && b[i] == ' ') ++i;
    if (i >= b.size() || b[i] != '0') return false;
    ++i;
    // A further digit or a point makes it a number instead: "0 text", "0,1" and a lone "0" are
    // comments, "0.5" and "01" are not.
    return i >= b.size() || !((b[i] >= '0' && b[i] <= '9') || b[i] == '.');
}

}  // namespace

// Reads a decimal without regard to the locale. The whole text must be a number apart from blanks
// around it, and out is left untouched on failure.
bool parse_decimal(std::string_view text, double& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars does not accept a leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // std::from_chars also reads "inf" and "nan", so the finite test is what keeps them out.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// $n reads variables[n], so entry 0 is a placeholder. On failure out may hold a partial result.
bool evaluate_expression(std::string_view text, std::span<const double> variables, double& out) {
    return expression_parser(text, variables).parse(out);
}

aperture_shape transformed(const aperture_shape& shape, bool mirror_x, double scale) {
    aperture_shape out = shape;
    // The mirror's sign goes into x coordinates alone; sizes take the plain scale so that
    // mirroring does not make them negative. Mirrored at scale 2, x = 3 with size 2 becomes x = -6
    // with size 4.
    const double sx = mirror_x ? -scale : scale;
    for (aperture_primitive& p : out.primitives) {
        p.x *= sx;
        p.y *= scale;
        p.x2 *= sx;
        p.y2 *= scale;
        p.size *= scale;
        p.height *= scale;
        p.gap *= scale;
        p.cross_thickness *= scale;
        p.cross_length *= scale;
        for (geo_point& q : p.points) q = {q.x * sx, q.y * scale};
        // The other kinds keep no angle that counts, so mirroring their coordinates is enough. A
        // polygon's first vertex at 30 degrees moves to 150.
        if (mirror_x) {
            // A thermal's and a moire's own shapes are symmetric about their
            // x axis, so mirrored they only turn the other way; a regular
            // polygon's first vertex mirrors.
            if (p.type == aperture_primitive::shape::regular_polygon) p.angle = 180.0 - p.angle;
            if (p.type == aperture_primitive::shape::thermal || p.type == aperture_primitive::shape::moire)
                p.angle = -p.angle;
        }
    }
    return out;
}

void host_primitives(const aperture_primitive& p, std::vector<aperture_primitive>& out) {
    // The old contents go first, so p must not be an element of out.
    out.clear();
    aperture_shape made;
    switch (p.type) {
    case aperture_primitive::shape::circle:
    case aperture_primitive::shape::rect:
    case aperture_primitive::shape::polygon:
    case aperture_primitive::shape::track:
        out.push_back(p);
        return;
    case aperture_primitive::shape::regular_polygon:
        add_polygon(made, p.dark, regular_polygon({p.x, p.y}, p.size, p.count, p.angle));
        break;
    case aperture_primitive::shape::thermal: {
        // One quadrant is worked out and reused four times; it is empty when the gap takes it all,
        // and then the thermal makes nothing.
        const std::vector<geo_point> q = thermal_quadrant(p.size, p.height, p.gap);
        for (int k = 0; k < 4 && !q.empty(); ++k) {
            std::vector<geo_point> pts;
            pts.reserve(q.size());
            for (const geo_point& v : q) {
                // The quadrant first turns about the thermal's own centre, then moves to its
                // place, and last turns with the macro about the origin. Another order would put
                // an off-centre thermal elsewhere.
                const geo_point local = rotated(v, 90.0 * k);
                pts.push_back(rotated({p.x + local.x, p.y + local.y}, p.angle));
            }
            add_polygon(made, p.dark, std::move(pts));
        }
        break;
    }
    case aperture_primitive::shape::moire: {
        // Rings as dark circles with clear centres; the cross on top.
        const geo_point c = rotated({p.x, p.y}, p.angle);
        double d = p.size;
        // Diameter 10 with thickness 1, gap 1 and three rings gives dark circles of 10, 6 and 2
        // with clear ones of 8 and 4; the innermost has no room for a clear centre and stays a
        // full disc. With thickness and gap both 0 the diameter never shrinks, and the count ends
        // the loop.
        for (int i = 0; i < p.count && d > 0; ++i) {
            add_circle(made, true, c, d);
            if (d - 2 * p.height > 0) add_circle(made, false, c, d - 2 * p.height);
            d -= 2 * (p.height + p.gap);
        }
        if (p.cross_thickness > 0 && p.cross_length > 0) {
            // The bars take the unturned centre because add_rotated_rect turns it itself; passing
            // c would turn it twice.
            add_rotated_rect(made, true, {p.x, p.y}, p.cross_length, p.cross_thickness, p.angle);
            add_rotated_rect(made, true, {p.x, p.y}, p.cross_thickness, p.cross_length, p.angle);
        }
        break;
    }
    }
    out = std::move(made.primitives);
}

// Estimates, without expanding, the primitives plus outline points that host_primitives would
// make. A hexagon costs 1 + 6 = 7. A moire counts two circles a ring and two bars of up to four
// corners, so three rings cost 6 + 10 = 16.
long long host_cost(const aperture_primitive& p) {
    switch (p.type) {
    case aperture_primitive::shape::regular_polygon: return 1 + std::max(p.count, 0);
    case aperture_primitive::shape::thermal: return thermal_cost_bound;
    case aperture_primitive::shape::moire: return 2LL * std::max(p.count, 0) + 2 * (1 + 4);
    default: return 1 + static_cast<long long>(p.points.size());
    }
}

std::size_t kept_bytes(const aperture_shape& shape) {
    // Capacity is counted rather than size, because spare room in the vectors is held memory too.
    std::size_t bytes = sizeof(aperture_shape) + shape.primitives.capacity() * sizeof(aperture_primitive);
    for (const aperture_primitive& p : shape.primitives) bytes += p.points.capacity() * sizeof(geo_point);
    return bytes;
}

// The largest absolute coordinate or size, for a caller to test against a range. A NaN length or a
// non-finite angle makes the result NaN, while an infinite length gives infinity; an empty shape
// gives 0.
double largest_length(const aperture_shape& shape) {
    double m = 0;
    // NaN has to be passed on by hand: comparisons with it are false, so std::max could drop it
    // and return an ordinary number.
    const auto see = [&m](double v) { m = std::isnan(v) || std::isnan(m) ? std::nan("") : std::max(m, std::abs(v)); };
    for (const aperture_primitive& p : shape.primitives) {
        if (!std::isfinite(p.angle)) return std::nan("");
        for (const double v : {p.x, p.y, p.x2, p.y2, p.size, p.height, p.gap, p.cross_thickness, p.cross_length})
            see(v);
        // The points a regular polygon, thermal or moire makes lie within
        // this distance of the origin, whichever way they are turned.
        if (p.type == aperture_primitive::shape::regular_polygon || p.type == aperture_primitive::shape::thermal ||
            p.type == aperture_primitive::shape::moire)
            see(std::hypot(p.x, p.y) + std::max(p.size, std::hypot(p.cross_length, p.cross_thickness)) / 2);
        for (const geo_point& q : p.points) see(q.x), see(q.y);
    }
    return m;
}

// A break out of the switch means the modifiers do not fit. When add_hole fails, out already holds
// the dark shape, so the caller must go by the return value and not by the contents of out.
bool standard_aperture(char type, std::span<const double> m, aperture_shape& out, std::string& error) {
    out.primitives.clear();
    for (double v : m)
        if (!std::isfinite(v)) {
            error = "modifier out of range";
            return false;
        }
    switch (type) {
    case 'C':
        // A diameter of 0 is accepted, a negative one is not.
        if (m.empty() || m[0] < 0) break;
        add_circle(out, true, {0, 0}, m[0]);
        return add_hole(out, m.subspan(1), error);
    case 'R':
        if (m.size() < 2 || m[0] < 0 || m[1] < 0) break;
        add_rotated_rect(out, true, {0, 0}, m[0], m[1], 0);
        return add_hole(out, m.subspan(2), error);
    case 'O': {
        if (m.size() < 2 || m[0] < 0 || m[1] < 0) break;
        const double w = m[0], h = m[1];
        // With equal sides the track would have no length, so a circle stands in for it.
        if (w == h) {
            add_circle(out, true, {0, 0}, w);
        } else {
            aperture_primitive p;
            p.type = aperture_primitive::shape::track;
            // The shorter side is the thickness, and the centre line is shortened by it to leave
            // room for the ends. A 3 x 1 shape gets thickness 1 and a line from x = -1 to 1; half
            // a thickness beyond each end brings the width back to 3.
            p.size = std::min(w, h);
            if (w > h) {
                p.x = -(w - h) / 2;
                p.x2 = (w - h) / 2;
            } else {
                p.y = -(h - w) / 2;
                p.y2 = (h - w) / 2;
            }
            out.primitives.push_back(std::move(p));
        }
        return add_hole(out, m.subspan(2), error);
    }
    case 'P': {
        if (m.size() < 2 || m[0] < 0) break;
        // The count arrives as a decimal and is rounded to the nearest whole number before the
        // range test.
        const int n = static_cast<int>(std::lround(m[1]));
        if (n < 3 || n > max_polygon_vertices) break;
        const double angle = m.size() > 2 ? m[2] : 0.0;
        add_regular_polygon(out, true, {0, 0}, m[0], n, angle);
        // Taking a subspan beyond the end is undefined, so a missing angle needs the explicit
        // empty span.
        return add_hole(out, m.size() > 3 ? m.subspan(3) : std::span<const double>{}, error);
    }
    default:
        error = "unknown aperture template";
        return false;
    }
    error = "aperture modifiers do not fit the template";
    return false;
}

// Runs the blocks in order, so an assignment affects the blocks after it and may overwrite a
// modifier. Unit scales coordinates and sizes, not angles, counts or exposure. On failure out may
// keep primitives of earlier blocks.
bool expand_macro(const aperture_macro& macro, std::span<const double> modifiers, double unit,
                  aperture_shape& out, std::string& error) {
    out.primitives.clear();
    // $0 is unused; $1.. are the modifiers, then whatever the body assigns.
    std::vector<double> vars(1, 0.0);
    vars.insert(vars.end(), modifiers.begin(), modifiers.end());
    std::vector<double> f;
    for (const std::string& block : macro.blocks) {
        // A block adds at most one primitive, so one test per block is enough to stop a runaway
        // macro.
        if (out.primitives.size() > max_primitives_per_aperture) {
            error = "macro " + macro.name + " makes more primitives than an aperture may hold";
            return false;
        }
        std::string_view b = block;
        while (!b.empty() && b.front() == ' ') b.remove_prefix(1);
        if (b.empty() || is_comment_block(b)) continue;
        if (b.front() == '$') {
            const std::size_t eq = b.find('=');
            int n = 0;
            const auto r = std::from_chars(b.data() + 1, b.data() + b.size(), n);
            if (eq == std::string_view::npos || r.ec != std::errc() || n < 1 || n > max_macro_variable) {
                error = "bad variable definition in macro " + macro.name;
                return false;
            }
            double v;
            if (!evaluate_expression(b.substr(eq + 1), vars, v)) {
                error = "bad expression in macro " + macro.name;
                return false;
            }
            // Numbers skipped over become 0: with two modifiers, assigning $5 grows the list from
            // 3 to 6 entries, and $3 and $4 read 0. The bound on n limits this growth.
            if (vars.size() <= static_cast<std::size_t>(n)) vars.resize(static_cast<std::size_t>(n) + 1, 0.0);
            vars[static_cast<std::size_t>(n)] = v;
            continue;
        }
        f.clear();
        for (std::string_view field : split(b, ',')) {
            double v;
            // An empty field is a bad expression, so a trailing comma fails the macro.
            if (!evaluate_expression(field, vars, v)) {
                error = "bad expression in macro " + macro.name;
                return false;
            }
            f.push_back(v);
        }
        // f[0] exists because split returns at least one part and a part that fails to evaluate
        // has already returned.
        const int code = static_cast<int>(std::lround(f[0]));
        // The count includes the primitive code itself: need(5) asks for the code and four
        // modifiers.
        const auto need = [&](std::size_t n) {
            if (f.size() >= n) return true;
            error = "primitive " + std::to_string(code) + " of macro " + macro.name + " lacks modifiers";
            return false;
        };
        // Reads a trailing field that may be absent, such as the rotation, which then is 0.
        const auto arg = [&](std::size_t i, double fallback = 0.0) { return i < f.size() ? f[i] : fallback; };
        switch (code) {
        case 1: {  // circle: exposure, diameter, x, y[, rotation]
            if (!need(5)) return false;
            // Turning a circle about the origin moves its centre and leaves the rest as it was.
            const geo_point c = rotated({f[3] * unit, f[4] * unit}, arg(5));
            add_circle(out, f[1] != 0, c, std::abs(f[2]) * unit);
            break;
        }
        case 2:
        case 20: {  // vector line: exposure, width, x1, y1, x2, y2, rotation
            if (!need(7)) return false;
            const geo_point a{f[3] * unit, f[4] * unit}, e{f[5] * unit, f[6] * unit};
            const double w = std::abs(f[2]) * unit, len = std::hypot(e.x - a.x, e.y - a.y);
            // A line without length or width draws nothing and is no error; without length it
            // would have no direction either.
            if (len <= 0 || w <= 0) break;
            const double dir = std::atan2(e.y - a.y, e.x - a.x) / deg;
            // The line as a rectangle centred on its midpoint, turned by its direction.
            const geo_point mid{(a.x + e.x) / 2, (a.y + e.y) / 2};
            // add_rotated_rect turns the centre as well, so the midpoint is first turned back by
            // dir. For a line from (0, 0) to (0, 2), dir is 90 and the midpoint (0, 1) becomes (1,
            // 0); turning by 90 brings it back to (0, 1), leaving just the macro's rotation to
            // take effect.
            const geo_point local = rotated(mid, -dir);
            aperture_shape tmp;
            add_rotated_rect(tmp, f[1] != 0, local, len, w, dir + arg(7));
            for (auto& p : tmp.primitives) out.primitives.push_back(std::move(p));
            break;
        }
        case 21: {  // centre line: exposure, width, height, x, y, rotation
            if (!need(6)) return false;
            add_rotated_rect(out, f[1] != 0, {f[4] * unit, f[5] * unit}, std::abs(f[2]) * unit,
                             std::abs(f[3]) * unit, arg(6));
            break;
        }
        case 22: {  // lower-left line: exposure, width, height, x, y, rotation
            if (!need(6)) return false;
            const double w = std::abs(f[2]) * unit, h = std::abs(f[3]) * unit;
            // The corner is moved to the centre before any rotation: width 4 and height 2 at (1,
            // 1) give the centre (3, 2).
            add_rotated_rect(out, f[1] != 0, {f[4] * unit + w / 2, f[5] * unit + h / 2}, w, h, arg(6));
            break;
        }
        case 4: {  // outline: exposure, n, n+1 points, rotation
            if (!need(3)) return false;
            const double nd = f[2];
            // Tested while still a double: converting an oversized value would be undefined, and
            // the bound also keeps the field count below from overflowing.
            if (!(nd >= 1) || nd > static_cast<double>(f.size())) {
                error = "outline point count does not fit in macro " + macro.name;
                return false;
            }
            const std::size_t n = static_cast<std::size_t>(nd);
            // Three leading fields and n + 1 coordinate pairs. For n = 4 that is 13 fields, which
            // puts the optional rotation at index 13.
            if (!need(3 + 2 * (n + 1))) return false;
            const double angle = arg(3 + 2 * (n + 1));
            // The last point should repeat the first. Some writers leave the
            // outline open: it is closed by joining its last point to the
            // first, and that last point stays a corner.
            const bool closed = std::abs(f[3 + 2 * n] - f[3]) < same_outline_point &&
                                std::abs(f[4 + 2 * n] - f[4]) < same_outline_point;
            // A closed outline drops its repeated last point: with n = 4 a closed one has 4
            // corners, an open one 5.
            const std::size_t corners = closed ? n : n + 1;
            std::vector<geo_point> pts;
            pts.reserve(corners);
            for (std::size_t i = 0; i < corners; ++i)
                pts.push_back(rotated({f[3 + 2 * i] * unit, f[4 + 2 * i] * unit}, angle));
            add_polygon(out, f[1] != 0, std::move(pts));
            break;
        }
        case 5: {  // polygon: exposure, vertices, x, y, diameter, rotation
            if (!need(6)) return false;
            const int n = static_cast<int>(std::lround(f[2]));
            if (n < 3 || n > max_polygon_vertices) {
                error = "polygon vertex count out of range in macro " + macro.name;
                return false;
            }
            const double angle = arg(6);
            // The rotation turns the polygon about the macro origin, not its centre.
            add_regular_polygon(out, f[1] != 0, rotated({f[3] * unit, f[4] * unit}, angle), std::abs(f[5]) * unit, n,
                                angle);
            break;
        }
        case 6: {  // moire: x, y, outer diameter, ring thickness, gap, rings, cross thickness, cross length, rotation
            if (!need(9)) return false;
            aperture_primitive p;
            p.type = aperture_primitive::shape::moire;
            // The centre is stored unturned, together with the angle, because host_primitives
            // applies the rotation later. Primitive 5 differs: its centre is turned already when
            // stored.
            p.x = f[1] * unit;
            p.y = f[2] * unit;
            p.size = std::abs(f[3]) * unit;
            // For a moire, height holds the ring thickness and gap the space between rings.
            p.height = std::abs(f[4]) * unit;
            p.gap = std::abs(f[5]) * unit;
            // Clamped as a double before the cast, since converting a value outside the integer's
            // range is undefined.
            p.count = static_cast<int32_t>(std::min<double>(std::max(f[6], 0.0), max_moire_rings));
            p.cross_thickness = std::abs(f[7]) * unit;
            p.cross_length = std::abs(f[8]) * unit;
            p.angle = arg(9);
            out.primitives.push_back(std::move(p));
            break;
        }
        case 7: {  // thermal: x, y, outer diameter, inner diameter, gap, rotation
            if (!need(6)) return false;
            aperture_primitive p;
            p.type = aperture_primitive::shape::thermal;
            p.x = f[1] * unit;
            p.y = f[2] * unit;
            p.size = std::abs(f[3]) * unit;
            // For a thermal, height holds the inner diameter; the centre is kept unturned as for
            // the moire.
            p.height = std::abs(f[4]) * unit;
            p.gap = std::abs(f[5]) * unit;
            p.angle = arg(6);
            out.primitives.push_back(std::move(p));
            break;
        }
        // Blocks after this one are not read, so errors in them go unnoticed.
        case 3:  // end of macro in old files
            return true;
        default:
            error = "unknown primitive " + std::to_string(code) + " in macro " + macro.name;
            return false;
        }
    }
    // A macro that draws nothing also succeeds and leaves out empty.
    return true;
}

}  // namespace dova::gerber
