/*
 * Turns cut paths into laser output in three forms, binary LMD records, STC text and TCM text, and
 * turns single shapes into program blocks. In a cut path an arc takes three steps in a row: its
 * end, its centre and its radius, and the text writers consume them together.
 * write_contours_in_order picks the form from the job, gathers the whole output in one string and
 * writes it once. The contour forms mirror x and convert inches to metric units, while the shape
 * blocks print coordinates as they are.
 */
#include "output/laser/contour_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "output/laser/stencil_formats.h"

namespace dova::boardcore {

namespace {

static_assert(std::endian::native == std::endian::little, "the LMD floats are written as stored");

constexpr double same_point_in = 1e-6;  // closer than this is the same machine point
// Being float, this keeps the product in single precision; a double factor could change the last
// bits of the stored values.
constexpr float lmd_metres_per_inch = 0.0254f;
constexpr float stc_mm_per_inch = 25.4f;
constexpr double tcm_mm_per_inch = 25.4;
// One inch is 25.4 mm and so 254000 units; x = 1 is written as -254000.
constexpr double tcm_units_per_mm = 10000;  // 0.1 micrometre

void trace(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

template <class... Args> void append_format(std::string& out, const char* format, Args... args) {
    char line[256];
    // snprintf returns the full length the text needs, so the append is capped at the 255
    // characters the buffer can hold; a formatting error adds nothing.
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0) out.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

void append_float(std::string& out, float v) {
    char b[4];
    std::memcpy(b, &v, sizeof b);
    out.append(b, sizeof b);
}

// Eight bytes, x first: the point (1, 2) is stored as -0.0254 and 0.0508.
void append_lmd_point(std::string& out, double x, double y) {
    append_float(out, static_cast<float>(x) * -lmd_metres_per_inch);
    append_float(out, static_cast<float>(y) * lmd_metres_per_inch);
}

bool near(const cut_step& s, geo_point p) { return std::hypot(s.x - p.x, s.y - p.y) < same_point_in; }

// STC numbers: single precision, mirrored x [mm].
double stc_x(double x) { return static_cast<float>(x) * -stc_mm_per_inch; }
double stc_y(double y) { return static_cast<float>(y) * stc_mm_per_inch; }

const char* const stc_move = "M2\r\nG00X%.4fY%.4f\r\nG04D1\r\nM1\r\n";

// TCM numbers: 0.1 micrometre, mirrored x, half away from zero.
long tcm_x(double x) { return std::lround(x * -tcm_mm_per_inch * tcm_units_per_mm); }
long tcm_y(double y) { return std::lround(y * tcm_mm_per_inch * tcm_units_per_mm); }

// Straight moves leave fields three to five at 0; arc lines use them for the centre offset and
// direction.
void tcm_line(std::string& out, geo_point p, int kind, int32_t layer) {
    append_format(out, "%ld,%ld,0,0,0,%d,0,%d\r\n", tcm_x(p.x), tcm_y(p.y), kind, layer);
}

constexpr int tcm_path_point = 1;
constexpr int tcm_contour_start = 2;
constexpr int tcm_contour_end = 3;

// The centre step of the arc end at i, which the radius step follows; null,
// with the trace line, when the radius step is missing.
const cut_step* arc_centre(const cut_path& c, size_t i) {
    // Only the number of steps is checked, not their codes: in a path of 4 steps an arc end at
    // index 1 passes and one at index 2 does not.
    if (i + 2 < c.size()) return &c[i + 1];
    trace("stc linesin error 2\n");
    return nullptr;
}

}  // namespace

// Moves and lines take 9 bytes, a code byte and a point. An arc takes 21: code and end point, then
// the centre and the radius without codes of their own. last_ belongs to the writer, so it carries
// over from one contour to the next.
void lmd_record_writer::append(const cut_path& contour, std::string& out) {
    for (size_t i = 0; i < contour.size(); ++i) {
        const cut_step& s = contour[i];
        switch (s.code) {
        case CUT_MOVE:
        case CUT_LINE:
            // The opening move is written even if it repeats the last point, so a contour keeps
            // its start. Other steps are measured from the last point written, so small ones add
            // up: at 4e-7 each, the first two are dropped and the third, 1.2e-6 away, is written.
            if (!(i == 0 && s.code == CUT_MOVE) && near(s, last_)) break;
            out.push_back(static_cast<char>(s.code & 0xff));
            append_lmd_point(out, s.x, s.y);
            last_ = {s.x, s.y};
            break;
        case CUT_ARC_CENTRE:
            append_lmd_point(out, s.x, s.y);
            break;
        case CUT_ARC_RADIUS:
            append_float(out, static_cast<float>(s.x));
            break;
        default:
            // Arc ends come here and skip the distance test, since a full circle ends where it
            // began.
            out.push_back(static_cast<char>(s.code & 0xff));
            append_lmd_point(out, s.x, s.y);
            last_ = {s.x, s.y};
            break;
        }
    }
}

void append_contour_stc(const cut_path& c, stencil_job& job, std::string& out) {
    // Leaving before the header is used keeps it pending for the next contour that has enough
    // steps.
    if (c.size() < 2) return;
    if (!job.stc_pending_header.empty()) {
        out += job.stc_pending_header;
        out += "\r\n";
        job.stc_pending_header.clear();
    }
    geo_point prev{0.0, 0.0};
    if (c[0].code == CUT_MOVE) {
        append_format(out, stc_move, stc_x(c[0].x), stc_y(c[0].y));
        prev = {c[0].x, c[0].y};
    } else {
        trace("stc startline error\n");
    }
    for (size_t i = 1; i < c.size(); ++i) {
        const cut_step& s = c[i];
        switch (s.code) {
        case CUT_MOVE:
            append_format(out, stc_move, stc_x(s.x), stc_y(s.y));
            break;
        case CUT_LINE:
            // A coordinate that did not change is left out, as G-code keeps the last value: from
            // (1, 1) to (1, 2) only Y50.8000 is written. If neither changed, the Y form is still
            // written.
            if (std::abs(s.x - prev.x) < same_point_in)
                append_format(out, "G01Y%.4f\r\nG04D1\r\n", stc_y(s.y));
            else if (std::abs(s.y - prev.y) >= same_point_in)
                append_format(out, "G01X%.4fY%.4f\r\nG04D1\r\n", stc_x(s.x), stc_y(s.y));
            else
                append_format(out, "G01X%.4f\r\nG04D1\r\n", stc_x(s.x));
            break;
        case CUT_ARC_END: {
            const cut_step* centre = arc_centre(c, i);
            if (!centre) break;
            // The radius step's sign carries the direction: zero or negative gives G02, positive
            // gives G03.
            out += c[i + 2].x <= 0.0 ? "G02" : "G03";
            const bool dx = std::abs(s.x - prev.x) >= same_point_in;
            const bool dy = std::abs(s.y - prev.y) >= same_point_in;
            if (dx && dy)
                append_format(out, "X%.4fY%.4f", stc_x(s.x), stc_y(s.y));
            else if (dx)
                append_format(out, "X%.4f", stc_x(s.x));
            else if (dy)
                append_format(out, "Y%.4f", stc_y(s.y));
            append_format(out, "I%.4fJ%.4f\r\nG04D1\r\n", stc_x(centre->x - prev.x), stc_y(centre->y - prev.y));
            prev = {s.x, s.y};
            // Steps over the centre and radius, which would otherwise reach the default case as
            // unknown steps.
            i += 2;
            continue;
        }
        default:
            trace("stc linesin error\n");
            break;
        }
        prev = {s.x, s.y};
    }
}

// Each contour is framed by start and end lines that repeat a path point. A square given as a move
// and four lines yields the kinds 1, 2, 1, 1, 1, 1, 3.
void append_contour_tcm(const cut_path& c, const stencil_job& job, std::string& out) {
    if (c.size() < 2) return;
    const int32_t layer = job.tcm_layer_number;
    geo_point prev{0.0, 0.0};
    if (c[0].code == CUT_MOVE) {
        prev = {c[0].x, c[0].y};
        tcm_line(out, prev, tcm_path_point, layer);
        tcm_line(out, prev, tcm_contour_start, layer);
    } else {
        trace("stc startline error\n");
    }
    for (size_t i = 1; i < c.size(); ++i) {
        const cut_step& s = c[i];
        const geo_point here{s.x, s.y};
        switch (s.code) {
        case CUT_MOVE:
            // A move within the path closes the running contour at the previous point before it
            // opens the next one.
            tcm_line(out, prev, tcm_contour_end, layer);
            tcm_line(out, here, tcm_path_point, layer);
            tcm_line(out, here, tcm_contour_start, layer);
            break;
        case CUT_LINE:
            tcm_line(out, here, tcm_path_point, layer);
            if (i + 1 == c.size()) tcm_line(out, here, tcm_contour_end, layer);
            break;
        case CUT_ARC_END: {
            const cut_step* centre = arc_centre(c, i);
            if (!centre) break;
            // The end point is absolute, while the centre is relative to the arc's start. The
            // difference is rounded as a whole, so it can be one unit off the difference of two
            // rounded positions.
            append_format(out, "%ld,%ld,%ld,%ld,%d,1,0,%d\r\n", tcm_x(s.x), tcm_y(s.y), tcm_x(centre->x - prev.x),
                          tcm_y(centre->y - prev.y), c[i + 2].x <= 0.0 ? 1 : 2, layer);
            // The arc's own three steps have to be counted here, so i + 3 marks the last element
            // where a line uses i + 1.
            if (i + 3 == c.size()) tcm_line(out, here, tcm_contour_end, layer);
            prev = here;
            i += 2;
            continue;
        }
        default:
            trace("stc linesin error\n");
            break;
        }
        prev = here;
    }
}

bool write_contours_in_order(std::FILE* stream, std::span<const int32_t> order, const std::vector<cut_path>& contours,
                             stencil_job& job) {
    if (!stream) return false;
    std::string out;
    // One writer serves all contours, so its last point survives from contour to contour.
    lmd_record_writer lmd;
    for (const int32_t k : order) {
        // Numbers outside the list are skipped without failing the call; a repeated number writes
        // its contour again.
        if (k < 0 || static_cast<size_t>(k) >= contours.size()) continue;
        const cut_path& c = contours[static_cast<size_t>(k)];
        if (job.format == stencil_format_stc)
            append_contour_stc(c, job, out);
        else if (job.format == stencil_format_tcm)
            append_contour_tcm(c, job, out);
        else
            lmd.append(c, out);
    }
    // An empty output compares 0 with 0 and succeeds. True means the stream took every byte, not
    // that it has been flushed.
    return std::fwrite(out.data(), 1, out.size(), stream) == out.size();
}

namespace {

void laser_move(std::string& out, geo_point p) {
    append_format(out, "M10\r\nG00X%.06fY%.06f\r\nG04D1\r\nM9\r\n", p.x, p.y);
}
void laser_line(std::string& out, geo_point p) { append_format(out, "G01X%.06fY%.06f\r\nG04D1\r\n", p.x, p.y); }

void laser_polygon(std::string& out, const std::vector<geo_point>& points) {
    // Fewer than three points enclose no area and give no output. Otherwise n points give one move
    // and n lines, the last back to the start.
    if (points.size() < 3) return;
    laser_move(out, points.front());
    for (size_t i = 1; i < points.size(); ++i) laser_line(out, points[i]);
    laser_line(out, points.front());
}

}  // namespace

void append_laser_program_block(const shape_value& shape, std::string& out) {
    if (const auto* r = shape.payload_as<geo_rect>()) {
        laser_polygon(out, {{r->x1, r->y1}, {r->x1, r->y2}, {r->x2, r->y2}, {r->x2, r->y1}});
    } else if (const auto* r = shape.payload_as<shape_center_rect>()) {
        // The corners are derived from centre and size, then taken in the same order as for
        // geo_rect: cx = 1 and width = 0.5 give x from 0.75 to 1.25.
        const double x1 = r->cx - r->width / 2, x2 = r->cx + r->width / 2;
        const double y1 = r->cy - r->height / 2, y2 = r->cy + r->height / 2;
        laser_polygon(out, {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
    } else if (const auto* p = shape.payload_as<shape_polygon>()) {
        if (p->points && p->count > 0) laser_polygon(out, std::vector<geo_point>(p->points, p->points + p->count));
    } else if (const auto* c = shape.payload_as<shape_circle>()) {
        // The circle is one full arc from its lowest point back to itself, with the centre
        // straight above. Centre (1, 1) and diameter 0.5 start at (1, 0.75) with J = 0.25.
        const geo_point b{c->cx, c->cy - c->diameter / 2};
        laser_move(out, b);
        laser_line(out, b);
        // The block ends with its line break, so the next block's first
        // line starts a line of its own.
        append_format(out, "G03X%.06fY%.06fI%.06fJ%.06f\r\nG04D1\r\n", b.x, b.y, 0.0, c->diameter / 2);
    } else if (const auto* a = shape.payload_as<shape_arc_polygon>()) {
        if (!a->vertices || a->count < 1) return;
        const geo_point first = arc_vertex_start_point(a->vertices[0]);
        for (int32_t i = 0; i < a->count; ++i) {
            const arc_vertex& v = a->vertices[i];
            const geo_point s = arc_vertex_start_point(v);
            if (i == 0) laser_move(out, s);
            laser_line(out, s);
            if (arc_vertex_is_plain(v)) continue;
            const geo_point e = arc_vertex_end_point(v);
            append_format(out, "G%02dX%.06fY%.06fI%.06fJ%.06f\r\nG04D1\r\n", v.end_angle > v.start_angle ? 3 : 2, e.x,
                          e.y, v.x - s.x, v.y - s.y);
        }
        // Closes the outline from the end of the last vertex to the start of the first.
        laser_line(out, first);
    }
}

}  // namespace dova::boardcore
