#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fake_host.h"
#include "image_compare.h"

namespace dova::test {

// Paints what the fake host received, in order, black on white without
// antialiasing, over the same window as render_with_gerbv: dark items ink,
// clear items erase. An aperture is its dark primitives minus the clear
// ones that follow them; a trace is its aperture swept along the path
// (round for circles, the swept rectangle for rectangles).
QImage paint_host(const fake_host& host, const render_window& window);

// A window around the host's bounds with a margin, at most max_px on the
// longer side and at most max_dpi.
render_window window_around(const geo_rect& bounds, int max_px = 1600, double max_dpi = 2000);

// One item of a drawing a test made from its own reading of a file
// [inch]: a stroke with round ends and joins, or a polygon filled dark or
// cleared.
struct reference_item {
    std::string layer;
    std::string what;  // "stroke", "fill" or "cut"
    double width = 0;
    std::vector<geo_point> points;
    // Where further outlines of a fill or cut begin in points: the area is
    // then what an odd number of its outlines enclose.
    std::vector<std::size_t> starts;
};

// Reads lines "layer<TAB>what<TAB>width<TAB>x y<TAB>x y..." as a reference
// drawing, a field "|" starting another outline of the same area; lines
// with fewer fields are passed over.
std::vector<reference_item> parse_reference_drawing(const std::string& text);

// The reference items of one layer painted in order as paint_host paints,
// black on white without antialiasing; strokes narrower than
// least_stroke_width [inch] are drawn that wide.
QImage paint_reference(const std::vector<reference_item>& items, const std::string& layer, const render_window& window,
                       double least_stroke_width = 0);

// What the host received on one of its layers, only the items of the
// given kinds, painted as paint_host paints.
QImage paint_host_layer(const fake_host& host, int layer, std::initializer_list<host_item::kind> kinds,
                        const render_window& window);
// The same for the items a test picks; strokes narrower than
// least_stroke_width [inch] are drawn that wide.
QImage paint_host_items(const fake_host& host, const std::function<bool(const host_item&)>& wanted,
                        const render_window& window, double least_stroke_width = 0);

// Bounds of every point of the reference drawing.
geo_rect reference_bounds(const std::vector<reference_item>& items);

struct gerbv_comparison {
    std::string error;  // gerbv could not render the file
    test::image_difference difference;
    double share = 0;   // differing / inked: the share of the drawn pixels that differ
    double dpi = 0;
};

// Paints what the host received over a window around it (a small window at
// the origin when it received nothing), renders the file with gerbv over the
// same window and compares the two, edges left out. When more than
// max_share differs, both pictures are kept under render-failures/ in the
// working folder, named after `name`.
gerbv_comparison compare_with_gerbv(const fake_host& host, const std::filesystem::path& file,
                                    const std::string& name, double max_share);

}  // namespace dova::test
