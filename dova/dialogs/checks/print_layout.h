#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "services/ini_store.h"
#include "tools/tool_host.h"
#include "ui/print_device.h"

// The pages of a print laid over the board, without a window: the paper a
// printer offers, the margin, the three page modes and the page frames the
// board view shows and the print job prints. Lengths are inches; texts the
// user sees are in the display unit.

enum print_page_mode : int32_t { page_fitted = 0, page_one_to_one = 1, page_custom = 2 };

// A custom scale below this lays out no page.
inline constexpr double print_scale_min = 0.02;
// More pages than this are not laid out, the board is then not covered.
inline constexpr int32_t print_pages_max = 50;
// The page numbers drawn in the frames are outlines of this size.
inline constexpr double print_number_outline_size = 80.0;

// The printable area [inches]; zero when there is no printer.
struct print_paper {
    double width = 0.0;
    double height = 0.0;
    bool valid() const { return width > 0.0 && height > 0.0; }
};
print_paper PaperOf(const ui::print_metrics& m);

// A length in the display unit: "%.3f" for inch, "%.1f" for mm, "%.0f" for
// mil (the factor matched within 1), "%.3f" for any other factor.
std::u16string PrintLengthText(double inches, double unit_factor);
// "W X H " in the display unit, the same formats; empty for a factor that
// is neither inch, mm nor mil.
std::u16string PaperSizeText(print_paper paper, double unit_factor);
// The leading number of a text, 0 when it starts with none.
double PrintNumber(std::u16string_view text);

// The margin a typed one becomes: no more than a third of what the paper
// leaves across or down after both margins.
double ClampMargin(double margin, print_paper paper);

// The paper less the margins; the rotated paper exchanges its sides first.
print_paper PageArea(print_paper paper, double margin, bool rotate);
// Paper inches per board inch of the fitted page, 0 for an empty board.
double FittedScale(print_paper area, const geo_rect& board);
bool BoardHasExtent(const geo_rect& board);

// Outlines of a text as polylines (board units, any size): what the page
// numbers are drawn from.
using text_polylines_fn = std::function<std::vector<std::vector<geo_point>>(std::u16string_view text)>;
// The page number outlines from the installed faces (the second face of the
// list, the first when there is one face only).
std::vector<std::vector<geo_point>> PageNumberPolylines(std::u16string_view text);

// Appends the text's outline segments to the frames, centred, filling at
// most half the page across and down; every point has page number 0.
void AddPageNumberOutline(std::vector<dova::tools::print_frame_point>& frames, std::u16string_view text,
                          geo_point centre, double page_width, double page_height, const text_polylines_fn& outline);

struct print_layout_request {
    print_paper paper;
    double margin = 0.0;
    bool rotate = false;
    print_page_mode mode = page_one_to_one;
    double scale = 1.0;  // board length per paper length, custom mode only
    geo_rect board;
};

struct print_layout {
    bool laid = false;  // false: the board has no extent, the frames stay as they were
    std::vector<dova::tools::print_frame_point> frames;
    int32_t pages = 0;
    // The custom scale needs more pages than are laid out.
    bool not_covered = false;
};

// The frames of the pages: per page its rectangle as four segments (eight
// points, the first, its lower left corner, carrying the page number; the
// eighth its lower right corner), then its number's outline. Custom pages
// go down each column from the board's upper left, then to the next column.
print_layout LayOutPages(const print_layout_request& request, const text_polylines_fn& outline);

// The settings the dialog opens with and keeps.
struct print_settings {
    int32_t min_line_px = 3;                   // at least 1
    double margin = 0.3937007874015748;        // 1 cm [inches]
    print_page_mode mode = page_one_to_one;
    bool colour = true;
    bool mirror = true;  // kept only: printing does not mirror
    bool rotate = true;
    bool file_name = true;
    bool scale_in_footer = true;
    std::u16string scale = u"1.0";

    // Reads each value, storing the default of a missing key.
    void Load(CIni& ini);
    void Store(CIni& ini) const;
};
