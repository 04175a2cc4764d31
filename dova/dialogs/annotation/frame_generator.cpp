/*
 * Plans the lines drawn around a board, namely centre marks, angle marks and a frame, and hands
 * them to the board core. PlanFrame works on numbers alone: it fills a list of elements and picks
 * the reference rectangle from which TextBlockOffset places the text. AddFrameElements then passes
 * the elements on in that order, which matters because the first one carries a positive kind and
 * the later ones a negative kind. A frame taken from a file bypasses the drawing and goes through
 * ReadFrameFile. The remaining functions turn dialog texts and button states into the request's
 * values.
 */
#include "dialogs/annotation/frame_generator.h"

#include <algorithm>
#include <cmath>

#include "common/boardcore_api.h"
#include "dialogs/annotation/text_template_set.h"
#include "dialogs/pads/shape_parameter.h"
#include "fs/fs.h"
#include "services/ini_store.h"
#include "services/window_number.h"

namespace dova::dialogs::annotation {

namespace {

constexpr double square_below = 1e-6;  // corner radius under which corners are square
constexpr double tiny = 1e-5;
constexpr double text_margin = 0.7874015748031497;  // 20 mm

class element_list {
public:
    explicit element_list(std::vector<frame_element>& out) : out_(out) {}

    void line(std::vector<geo_point> points) {
        frame_element& e = next(frame_kind_polyline);
        e.points = std::move(points);
    }
    void path(std::vector<arc_vertex> arcs) {
        frame_element& e = next(frame_kind_arc_path);
        e.arcs = std::move(arcs);
    }

private:
    // Only the first element of the whole plan keeps its kind positive, whichever shape it belongs
    // to, so the output vector must start out empty. The returned reference holds only until the
    // next element is added, which may move the storage.
    frame_element& next(int32_t kind) {
        frame_element& e = out_.emplace_back();
        e.kind = out_.size() == 1 ? kind : -kind;
        return e;
    }
    std::vector<frame_element>& out_;
};

// A plain point is a record with zero diameter and zero angles.
arc_vertex vertex(double x, double y) { return {0.0, x, y, 0.0, 0.0, 0.0}; }
// The position is the arc's centre, the size is stored as a diameter, and the angles are degrees
// counted anticlockwise from the right.
arc_vertex arc(double x, double y, double r, double from, double to) { return {0.0, x, y, 2.0 * r, from, to}; }

struct frame_box {
    double l, b, r, t, length, width;
};

void full_border(element_list& out, const frame_box& f, double corner) {
    if (corner < square_below) {
        out.line({{f.l, f.b}, {f.l, f.t}, {f.r, f.t}, {f.r, f.b}, {f.l, f.b}});
        return;
    }
    const double r = FrameCornerRadius(f.length, f.width, corner);
    // The arcs run anticlockwise from the bottom right, and the last vertex repeats the start of
    // the first arc, which closes the path.
    out.path({arc(f.r - r, f.b + r, r, 270, 360), arc(f.r - r, f.t - r, r, 0, 90), arc(f.l + r, f.t - r, r, 90, 180),
              arc(f.l + r, f.b + r, r, 180, 270), vertex(f.r - r, f.b)});
}

// Each side is cut by its breaks into one more piece than it has breaks. A length of 10 with two
// breaks of 0.5 gives sx = (10 - 1) / 3 = 3, so pieces run 0 to 3, 3.5 to 6.5 and 7 to 10. The
// pieces go clockwise from the bottom left.
void broken_square(element_list& out, const frame_box& f, int nx, int ny, double g) {
    // When the breaks would use up a side's whole length, both sides of that direction are left
    // out, which also keeps piece lengths from turning negative.
    const bool vertical = ny * g + tiny < f.width;
    const bool horizontal = nx * g + tiny < f.length;
    const double sy = (f.width - ny * g) / (ny + 1);
    const double sx = (f.length - nx * g) / (nx + 1);
    if (vertical)
        for (int k = 0; k <= ny; ++k) {
            const double y = f.b + k * (sy + g);
            out.line({{f.l, y}, {f.l, y + sy}});
        }
    if (horizontal)
        for (int k = 0; k <= nx; ++k) {
            const double x = f.l + k * (sx + g);
            out.line({{x, f.t}, {x + sx, f.t}});
        }
    if (vertical)
        for (int k = ny; k >= 0; --k) {
            const double y = f.b + k * (sy + g);
            out.line({{f.r, y + sy}, {f.r, y}});
        }
    if (horizontal)
        for (int k = nx; k >= 0; --k) {
            const double x = f.l + k * (sx + g);
            out.line({{x + sx, f.b}, {x, f.b}});
        }
}

void broken_rounded(element_list& out, const frame_box& f, double r, int nx, int ny, double g) {
    // Pieces are shared out between the arcs. With length 10, radius 1 and two breaks of 1, sx =
    // (10 - 2 - 2) / 3 = 2, so the bottom has pieces 1 to 3, 4 to 6 and 7 to 9.
    double sx = (f.length - 2.0 * r - nx * g) / (nx + 1);
    double sy = (f.width - 2.0 * r - ny * g) / (ny + 1);
    // Breaks that leave no room reduce the straight pieces to nothing, and the corner arcs remain.
    if (sx < tiny) sx = 0.0;
    if (sy < tiny) sy = 0.0;
    // A side without breaks runs whole into the next corner piece, which
    // then starts at the end of its own arc.
    out.path({ny == 0 ? vertex(f.l, f.b + r) : vertex(f.l, f.b + r + sy), arc(f.l + r, f.b + r, r, 180, 270),
              vertex(f.l + r + sx, f.b)});
    // The first and last piece of a side belong to the corner paths, so the loop draws just those
    // between: with two breaks, only k = 1.
    if (sx > tiny)
        for (int k = 1; k <= nx - 1; ++k) {
            const double x = f.l + r + k * (sx + g);
            out.line({{x, f.b}, {x + sx, f.b}});
        }
    out.path({nx == 0 ? vertex(f.r - r, f.b) : vertex(f.r - r - sx, f.b), arc(f.r - r, f.b + r, r, 270, 360),
              vertex(f.r, f.b + r + sy)});
    if (sy > tiny)
        for (int k = 1; k <= ny - 1; ++k) {
            const double y = f.b + r + k * (sy + g);
            out.line({{f.r, y}, {f.r, y + sy}});
        }
    out.path({ny == 0 ? vertex(f.r, f.t - r) : vertex(f.r, f.t - r - sy), arc(f.r - r, f.t - r, r, 0, 90),
              vertex(f.r - r - sx, f.t)});
    if (sx > tiny)
        for (int k = nx - 1; k >= 1; --k) {
            const double x = f.l + r + k * (sx + g);
            out.line({{x + sx, f.t}, {x, f.t}});
        }
    out.path({nx == 0 ? vertex(f.l + r, f.t) : vertex(f.l + r + sx, f.t), arc(f.l + r, f.t - r, r, 90, 180),
              vertex(f.l, f.t - r - sy)});
    if (sy > tiny)
        for (int k = ny - 1; k >= 1; --k) {
            const double y = f.b + r + k * (sy + g);
            out.line({{f.l, y + sy}, {f.l, y}});
        }
}

// Each corner reaches a quarter of the side in both directions.
void four_corners(element_list& out, const frame_box& f, double corner) {
    const double qx = f.length / 4.0, qy = f.width / 4.0;
    if (corner < square_below) {
        out.line({{f.l, f.t - qy}, {f.l, f.t}, {f.l + qx, f.t}});
        out.line({{f.r - qx, f.t}, {f.r, f.t}, {f.r, f.t - qy}});
        out.line({{f.r, f.b + qy}, {f.r, f.b}, {f.r - qx, f.b}});
        out.line({{f.l + qx, f.b}, {f.l, f.b}, {f.l, f.b + qy}});
        return;
    }
    const double r = FrameCornerRadius(f.length, f.width, corner);
    // The arc uses up part of that quarter: for length 8 and radius 0.5 the straight arm is 2 -
    // 0.5 = 1.5. A radius beyond the quarter leaves the arc with no arm.
    const double px = std::max(qx - r, 0.0), py = std::max(qy - r, 0.0);
    out.path({vertex(f.r - r - px, f.b), arc(f.r - r, f.b + r, r, 270, 360), vertex(f.r, f.b + r + py)});
    out.path({vertex(f.r, f.t - r - py), arc(f.r - r, f.t - r, r, 0, 90), vertex(f.r - r - px, f.t)});
    out.path({vertex(f.l + r + px, f.t), arc(f.l + r, f.t - r, r, 90, 180), vertex(f.l, f.t - r - py)});
    out.path({vertex(f.l, f.b + r + py), arc(f.l + r, f.b + r, r, 180, 270), vertex(f.l + r + px, f.b)});
}

}  // namespace

// Half of either side is the limit, so opposite arcs can meet but not overlap: a 10 by 4 frame
// with corner 3 gets radius 2.
double FrameCornerRadius(double length, double width, double corner) {
    return std::min({width / 2.0, corner, length / 2.0});
}

frame_plan PlanFrame(const frame_request& q) {
    frame_plan plan;
    const geo_rect& e = q.board;
    // An inverted rectangle stands for a board without contents. The plan then has no elements,
    // and callers can tell by the flag; a board of zero size still passes.
    if (e.x2 < e.x1 || e.y2 < e.y1) {
        plan.empty_board = true;
        return plan;
    }
    element_list out(plan.elements);
    const double d = q.line_distance, la = q.angle_line_length, lc = q.centre_line_length;
    // The marks sit on the board's rectangle widened by the line distance on all four sides.
    const double xl = e.x1 - d, yb = e.y1 - d, xr = e.x2 + d, yt = e.y2 + d;
    const double mx = (xl + xr) / 2.0, my = (yb + yt) / 2.0;
    // The first candidate wins as text reference: the marks' rectangle, then the frame, then the
    // board itself.
    bool have_reference = false;
    if (q.centre_lines || q.angle_lines) {
        plan.reference = {xl, yb, xr, yt};
        plan.reference_kind = TextReference::Lines;
        have_reference = true;
    }
    // Listed clockwise from the middle of the left side, and this order decides which mark becomes
    // the plan's first element. With a board from (0,0) to (10,6), distance 0.5 and angle length
    // 1, the top-left pair runs (-0.5,5.5) to (-0.5,6.5) and on to (0.5,6.5).
    struct mark {
        bool centre;
        geo_point p1, p2;
    } const marks[] = {
        {true, {xl + lc, my}, {xl, my}},    {false, {xl, yt - la}, {xl, yt}}, {false, {xl, yt}, {xl + la, yt}},
        {true, {mx, yt - lc}, {mx, yt}},    {false, {xr - la, yt}, {xr, yt}}, {false, {xr, yt}, {xr, yt - la}},
        {true, {xr - lc, my}, {xr, my}},    {false, {xr, yb + la}, {xr, yb}}, {false, {xr, yb}, {xr - la, yb}},
        {true, {mx, yb + lc}, {mx, yb}},    {false, {xl + la, yb}, {xl, yb}}, {false, {xl, yb}, {xl, yb + la}},
    };
    for (const mark& m : marks)
        if (m.centre ? q.centre_lines : q.angle_lines) out.line({m.p1, m.p2});

    // Signs of the entered sizes are dropped, and the frame is centred on the board itself,
    // independent of the line distance.
    const double lg = std::fabs(q.length), wd = std::fabs(q.width);
    const double cx = (e.x1 + e.x2) / 2.0, cy = (e.y1 + e.y2) / 2.0;
    const frame_box f{cx - lg / 2.0, cy - wd / 2.0, cx + lg / 2.0, cy + wd / 2.0, lg, wd};
    const double ch = std::fabs(q.corner);
    if (lg > tiny && wd > tiny && !have_reference) {
        plan.reference = {f.l, f.b, f.r, f.t};
        plan.reference_kind = TextReference::Frame;
        plan.below = false;
        have_reference = true;
        // With rounded corners the reference shrinks to the straight part of the bottom edge, so
        // that text is lined up with that and not with the arcs.
        if (ch >= square_below) {
            const double in = FrameCornerRadius(lg, wd, ch);
            plan.reference.x1 += in;
            plan.reference.x2 -= in;
        }
    }
    // Negative break counts mean none, which also keeps the divisors nx + 1 and ny + 1 at one or
    // more.
    const int nx = std::max(q.breaks_x, 0), ny = std::max(q.breaks_y, 0);
    switch (q.style) {
    case FrameStyle::FullBorder: full_border(out, f, ch); break;
    case FrameStyle::BrokenBorder:
        // Without breaks in either direction the border is drawn as one closed element rather than
        // as separate pieces.
        if (nx == 0 && ny == 0)
            full_border(out, f, ch);
        else if (ch < square_below)
            broken_square(out, f, nx, ny, q.gap);
        else
            broken_rounded(out, f, FrameCornerRadius(lg, wd, ch), nx, ny, q.gap);
        break;
    case FrameStyle::FourCorners: four_corners(out, f, ch); break;
    // These two styles add no frame elements, but marks already in the plan stay.
    case FrameStyle::None:
    case FrameStyle::FrameFile: break;
    }
    if (!have_reference) plan.reference = e;
    return plan;
}

geo_point TextBlockOffset(const geo_rect& reference, bool below, TextPosition position, const geo_rect& text) {
    const double tw = text.x2 - text.x1, th = text.y2 - text.y1;
    // The bottom-left value is the starting point, and the other positions replace it. For a
    // reference from x 0 to 10 and a text 4 wide, the middle gives dx = 3 and the right 10 - 4 -
    // 0.787 = 5.213.
    double dx = reference.x1 + text_margin - text.x1;
    if (position == TextPosition::Middle) dx = reference.x1 + (reference.x2 - reference.x1 - tw) / 2.0;
    if (position == TextPosition::BottomRight) dx = reference.x2 - tw - text_margin;
    const double dy = below ? reference.y1 - th - text_margin : reference.y1 + th + text_margin;
    return {dx, dy};
}

// If several buttons are set the last test wins, so file goes before corners, corners before
// broken and broken before full.
FrameStyle FrameStyleOfButtons(bool full, bool broken, bool corners, bool file) {
    FrameStyle style = FrameStyle::None;
    if (full) style = FrameStyle::FullBorder;
    if (broken) style = FrameStyle::BrokenBorder;
    if (corners) style = FrameStyle::FourCorners;
    if (file) style = FrameStyle::FrameFile;
    return style;
}

TextPosition TextPositionOfButtons(bool middle, bool right) {
    if (right) return TextPosition::BottomRight;
    return middle ? TextPosition::Middle : TextPosition::BottomLeft;
}

// The first ".dova" must end the name, in lower case: a.dova qualifies, a.dova.bak does not.
bool IsProjectFrameFile(std::string_view file_name) {
    const std::size_t at = file_name.find(".dova");
    return at != std::string_view::npos && at + 5 == file_name.size();
}

// A polyline is passed with a leading (0,0) record before its points, so a closed border of 5
// points goes out as 6.
std::vector<geo_point> PolylineElementData(const frame_element& element) {
    std::vector<geo_point> data{{0.0, 0.0}};
    data.insert(data.end(), element.points.begin(), element.points.end());
    return data;
}

namespace {

double inches_of(std::u16string_view text, double unit_factor) {
    std::string ascii;
    // Characters outside ASCII become a question mark, so the text keeps its length and such a
    // character cannot pass for a digit.
    for (char16_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const double v = LeadingDecimal(ascii);
    // The factor is units per inch: 50.8 at a factor of 25.4 gives 2 inches. A zero factor or a
    // non-finite number gives 0 instead of spreading into the geometry.
    return unit_factor != 0.0 && std::isfinite(v) ? v / unit_factor : 0.0;
}

}  // namespace

// The sign is dropped after side and adjustment have been combined, so the result is never
// negative.
double FrameSideInches(std::u16string_view side, std::u16string_view adjustment, double unit_factor) {
    const double v = std::fabs(window_number_combined(side, adjustment).value);
    return unit_factor != 0.0 && std::isfinite(v) ? v / unit_factor : 0.0;
}

frame_line_lengths LineLengthsOfTemplates(const TextTemplateSet& set, double unit_factor) {
    // The values fill the struct by position, so this order must follow its fields.
    return {inches_of(set.angle_line_length, unit_factor), inches_of(set.centre_line_length, unit_factor),
            inches_of(set.line_distance, unit_factor)};
}

// The keys do not follow the struct's order: "c" holds the distance and "d" the centre length.
void StoreLineLengths(CIni& env, const frame_line_lengths& lengths) {
    constexpr char section[] = "CDialog_form_addsideline";
    env.WriteDouble(section, "a", 0.0);
    env.WriteDouble(section, "b", lengths.angle);
    env.WriteDouble(section, "c", lengths.distance);
    env.WriteDouble(section, "d", lengths.centre);
}

std::filesystem::path FrameFolder() { return platform::user_files_folder() / "frame"; }

// A missing or unreadable folder gives an empty list, and an error on the way ends the listing
// with the names found so far. Sorting is needed because directory iteration has no defined order.
std::vector<std::string> ListFrameFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code kind_error;
        if (it->is_regular_file(kind_error) && !kind_error) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns an empty string on success and the failure message otherwise. The name's ending decides
// which reader runs, and a reader absent from the export table counts as a failure.
std::string ReadFrameFile(const BoardcoreExportTable& core, void* work, const std::filesystem::path& folder,
                          std::string_view name, void* reader_options, int32_t layer_row,
                          boardcore_progress_fn progress, const std::function<int32_t()>& outline_items) {
    const std::filesystem::path file = folder / std::string(name);
    const std::string path = file.string();
    const std::string failure = "Cannot read frame file " + path;
    constexpr int32_t gerber_type = 1;
    bool read = false;
    if (IsProjectFrameFile(name)) {
        if (core._add_file_to_lays) read = core._add_file_to_lays(work, path.c_str()) != 0;
    } else if (core._readGerbData_tolay) {
        // The Gerber reader takes its path in UTF-16, as the open command gives it.
        const std::u16string wide = file.u16string();
        read = core._readGerbData_tolay(work, wide.c_str(), progress, gerber_type, reader_options, layer_row) != 0;
    }
    // A reader's success is not enough: the outline must also hold items afterwards. Without an
    // outline_items callback the result is a failure.
    const bool landed = read && outline_items && outline_items() > 0;
    return landed ? std::string() : failure;
}

// Returns the number of elements handed over, or 0 when the export is absent. The optional hooks
// run around each single element, not around the whole batch.
int AddFrameElements(const BoardcoreExportTable& core, void* work, std::span<const frame_element> elements,
                     const frame_add_hooks& hooks) {
    if (!core._EDIT_bmp_gbr_add) return 0;
    constexpr int32_t dark = 1;
    int added = 0;
    for (const frame_element& e : elements) {
        if (hooks.before_each) hooks.before_each();
        // The sign only tells the first element from later ones, so the layout is chosen by the
        // absolute kind while the signed kind is passed on. For arcs the count is in arc records,
        // not in points.
        if (std::abs(e.kind) == frame_kind_arc_path) {
            // The export takes the arc records through its point pointer.
            core._EDIT_bmp_gbr_add(work, corner_lines_add_mode, reinterpret_cast<const geo_point*>(e.arcs.data()),
                                   static_cast<int32_t>(e.arcs.size()), e.kind, dark);
        } else {
            const std::vector<geo_point> data = PolylineElementData(e);
            core._EDIT_bmp_gbr_add(work, corner_lines_add_mode, data.data(), static_cast<int32_t>(data.size()), e.kind,
                                   dark);
        }
        ++added;
        if (hooks.after_each) hooks.after_each();
    }
    return added;
}

}  // namespace dova::dialogs::annotation
