/*
 * Works out how printed pages lie over the board, and loads and stores the print options.
 * LayOutPages turns the board's extent, the paper, the margin and the page mode into a flat list
 * of points, two per line segment: four edges for a page, then the strokes of its number. The
 * first point of a page carries the page number and its other points carry 0, which is how
 * PrintPages finds where a page starts. The remaining functions convert between inches and the
 * text of the dialog's fields.
 */
#include "dialogs/checks/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/host_primitive.h"
#include "text/text.h"
#include "tools/text_outlines.h"

using dova::tools::print_frame_point;

namespace {

// A smaller board counts as empty [inches].
constexpr double board_extent_min = 1e-5;
constexpr double inch_factor = 1.0;
constexpr double mm_factor = 25.4;
constexpr double mil_factor = 1000.0;
// A unit factor names its unit when it lies this close.
constexpr double unit_match = 1.0;
// Far below a printer's dot, far above the rounding of a sum of page sizes
// [inches].
constexpr double page_step_slack = 1e-9;

// The decimals a length shows in the unit, or -1 when the unit is none of
// inch, mm and mil.
int decimals_of(double unit_factor) {
    // The three factors lie more than 2 apart, so at most one can match. A factor of 2.54 is 1.54
    // away from the inch and matches none.
    if (std::fabs(unit_factor - inch_factor) < unit_match) return 3;
    if (std::fabs(unit_factor - mm_factor) < unit_match) return 1;
    if (std::fabs(unit_factor - mil_factor) < unit_match) return 0;
    return -1;
}

std::u16string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // Widening byte by byte is enough because a formatted number is plain ASCII.
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

void add_segment(std::vector<print_frame_point>& frames, geo_point a, geo_point b, int32_t page = 0) {
    frames.push_back({a.x, a.y, page});
    frames.push_back({b.x, b.y, 0});
}

// PrintPages relies on this order of corners. The first of the eight edge points is the lower left
// corner, its origin for an upright page; the eighth is the lower right corner, from which it
// derives the origin of a rotated one.
void add_page(std::vector<print_frame_point>& frames, double x0, double y0, double x1, double y1, int32_t page,
              const text_polylines_fn& outline) {
    add_segment(frames, {x0, y0}, {x0, y1}, page);
    add_segment(frames, {x0, y0}, {x1, y0});
    add_segment(frames, {x1, y1}, {x0, y1});
    add_segment(frames, {x1, y1}, {x1, y0});
    const std::string number = std::to_string(page);
    AddPageNumberOutline(frames, std::u16string(number.begin(), number.end()), {(x0 + x1) / 2, (y0 + y1) / 2},
                         x1 - x0, y1 - y0, outline);
}

}  // namespace

print_paper PaperOf(const ui::print_metrics& m) {
    // Keeps a device without a resolution or a printable area from causing a division by zero.
    // Otherwise 4800 dots at 600 per inch give 8 inches.
    if (m.dpi_x <= 0 || m.dpi_y <= 0 || m.horz_res <= 0 || m.vert_res <= 0) return {};
    return {static_cast<double>(m.horz_res) / m.dpi_x, static_cast<double>(m.vert_res) / m.dpi_y};
}

std::u16string PrintLengthText(double inches, double unit_factor) {
    const int decimals = decimals_of(unit_factor);
    // A unit that is not recognised still gets a text, with three decimals; PaperSizeText returns
    // an empty one instead. Half an inch at factor 25.4 shows as 12.7.
    return fixed(inches * unit_factor, decimals < 0 ? 3 : decimals);
}

std::u16string PaperSizeText(print_paper paper, double unit_factor) {
    const int decimals = decimals_of(unit_factor);
    if (decimals < 0) return {};
    return fixed(paper.width * unit_factor, decimals) + u" X " + fixed(paper.height * unit_factor, decimals) + u" ";
}

double PrintNumber(std::u16string_view text) {
    // The number's characters are ASCII; anything else ends it.
    std::string ascii;
    for (char16_t c : text) {
        if (c >= 0x80) break;
        ascii.push_back(static_cast<char>(c));
    }
    // Reads the leading number and ignores the rest: "2.5x" gives 2.5, and a text without a number
    // gives 0. An overflow to infinity also becomes 0 below.
    const double value = std::strtod(ascii.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// A margin of up to a fifth of the shorter side is kept; a larger one is lowered to a third of
// what it leaves between the margins. Both limits use the margin passed in: 2 on 8 by 10 paper
// gives 4/3 across and 6/3 down, so the result is 1.333.
double ClampMargin(double margin, print_paper paper) {
    double m = margin;
    const double across = (paper.width - 2 * margin) / 3;
    if (across < m) m = across;
    const double down = (paper.height - 2 * margin) / 3;
    if (m > down) m = down;
    return m;
}

print_paper PageArea(print_paper paper, double margin, bool rotate) {
    // The paper is passed by value, so the caller's sides are not swapped. Paper of 8 by 10 with a
    // margin of 0.5 gives 9 by 7 when rotated.
    if (rotate) std::swap(paper.width, paper.height);
    return {paper.width - 2 * margin, paper.height - 2 * margin};
}

bool BoardHasExtent(const geo_rect& board) {
    // Both sides must be long enough, which also turns away a rectangle with crossed corners and
    // keeps the divisions by the board's sides from meeting zero.
    return board.x2 - board.x1 >= board_extent_min && board.y2 - board.y1 >= board_extent_min;
}

double FittedScale(print_paper area, const geo_rect& board) {
    if (!BoardHasExtent(board)) return 0.0;
    // Paper inches per board inch, limited by the tighter direction: an area of 7 by 9 over a
    // board of 14 by 9 gives 0.5.
    return std::min(area.width / (board.x2 - board.x1), area.height / (board.y2 - board.y1));
}

std::vector<std::vector<geo_point>> PageNumberPolylines(std::u16string_view text) {
    int32_t faces = 0;
    dova::tools::GetFontFaceList(faces);
    if (faces <= 0) return {};
    // A view need not end in a null character, and the service gets bare pointers, so the text is
    // copied first.
    const std::u16string line(text);
    const char16_t* lines[] = {line.c_str()};
    int32_t count = 0;
    // Takes the second font face, or the first when there is only one.
    const host_primitive* entries = dova::tools::TextOutlineService(
        std::min<int32_t>(1, faces - 1), print_number_outline_size, 0.0, lines, 1, &count, false);
    std::vector<std::vector<geo_point>> polylines;
    for (int32_t i = 0; entries != nullptr && i < count; ++i) {
        const host_primitive& e = entries[i];
        if (e.kind != dova::tools::outline_kind_line || e.points == nullptr || e.count <= 0) continue;
        polylines.emplace_back(e.points, e.points + e.count);
    }
    return polylines;
}

void AddPageNumberOutline(std::vector<print_frame_point>& frames, std::u16string_view text, geo_point centre,
                          double page_width, double page_height, const text_polylines_fn& outline) {
    if (!outline) return;
    const std::vector<std::vector<geo_point>> lines = outline(text);
    // The limits start crossed, so that the first point sets all four and a text without points
    // leaves them crossed.
    double x1 = std::numeric_limits<double>::max(), y1 = x1;
    double x2 = -x1, y2 = -x1;
    for (const auto& l : lines)
        for (const geo_point& p : l) {
            x1 = std::min(x1, p.x), y1 = std::min(y1, p.y);
            x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
        }
    // A box without width or height would divide by zero in the scale below, so such a text adds
    // nothing.
    if (x2 < x1 || y2 <= y1 || x2 <= x1) return;
    // The number fills at most half the page each way without being distorted. An outline 2 wide
    // and 1 high on a page of 7 by 9 gets min(4.5, 1.75) = 1.75 and becomes 3.5 by 1.75.
    const double k = std::min(0.5 * page_height / (y2 - y1), 0.5 * page_width / (x2 - x1));
    const geo_point mid{(x1 + x2) / 2, (y1 + y2) / 2};
    const auto place = [&](geo_point p) { return geo_point{centre.x + (p.x - mid.x) * k, centre.y + (p.y - mid.y) * k}; };
    // These points keep page number 0, so PrintPages does not take a stroke for a new page.
    for (const auto& l : lines)
        for (std::size_t i = 1; i < l.size(); ++i) add_segment(frames, place(l[i - 1]), place(l[i]));
}

print_layout LayOutPages(const print_layout_request& r, const text_polylines_fn& outline) {
    print_layout out;
    const geo_rect& b = r.board;
    if (!BoardHasExtent(b)) return out;
    // Set before the mode is looked at, so a layout can be laid and still have no pages, as with a
    // custom scale that is too small.
    out.laid = true;
    const print_paper area = PageArea(r.paper, r.margin, r.rotate);
    const geo_point centre{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
    const auto centred_page = [&](double w, double h) {
        add_page(out.frames, centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2, 1, outline);
        out.pages = 1;
    };
    switch (r.mode) {
    case page_fitted: {
        const double k = FittedScale(area, b);
        // Dividing by the scale turns the paper area into board inches: 7 by 9 at 0.5 covers 14 by
        // 18.
        if (k > 0) centred_page(area.width / k, area.height / k);
        break;
    }
    case page_one_to_one: centred_page(area.width, area.height); break;
    case page_custom: {
        // Written as a negation so that a scale that is not a number is turned away too.
        if (!(r.scale >= print_scale_min)) break;
        const double w = area.width * r.scale;
        const double h = area.height * r.scale;
        // A page without size would never leave the board.
        if (!(w > 0) || !(h > 0)) break;
        // Pages are counted from the corner, so that a board a whole number
        // of pages across gets no sliver column from rounding.
        for (int32_t column = 0; b.x1 + column * w < b.x2 - page_step_slack; ++column)
            for (int32_t row = 0; b.y2 - row * h > b.y1 + page_step_slack; ++row) {
                // Pages run down a column from the board's top edge, then on to the next column to
                // the right. Pages of 7 by 9 on a board of 14 by 20 make two columns of three,
                // with page 4 at the top of the second.
                const double x = b.x1 + column * w;
                const double y = b.y2 - row * h;
                // Tested before a page is added, so a board that needs exactly the largest number
                // of pages still counts as covered.
                if (out.pages == print_pages_max) {
                    out.not_covered = true;
                    return out;
                }
                ++out.pages;
                add_page(out.frames, x, y - h, x + w, y, out.pages, outline);
            }
        break;
    }
    }
    return out;
}

namespace {
constexpr const char* setting_section = "CDialog_print_setting";
constexpr const char* line_section = "CDialog_print";
}  // namespace

void print_settings::Load(CIni& ini) {
    const dova::services::ini_batch<CIni> once(ini);
    min_line_px = std::max(1, ini.GetInt(line_section, "linewidth_min_pix", 3));
    margin = ini.GetDouble(setting_section, "pagesidewhite", 0.3937007874015748);
    const int type = ini.GetInt(setting_section, "pagetype", 1);
    // Values other than 0 and 1 are read as the custom mode. Store writes the enum's own number,
    // so page_fitted must stay 0 and page_one_to_one 1.
    mode = type == 0 ? page_fitted : type == 1 ? page_one_to_one : page_custom;
    colour = ini.GetInt(setting_section, "color", 1) != 0;
    mirror = ini.GetInt(setting_section, "mirror", 1) != 0;
    rotate = ini.GetInt(setting_section, "rotate", 1) != 0;
    file_name = ini.GetInt(setting_section, "fnadd", 1) != 0;
    scale_in_footer = ini.GetInt(setting_section, "scaladd", 1) != 0;
    // The scale is kept as text, so the field and the footer show it as it was typed.
    scale = dova::platform::gbk_to_utf16(ini.GetString(setting_section, "scale", "1.0"));
}

// The least line width is only read by Load and not written back here.
void print_settings::Store(CIni& ini) const {
    const dova::services::ini_batch<CIni> once(ini);
    ini.WriteDouble(setting_section, "pagesidewhite", margin);
    ini.WriteInt(setting_section, "pagetype", static_cast<int>(mode));
    ini.WriteString(setting_section, "scale", dova::platform::utf16_to_gbk(scale));
    ini.WriteInt(setting_section, "color", colour ? 1 : 0);
    ini.WriteInt(setting_section, "mirror", mirror ? 1 : 0);
    ini.WriteInt(setting_section, "rotate", rotate ? 1 : 0);
    ini.WriteInt(setting_section, "fnadd", file_name ? 1 : 0);
    ini.WriteInt(setting_section, "scaladd", scale_in_footer ? 1 : 0);
}
