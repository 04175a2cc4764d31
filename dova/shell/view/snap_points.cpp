/*
 * Finds, stores and marks snap points, working in pixels for nearness to the cursor and in board
 * units for what is stored. Snapping tries the stored points first and asks boardcore for an
 * object's centre when none is near. The digit-key functions compute points over the selection and
 * pass them one by one through the same marker function, so they share its list and its limit. The
 * pixel positions are worked out from the board points at each search, so they follow the present
 * view.
 */
#include "shell/view/snap_points.h"

#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "tools/edit_shapes.h"
#include "tools/polygon_geometry.h"
#include "tools/tool_manager.h"

using dova::tools::device_point;
using dova::tools::tool_manager;

namespace {

// A stored point is taken within this many pixels both ways.
constexpr int32_t nearest_reach_px = 35;
// Above the largest sum the reach allows (35 + 35 = 70), so the first point within reach is always
// accepted.
constexpr int32_t nearest_start_bound = 30000;
// An object's centre farther than the snap width and this is not taken.
constexpr int32_t centre_slack_px = 2;
// Selections larger than this mark no grid: the outline walk would stall.
constexpr int32_t grid_selection_limit = 20;
// A side this much longer counts as the longer one.
constexpr double side_order_slack = 1.0001;
// Angles are kept in (-0.01, 179.99] [degrees].
constexpr double fold_low = -0.01;
constexpr double fold_high = 179.99;

// A rectangle turned by 180 degrees is the same rectangle, so half turns are dropped: 270 becomes
// 90 and 180 becomes 0. The range starts slightly below zero so that a rounding error such as
// -0.001 stays near 0 instead of jumping to almost 180.
void fold_angle(double& a) {
    while (a > fold_high) a -= 180.0;
    while (a <= fold_low) a += 180.0;
}

// The long side first, as the grid and the measured size read them.
void long_side_first(dova::tools::shape_measure& m) {
    // Swapping the sides needs a quarter turn to describe the same rectangle: 2 × 5 at 30 degrees
    // becomes 5 × 2 at 120.
    if (m.width < m.height) {
        std::swap(m.width, m.height);
        m.angle += 90.0;
    }
    fold_angle(m.angle);
}

// The span points into the list boardcore handed over and owns nothing. Too large a selection, an
// empty one and a missing list all come back empty, so callers need a single test.
std::span<const host_primitive> selected_objects(tool_manager& tools) {
    if (tools.selected_count > grid_selection_limit) return {};
    const void* list = nullptr;
    const int32_t n = tools.boardcore()._dova_select_obj_types(tools.work(), &list);
    if (n <= 0 || list == nullptr) return {};
    return {static_cast<const host_primitive*>(list), static_cast<std::size_t>(n)};
}

void draw_snap_mark(dova::tools::overlay_surface& o, device_point p) {
    o.DrawRubberLine({p.x - 6, p.y - 6}, {p.x + 7, p.y + 7});
    o.DrawRubberLine({p.x - 6, p.y + 6}, {p.x + 7, p.y - 7});
    const device_point corners[4] = {{p.x - 4, p.y - 4}, {p.x + 4, p.y - 4}, {p.x + 4, p.y + 4}, {p.x - 4, p.y + 4}};
    for (int i = 0; i < 4; ++i) o.DrawRubberLine(corners[i], corners[(i + 1) % 4]);
}

}  // namespace

// Both output arguments stay untouched when the answer is false. With the cursor at (100, 100), a
// point at (130, 110) sets the bound to 40, one at (105, 120) then wins with 25, and one at (136,
// 100) is skipped because 36 exceeds the reach.
bool FindNearestSnapPoint(const tool_manager& tools, device_point& device, geo_point& board) {
    if (tools.snap_points.empty()) return false;
    const std::vector<device_point> pixels = tools.to_device(tools.snap_points);
    int32_t bound = nearest_start_bound;
    // The size serves as "none found"; an index below it is valid in both lists, which run in the
    // same order.
    std::size_t found = pixels.size();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int32_t dx = std::abs(pixels[i].x - device.x);
        const int32_t dy = std::abs(pixels[i].y - device.y);
        if (dx > nearest_reach_px || dy > nearest_reach_px || dx + dy >= bound) continue;
        bound = dx + dy;
        found = i;
    }
    if (found == pixels.size()) return false;
    device = pixels[found];
    board = tools.snap_points[found];
    return true;
}

bool AddSnapMarker(tool_manager& tools, geo_point board) {
    draw_snap_mark(tools.overlay(), tools.to_device(board));
    if (tools.snap_points.size() >= tool_manager::max_snap_points) return false;
    tools.snap_points.push_back(board);
    return true;
}

bool SnapToObjectPoint(tool_manager& tools, device_point device, geo_point& board,
                       const std::function<void(geo_point)>& snapped) {
    device_point d = device;
    geo_point stored;
    if (FindNearestSnapPoint(tools, d, stored)) {
        tools.last_snap_point = stored;
        tools.host().MoveCursorToViewPoint(d);
        if (snapped) snapped(stored);
        return true;
    }
    const BoardcoreExportTable& core = tools.boardcore();
    void* const work = tools.work();
    const int32_t s = tools.snap_pixels();
    // The board length of s pixels.
    geo_point span[2] = {{0.0, 0.0}, {double(s), double(s)}};
    // Both ends are converted and then subtracted, so the view's origin cancels out and the scale
    // remains.
    core._DPtoLPx(work, span, 2);
    geo_point centre;
    if (!core._find_near_center_dova(work, &board, std::abs(span[1].x - span[0].x), &centre)) return false;
    board = centre;
    const device_point c = tools.to_device(centre);
    // Boardcore searched by a board length, so the centre is tested again in pixels on each axis.
    // With a snap width of 10, a centre 11 pixels away is taken and one 12 away is not.
    if (std::abs(device.x - c.x) >= s + centre_slack_px || std::abs(device.y - c.y) >= s + centre_slack_px) return false;
    tools.last_snap_point = centre;
    tools.host().MoveCursorToViewPoint(c);
    if (snapped) snapped(centre);
    return true;
}

std::optional<measured_size> MarkSelectionGrid(tool_manager& tools, int g) {
    const std::span<const host_primitive> objects = selected_objects(tools);
    // A grid needs two points a side, since the spacing divides by g - 1.
    if (objects.empty() || g < 2) return std::nullopt;
    dova::tools::shape_measure m;
    std::optional<measured_size> measured;
    if (objects.size() == 1) {
        if (dova::tools::ShapeCenterAndSize(true, objects.front(), m) <= 0) return std::nullopt;
    } else {
        // With several objects the first is measured just for the answer; m is then overwritten
        // with the rectangle about all outlines, so the sides must be saved before that.
        dova::tools::ShapeCenterAndSize(true, objects.front(), m);
        // The slack keeps nearly equal sides in place: 1.0 × 1.00005 is not swapped, 1.0 × 1.001
        // is.
        if (m.width * side_order_slack < m.height) {
            std::swap(m.width, m.height);
            m.angle += 90.0;
        }
        fold_angle(m.angle);
        measured = measured_size{m.width, m.height};
        std::vector<geo_point> outline;
        for (const host_primitive& o : objects) dova::tools::ShapeOutlinePoints(o, outline);
        const dova::tools::min_rect r = dova::tools::MinAreaRect(outline);
        m = {r.centre, r.width, r.height, r.angle};
    }
    long_side_first(m);
    std::vector<geo_point> grid;
    grid.reserve(static_cast<std::size_t>(g) * static_cast<std::size_t>(g));
    // The grid is laid out around the origin: g = 3 over 4 × 2 gives x at -2, 0, 2 and y at -1, 0,
    // 1. The rotation has to come before the shift to the centre, or the points would swing around
    // the board's origin.
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
            grid.push_back({i * m.width / (g - 1) - m.width / 2, j * m.height / (g - 1) - m.height / 2});
    dova::tools::RotatePointsAbout(grid, {0.0, 0.0}, m.angle);
    // The result is ignored: once the list is full, the remaining points are drawn but not stored.
    for (geo_point& p : grid) AddSnapMarker(tools, {p.x + m.centre.x, p.y + m.centre.y});
    return measured;
}

void MarkSelectionSamples(tool_manager& tools, int g) {
    const std::span<const host_primitive> objects = selected_objects(tools);
    if (objects.empty()) return;
    // Samples of all the objects are gathered before the first marker is added, in the order of
    // the selection list.
    std::vector<geo_point> samples;
    dova::tools::SampleEditObjPoints(objects, g, samples);
    for (geo_point p : samples) AddSnapMarker(tools, p);
}
