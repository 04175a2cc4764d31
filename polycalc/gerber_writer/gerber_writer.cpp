// The main Gerber writer: shape classification, aperture table, body and file.
#include "gerber_writer/gerber_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fs/fs.h"
#include "gerber_writer/gerber_writer_p.h"

namespace polycalc {
namespace gerber {
namespace {

// Lines shorter than this (squared) may become obround flashes [inch^2].
constexpr double oblong_max_squared_length = 1.0;
// Coordinate difference below which a line counts as axis-parallel [inch].
constexpr double axis_parallel_in = 1e-15;
// A polygon whose area matches its box this closely is a rectangle [inch^2].
constexpr double rect_area_match = 1e-10;
// Rectangles this large or larger stay regions [inch].
constexpr double rect_flash_max_side_in = 1.0;
// Apertures this close in size are shared [inch].
constexpr double aperture_match_in = 1e-6;
// Region points closer than this to the last kept point are dropped [inch].
constexpr double region_point_in = 1e-5;
// Arc ends this close to the current point need no connecting draw [inch].
constexpr double joined_in = 1e-6;

// Turns two corners into a centre and a size: (0, 0) and (0.2, 0.1) give a flash at (0.1, 0.05) of
// 0.2 by 0.1. Swapped corners give a negative size, which primitive_of then drops.
primitive rect_flash(geo_point lo, geo_point hi) {
    primitive p;
    p.code = prim_rect_flash;
    p.a = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
    p.size_x = hi.x - lo.x;
    p.size_y = hi.y - lo.y;
    return p;
}

// A line becomes an obround flash only if oblong_lines is set, it is shorter than 1 inch and it
// runs along an axis. The round ends add half a width on each side: from (0, 0) to (0.3, 0) with
// width 0.1 gives a 0.4 by 0.1 obround at (0.15, 0). Slanted lines remain draws.
primitive line_primitive(const line_payload& l, bool oblong_lines) {
    primitive p;
    p.code = prim_line;
    p.a = l.p1;
    p.b = l.p2;
    p.size_x = p.size_y = l.width;
    if (!oblong_lines) return p;
    const double dx = std::abs(l.p1.x - l.p2.x);
    const double dy = std::abs(l.p1.y - l.p2.y);
    if (dx * dx + dy * dy >= oblong_max_squared_length) return p;
    const geo_point mid{(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
    // A zero-length line passes this test as well and becomes an obround of width by width.
    if (dx < axis_parallel_in) {
        p = {prim_obround_flash, mid, {}, l.width, dy + l.width};
    } else if (dy < axis_parallel_in) {
        p = {prim_obround_flash, mid, {}, dx + l.width, l.width};
    }
    return p;
}

// Lists the codes whose size must be positive. Regions are left out because primitive_of leaves
// their size at 0, and the size test would otherwise discard them.
bool takes_aperture(int code) {
    return code == prim_round_flash || code == prim_line || code == prim_rect_flash || code == prim_obround_flash ||
           code == prim_arc || code == prim_arc_polyline;
}

// The region outline: points closer than region_point_in to the last kept
// one go, and so does a last point that closes onto the first.
std::vector<geo_point> region_points(const calc_shape& shape) {
    std::vector<geo_point> all;
    calc_shape_outline_points(shape, all);
    std::vector<geo_point> kept;
    kept.reserve(all.size());
    // The distance is measured to the last kept point, not to the previous input point, so a run
    // of tiny steps is thinned instead of lost. With steps of 4e-6 along a line, the points at
    // 4e-6 and 8e-6 go and the one at 1.2e-5 stays.
    for (const geo_point& p : all)
        if (kept.empty() || std::hypot(p.x - kept.back().x, p.y - kept.back().y) > region_point_in)
            kept.push_back(p);
    // write_region draws back to the first point itself, so a repeated closing point would add a
    // needless draw.
    if (kept.size() > 2 &&
        std::hypot(kept.back().x - kept.front().x, kept.back().y - kept.front().y) < region_point_in)
        kept.pop_back();
    return kept;
}

double distance(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Decides how a shape is written, from its type and the two flags. It is called once while
// collecting apertures and again while writing, and both calls must use the same flags for the
// index and the primitive to agree. Unknown types stay prim_none, and so does an arc polyline
// without vertices.
primitive primitive_of(const calc_shape& s, bool oblong_lines, bool rect_regions) {
    primitive p;
    switch (s.type) {
    case CALC_ROUND:
        p = {prim_round_flash, s.round.centre, {}, s.round.diameter, s.round.diameter};
        break;
    case CALC_RECT:
        if (rect_regions)
            p.code = prim_region;
        else
            p = rect_flash({s.rect.x1, s.rect.y1}, {s.rect.x2, s.rect.y2});
        break;
    case CALC_LINE:
        p = line_primitive(s.line, oblong_lines);
        break;
    case CALC_POLYGON: {
        // A polygon that fills its bounding box must be a rectangle. A 0.2 by 0.1 box has an area
        // of 0.02, so an L shape of area 0.015 inside it stays a region. The comparison relies on
        // s.bounds being up to date with the points.
        const double w = s.bounds.xmax - s.bounds.xmin;
        const double h = s.bounds.ymax - s.bounds.ymin;
        if (!rect_regions && std::abs(w * h - calc_polygon_area(s.points)) < rect_area_match &&
            w < rect_flash_max_side_in && h < rect_flash_max_side_in)
            p = rect_flash({s.bounds.xmin, s.bounds.ymin}, {s.bounds.xmax, s.bounds.ymax});
        else
            p.code = prim_region;
        break;
    }
    case CALC_ARC_POLYGON:
        p.code = prim_arc_region;
        break;
    case CALC_ARC:
        p = {prim_arc, {}, {}, s.arc.width, s.arc.width};
        break;
    case CALC_ARC_POLYLINE:
        // The whole polyline is drawn with one aperture, sized by the width of its first vertex.
        if (!s.vertices.empty()) p = {prim_arc_polyline, {}, {}, s.vertices[0].width, s.vertices[0].width};
        break;
    default:
        break;
    }
    // A pad or stroke shrunk away by an offset has a size of 0 or less; with
    // the sign dropped it would come back as a pad, so it is not written.
    if (takes_aperture(p.code) && !(p.size_x > 0 && p.size_y > 0)) p.code = prim_none;
    return p;
}

// Puts the zero circle at index 0 before anything else can be added. The region writers select D10
// by that fixed number.
aperture_table::aperture_table() { find_or_add(APERTURE_CIRCLE, 0.0, 0.0); }

// Returns the index of a matching entry or appends a new one. A match keeps the size stored first,
// so results depend on order: after 0.0100000, a size of 0.0100008 shares that entry, but
// 0.0100016 is too far from it and gets its own.
int32_t aperture_table::find_or_add(aperture_kind kind, double size_x, double size_y) {
    auto& index = by_size_[kind];
    int32_t found = -1;
    // Among the entries within the tolerance the first one wins, as a plain
    // scan of the table in order would find it.
    for (auto it = index.lower_bound(size_x - aperture_match_in);
         it != index.end() && it->first < size_x + aperture_match_in; ++it) {
        const aperture& a = entries_[static_cast<size_t>(it->second)];
        // The lower bound of the search is inclusive, so an entry exactly one tolerance away can
        // still turn up here and is rejected.
        if (std::abs(a.size_x - size_x) >= aperture_match_in) continue;
        // Circles are matched by size_x alone.
        if (kind != APERTURE_CIRCLE && std::abs(a.size_y - size_y) >= aperture_match_in) continue;
        // The map is ordered by size, not by age, so the lowest index has to be searched for among
        // all the matches.
        if (found < 0 || it->second < found) found = it->second;
    }
    if (found >= 0) return found;
    // The index is the entry's position and later fixes its D-code, so entries may be appended but
    // not reordered or removed.
    const auto k = static_cast<int32_t>(entries_.size());
    entries_.push_back({kind, size_x, size_y});
    index.emplace(size_x, k);
    return k;
}

std::vector<int32_t> collect_apertures(const calc_list& list, bool oblong_lines, bool rect_regions,
                                       aperture_table& table) {
    // Receives exactly one value per shape, dropped ones included, so that the body writers can
    // look it up by shape position.
    std::vector<int32_t> index_of;
    index_of.reserve(list.shapes.size());
    for (const auto& s : list.shapes) {
        const primitive p = primitive_of(*s, oblong_lines, rect_regions);
        switch (p.code) {
        case prim_round_flash:
            // Flash circles are keyed by the negated diameter, so they never
            // share a D-code with a draw circle of the same size.
            index_of.push_back(table.find_or_add(APERTURE_CIRCLE, -p.size_x, -p.size_x));
            break;
        case prim_line:
        case prim_arc:
        case prim_arc_polyline:
            index_of.push_back(table.find_or_add(APERTURE_CIRCLE, p.size_x, p.size_x));
            break;
        case prim_rect_flash:
            index_of.push_back(table.find_or_add(APERTURE_RECT, p.size_x, p.size_y));
            break;
        case prim_obround_flash:
            index_of.push_back(table.find_or_add(APERTURE_OBROUND, p.size_x, p.size_y));
            break;
        case prim_region:
        case prim_arc_region:
            // Regions need no entry of their own, since their writers select D10 themselves.
            index_of.push_back(no_aperture);
            break;
        default:
            index_of.push_back(dropped_shape);
            break;
        }
    }
    return index_of;
}

// The caller must have selected the aperture. When the result is true, the interpolation mode is
// left circular, so a following straight draw needs its own G01.
bool write_arc(body_writer& w, const arc_vertex& v) {
    const arc_ends a = w.arc_endpoints(v);
    if (a.r == 0) return false;
    w.full(a.s);
    w.put("D02*\n");
    w.arc(a, a.e);
    return true;
}

void write_aperture_definitions(body_writer& w, const aperture_table& table, double scale) {
    // D-codes follow the table order from 10 up, so index 3 becomes D13. This must agree with the
    // numbers that aperture selection uses.
    int32_t code = 10;
    for (const aperture& a : table.entries()) {
        // The absolute value undoes the negated key of flash circles: an entry of -0.05 at a scale
        // of 25.4 is written as 1.27000. Rectangles and obrounds arrive here with positive sizes.
        const double sx = std::abs(a.size_x) * scale;
        const double sy = a.size_y * scale;
        switch (a.kind) {
        case APERTURE_CIRCLE:
            w.putf("%%ADD%dC,%.5f*%%\n", code, sx);
            break;
        case APERTURE_RECT:
            w.putf("%%ADD%dR,%.5fX%.5f*%%\n", code, sx, sy);
            break;
        case APERTURE_OBROUND:
            w.putf("%%ADD%dO,%.5fX%.5f*%%\n", code, sx, sy);
            break;
        }
        ++code;
    }
    w.put("\n");
}

namespace {

void write_region(body_writer& w, const calc_shape& shape) {
    const std::vector<geo_point> p = region_points(shape);
    // Two points or fewer enclose no area, so nothing is written, not even the aperture selection.
    if (p.size() <= 2) return;
    w.putf("G54D%d*\n", 10);
    w.current_aperture = 0;
    w.put("G36*\nG01");
    w.full(p[0]);
    w.put("D02*\n");
    // From here on, coordinates that did not change are left out. For (0, 0), (1, 0), (1, 1) the
    // draws carry X, then Y, then both to return to the start. The bare coordinates after the
    // first D01 continue that draw.
    w.modal(p[1], p[0]);
    w.put("D01*\n");
    for (size_t k = 2; k < p.size(); ++k) {
        w.modal(p[k], p[k - 1]);
        w.put("*\n");
    }
    w.modal(p[0], p.back());
    w.put("*\nG37*\n");
}

void write_arc_region(body_writer& w, const calc_shape& shape) {
    w.putf("G54D%d*\n", 10);
    w.current_aperture = 0;
    w.put("G36*\nG01");
    // at follows the pen, so gaps between vertices can be found and bridged; start is kept for the
    // closing draw.
    geo_point at{}, start{};
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        const arc_ends a = w.arc_endpoints(shape.vertices[i]);
        if (i == 0) {
            w.full(a.s);
            w.put("D02*\n");
            at = start = a.s;
        }
        // A vertex without an arc adds just a straight draw to its end point, left out when the
        // pen is already there.
        if (a.r == 0) {
            if (i > 0 && distance(a.e, at) > joined_in) {
                w.put("G01");
                w.modal(a.e, at);
                w.put("D01*\n");
                at = a.e;
            }
            continue;
        }
        // Bridges the gap between the end of the previous piece and the start of this arc. G01 is
        // needed because an earlier arc may have left the mode circular.
        if (i > 0 && distance(a.s, at) > joined_in) {
            w.put("G01");
            w.modal(a.s, at);
            w.put("D01*\n");
            at = a.s;
        }
        // An arc that comes back to the pen position ends on exactly that point, so a full circle
        // prints the same coordinates at both ends instead of two that differ by rounding.
        const geo_point end = distance(a.e, at) < joined_in ? at : a.e;
        w.arc(a, end);
        at = end;
    }
    // Closes the contour with a straight draw, in full coordinates, whatever mode the last vertex
    // left behind.
    w.put("G01");
    w.full(start);
    w.put("D01*\nG37*\n");
}

// Strokes the vertices as one path with the aperture already selected. moved tells whether the
// path has a start yet, and drew whether a draw has been written; both are needed to recognise a
// lone point at the end.
void write_arc_polyline(body_writer& w, const calc_shape& shape) {
    bool moved = false, drew = false;
    geo_point at{};
    for (const arc_vertex& v : shape.vertices) {
        if (v.diameter < arc_vertex_min_diameter_in) {
            const geo_point p{v.x, v.y};
            if (!moved) {
                w.full(p);
                w.put("D02*\n");
                moved = true;
                at = p;
            } else if (distance(p, at) > joined_in) {
                w.put("G01*\n");
                w.modal(p, at);
                w.put("D01*\n");
                drew = true;
                at = p;
            }
            continue;
        }
        const arc_ends a = w.arc_endpoints(v);
        // An arc that reduces to nothing is passed over without moving the pen.
        if (a.r == 0) continue;
        if (!moved) {
            w.full(a.s);
            w.put("D02*\n");
            moved = true;
        } else if (distance(a.s, at) > joined_in) {
            // Connects the pen to the arc's start. at needs no update here because it is set to
            // the arc's end just below.
            w.put("G01*\n");
            w.modal(a.s, at);
            w.put("D01*\n");
        }
        w.arc(a, a.e);
        drew = true;
        at = a.e;
    }
    if (moved && !drew) {
        // A lone point: a zero-length draw images the aperture once.
        w.put("G01*\n");
        w.modal(at, at);
        w.put("D01*\n");
    }
}

// Dispatches on the primitive's code. p and aperture_index must come from the same shape and
// flags. A region ignores the index.
void write_primitive(body_writer& w, const calc_shape& shape, const primitive& p, int32_t aperture_index) {
    switch (p.code) {
    case prim_round_flash:
    case prim_rect_flash:
    case prim_obround_flash:
        w.flash(aperture_index, p.a);
        break;
    case prim_line:
        w.select(aperture_index);
        w.full(p.a);
        // Each line gets its own full move and its own G01, so this writer keeps no record of the
        // interpolation mode between shapes.
        w.put("D02*\nG01");
        w.modal(p.b, p.a);
        w.put("D01*\n");
        break;
    case prim_region:
        write_region(w, shape);
        break;
    case prim_arc_region:
        write_arc_region(w, shape);
        break;
    case prim_arc:
        w.select(aperture_index);
        write_arc(w, shape.arc);
        break;
    case prim_arc_polyline:
        w.select(aperture_index);
        write_arc_polyline(w, shape);
        break;
    default:
        break;
    }
}

// Holds references and no changing state, so write() can be run again for a second pass with the
// same result apart from the number format.
struct main_body {
    const calc_list& list;
    std::string_view layer_name;
    const gerber_options& options;
    const aperture_table& table;
    const std::vector<int32_t>& aperture_of;

    // Index of the first segment that starts at shape i, or -1.
    int segment_at(size_t i) const {
        const auto& starts = list.segment_starts;
        // Binary search, so segment_starts must be in ascending order. If several segments start
        // at the same shape, the first is returned: with starts 0, 4, 4, shape 4 gives segment 1.
        const auto it = std::lower_bound(starts.begin(), starts.end(), static_cast<uint32_t>(i));
        if (it == starts.end() || *it != i) return -1;
        return static_cast<int>(it - starts.begin());
    }

    void write(body_writer& w, double scale) const {
        write_aperture_definitions(w, table, scale);
        const bool named_segments = !list.segment_names.empty();
        if (!named_segments) w.put("%LN" + layer_name_text(layer_name) + "*%\n");
        w.polarity_pending = true;
        // Clear shapes before the first dark one would clear nothing.
        size_t first = 0;
        while (first < list.shapes.size() && list.shapes[first]->tag < 0) ++first;
        for (size_t i = first; i < list.shapes.size(); ++i) {
            const calc_shape& shape = *list.shapes[i];
            if (named_segments) {
                // The name is written before the check for dropped shapes, so a segment keeps its
                // name even when its first shape is not written.
                const int seg = segment_at(i);
                if (seg >= 0 && static_cast<size_t>(seg) < list.segment_names.size()) {
                    w.put("%LN" + layer_name_text(list.segment_names[static_cast<size_t>(seg)]) + "*%\n");
                    // Makes the next written shape state its polarity again under the new name,
                    // even if it is the same as before.
                    w.polarity_pending = true;
                }
            }
            if (aperture_of[i] == dropped_shape) continue;
            w.polarity(shape.tag);
            write_primitive(w, shape, primitive_of(shape, options.oblong_lines, options.rect_regions),
                            aperture_of[i]);
        }
    }
};

std::string header(const number_format& f, bool metric) {
    char text[256];
    // With 2 and 6 digits the format statement reads %FSTAX26Y26*%. The T declares that trailing
    // zeros may be omitted, so a reader counts digits from the left; coordinates must therefore be
    // padded to the full width declared here.
    std::snprintf(text, sizeof text, "%%FSTAX%d%dY%d%d*%%\n%s%%SFA1.000B1.000*%%\n\n%%MIA0B0*%%\n%%IPPOS*%%\n\n",
                  f.int_digits, f.dec_digits, f.int_digits, f.dec_digits, metric ? "%MOMM*%\n" : "%MOIN*%\n");
    return text;
}

}  // namespace

// Runs write_body at most twice, so it has to start from scratch on each call. If the first pass
// at 2 integer digits meets a coordinate of 123.5, its text is thrown away and the second pass
// runs with 3.
gerber_text render_with_fitting_format(number_format f, bool metric, gerber_coord_formatter formatter,
                                       const std::function<void(body_writer&)>& write_body) {
    gerber_text result;
    for (int pass = 0; pass < 2; ++pass) {
        body_writer w(f, formatter);
        write_body(w);
        // No wider format could print such a value, so there is no second pass.
        if (w.out_of_range) {
            result.status = gerber_status::out_of_range;
            return result;
        }
        const int needed = required_int_digits(w.largest, f.dec_digits);
        if (needed <= f.int_digits) {
            // The header is put in front last, because the digit count is not settled until the
            // body has been measured.
            result.text = header(f, metric) + std::move(w.out) + "M02*\n";
            result.int_digits = f.int_digits;
            return result;
        }
        if (needed > max_digits) break;
        f.int_digits = needed;
    }
    result.status = gerber_status::out_of_range;
    return result;
}

}  // namespace gerber

gerber_text render_gerber(const calc_list& list, std::string_view layer_name, const gerber_options& options) {
    using namespace gerber;
    // Sizes and coordinates stay in inches in the list and the table. The scale is applied on
    // output, to apertures through body.write and to coordinates through the number format, and
    // both must receive the same value.
    const double scale = options.metric ? inch_to_mm : 1.0;
    aperture_table table;
    const std::vector<int32_t> aperture_of = collect_apertures(list, options.oblong_lines, options.rect_regions, table);
    const main_body body{list, layer_name, options, table, aperture_of};
    return render_with_fitting_format(make_format(options.int_digits, options.dec_digits, scale), options.metric,
                                      options.formatter, [&](body_writer& w) { body.write(w, scale); });
}

gerber_status save_gerber_text(const std::filesystem::path& path, const gerber_text& text) {
    // A failed render is passed on before any file is opened, so an existing target stays as it
    // is.
    if (text.status != gerber_status::written) return text.status;
    dova::platform::atomic_file file(path);
    if (!file.ok()) return gerber_status::cannot_open;
    // Line ends are CR LF, as the files of this kind have always been.
    const std::string& t = text.text;
    bool good = true;
    size_t from = 0;
    while (good && from < t.size()) {
        // Writes the text piece by piece between newlines: "A\nB" goes out as A, CR LF, B. Empty
        // lines skip the first fwrite, and text without a final newline gets none added.
        const size_t nl = t.find('\n', from);
        const size_t end = nl == std::string::npos ? t.size() : nl;
        if (end > from) good = std::fwrite(t.data() + from, 1, end - from, file.stream()) == end - from;
        if (good && nl != std::string::npos) good = std::fwrite("\r\n", 1, 2, file.stream()) == 2;
        from = end + 1;
    }
    // commit() runs only after every write succeeded; its own failure counts as a failed write.
    if (!good || !file.commit()) return gerber_status::write_failed;
    return gerber_status::written;
}

gerber_status write_gerber_file(const calc_list& list, std::string_view path_gbk, std::string_view layer_name,
                                const gerber_options& options) {
    // The bytes as passed in are kept for the messages, while the file is opened through the path
    // converted from GBK.
    const std::string path(path_gbk);
    const gerber_status status =
        save_gerber_text(dova::platform::path_from_gbk(path_gbk), render_gerber(list, layer_name, options));
    switch (status) {
    case gerber_status::written:
        break;
    case gerber_status::cannot_open:
        std::printf("error fopen:%s\r\n", path.c_str());
        break;
    case gerber_status::out_of_range:
        std::printf("error coordinates beyond the number format:%s\r\n", path.c_str());
        break;
    case gerber_status::write_failed:
        std::printf("error write:%s\r\n", path.c_str());
        break;
    }
    // Flushed so that a message shows up at once even when standard output is buffered.
    std::fflush(stdout);
    return status;
}

std::string layer_name_of_path(std::string_view path_gbk) {
    // The path is decoded before it is split, because the second byte of a GBK character can have
    // the same value as a backslash.
    return dova::platform::gbk_from_path(dova::platform::path_from_gbk(path_gbk).filename());
}

std::atomic<bool>& gerber_rect_regions_switch() {
    // One value for the whole process, created as false on first use. The render functions here do
    // not read it; they take the setting as an argument.
    static std::atomic<bool> on{false};
    return on;
}

}  // namespace polycalc
