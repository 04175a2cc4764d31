#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/geo_types.h"
#include "services/ini_store.h"

struct TextTemplateSet;

// The marks that position a stencil or panel sheet in its frame: centre and
// angle lines just outside the board, a frame centred on the board (full,
// broken or four corner pieces, square or rounded) and where the text block
// goes. Only the geometry: the dialog hands the elements to boardcore.
// Lengths are inches.
namespace dova::dialogs::annotation {

enum class FrameStyle : int32_t { None = 0, FullBorder = 1, BrokenBorder = 2, FourCorners = 3, FrameFile = 4 };
enum class TextPosition : int32_t { BottomLeft = 1, Middle = 2, BottomRight = 3 };

inline constexpr int32_t frame_kind_polyline = 11;
inline constexpr int32_t frame_kind_arc_path = 15;

struct frame_request {
    geo_rect board;  // visible extents; x2 < x1 or y2 < y1 for an empty board
    double angle_line_length = 0.0;
    double centre_line_length = 0.0;
    double line_distance = 0.0;
    bool centre_lines = false;
    bool angle_lines = false;
    double length = 0.0;  // frame along x (the sign is dropped)
    double width = 0.0;   // along y
    double corner = 0.0;  // wanted corner radius; below 1e-6 square corners
    FrameStyle style = FrameStyle::None;
    int32_t breaks_x = 0;  // breaks in each horizontal side
    int32_t breaks_y = 0;  // in each vertical side
    double gap = 0.0;      // width of one break, with its sign
};

// One drawn item for the corner-lines layer: a polyline (points) or a path
// with arcs (arcs). The kind is positive for the first element of a run,
// which empties the layer and opens the undo step, negative for the rest.
struct frame_element {
    int32_t kind = frame_kind_polyline;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
};

enum class TextReference { Board, Lines, Frame };

struct frame_plan {
    bool empty_board = false;  // nothing at all is made
    std::vector<frame_element> elements;
    geo_rect reference;  // what the text block is placed against
    TextReference reference_kind = TextReference::Board;
    bool below = true;  // the text goes below the reference, false only against the frame
};

frame_plan PlanFrame(const frame_request& request);

// The corner radius a rounded frame gets: the wanted one, at most half of
// either side.
double FrameCornerRadius(double length, double width, double corner);

// The move that puts a text block of the given bounds against the reference.
geo_point TextBlockOffset(const geo_rect& reference, bool below, TextPosition position, const geo_rect& text);

// The frame style and text position of the dialog's radio buttons, in the
// order they are tested (a later ticked button wins for the style).
FrameStyle FrameStyleOfButtons(bool full, bool broken, bool corners, bool file);
TextPosition TextPositionOfButtons(bool middle, bool right);

// True when the frame file is a project (".dova" first found at the end of
// the name), false for a Gerber file.
bool IsProjectFrameFile(std::string_view file_name);

// The data boardcore takes for a polyline element: the pair (stroke width
// 0, height 0), then the points.
std::vector<geo_point> PolylineElementData(const frame_element& element);

// A frame side in inches: the side's field joined with the adjustment
// field, as typed in the display unit, without its sign.
double FrameSideInches(std::u16string_view side, std::u16string_view adjustment, double unit_factor);

// The centre and angle line settings of the template set, in inches.
struct frame_line_lengths {
    double angle = 0.0;
    double centre = 0.0;
    double distance = 0.0;
};
// The template set's number texts (display unit; their leading number, 0
// for none) divided by the unit factor.
frame_line_lengths LineLengthsOfTemplates(const TextTemplateSet& set, double unit_factor);
// Kept where the corner-lines tool reads them: "CDialog_form_addsideline"
// keys "a" (0), "b" (angle), "c" (distance) and "d" (centre).
void StoreLineLengths(CIni& env, const frame_line_lengths& lengths);

// The folder frame files are chosen from: "frame" in the user files.
std::filesystem::path FrameFolder();

// The names of the regular files in the folder, sorted; folders, links to
// folders, devices and the like are left out. Empty when the folder cannot
// be read.
std::vector<std::string> ListFrameFiles(const std::filesystem::path& folder);

// Reads a frame file onto the outline layer: a project (".dova") merges its
// items, anything else is read as Gerber. outline_items counts the outline
// layer's items after the read; progress goes to the Gerber read. Returns the message to show, empty when
// the frame landed: "Cannot read frame file" and the path when the reader
// failed or the outline layer holds nothing.
std::string ReadFrameFile(const BoardcoreExportTable& core, void* work, const std::filesystem::path& folder,
                          std::string_view name, void* reader_options, int32_t layer_row,
                          boardcore_progress_fn progress, const std::function<int32_t()>& outline_items);

// boardcore's add mode for the corner-lines layer.
inline constexpr int32_t corner_lines_add_mode = -3;

// What the window does around every element: make the two pad layers of a
// board without layers before it, refresh undo and redo after it.
struct frame_add_hooks {
    std::function<void()> before_each;
    std::function<void()> after_each;
};

// Adds the elements to the corner-lines layer, dark, in order; returns how
// many were handed over (none without the export).
int AddFrameElements(const BoardcoreExportTable& core, void* work, std::span<const frame_element> elements,
                     const frame_add_hooks& hooks);

}  // namespace dova::dialogs::annotation
