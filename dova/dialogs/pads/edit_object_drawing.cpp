/*
 * Draws the edited entries as rubber outlines on the view's overlay: at their place in the edit
 * centre, at the cursor, or through the overlay's own preview. Board points are turned about the
 * origin in board units, converted to device pixels and only then shifted by a pixel offset taken
 * from the set's position. DrawAt does this for one entry, and the set functions choose the pen
 * and repeat it over the working entries. DrawEditCentreObjects also draws the marker lines and
 * runs the corner preview, which counts corners into the set.
 */
#include "dialogs/pads/edit_object_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "tools/arc_points.h"
#include "tools/plane_geometry.h"
#include "tools/tool_manager.h"

namespace {

using dova::tools::device_point;
using dova::tools::overlay_pen;
using dova::tools::overlay_pen_scope;
using dova::tools::overlay_surface;
using dova::tools::raster_mode;
using dova::tools::tool_manager;

// Gives 0 when the board core's table has no such entry, so round shapes then shrink to radius 0
// and the call is not made.
int32_t pixels(const tool_manager& view, double length) {
    const BoardcoreExportTable& core = view.boardcore();
    return core._LtoD ? core._LtoD(view.host().Work(), length) : 0;
}

device_point shifted(device_point p, device_point offset) { return {p.x + offset.x, p.y + offset.y}; }

// The turn has to come before the conversion, while the points are still relative to the origin
// the angle refers to. The board span is copied first, so the entry's points are not altered.
std::vector<device_point> device_points(const tool_manager& view, std::span<const geo_point> board, double angle,
                                        device_point offset) {
    std::vector<geo_point> turned(board.begin(), board.end());
    for (geo_point& p : turned) p = TurnAndMove(p, angle, {0.0, 0.0});
    std::vector<device_point> out = view.to_device(turned);
    for (device_point& p : out) p = shifted(p, offset);
    return out;
}

// A circle as two half arcs.
void circle(overlay_surface& o, device_point centre, int32_t radius) {
    o.DrawRubberArc(centre, radius, 0.0, 180.0);
    // The last two values are the start and the sweep, not start and end: this half begins at 180
    // and covers the next 180 degrees.
    o.DrawRubberArc(centre, radius, 180.0, 180.0);
}

// Corner 0 to 3, then 0 to 1, 1 to 2, 2 to 3.
void four_sides(overlay_surface& o, const device_point (&c)[4]) {
    o.DrawRubberLine(c[0], c[3]);
    o.DrawRubberLine(c[0], c[1]);
    o.DrawRubberLine(c[1], c[2]);
    o.DrawRubberLine(c[2], c[3]);
}

void band(overlay_surface& o, device_point a, device_point b, int32_t half_width) {
    dova::tools::device_corners c;
    // When no corners can be worked out the band is left out, and a track then shows just its two
    // end circles.
    if (!dova::tools::SquareEndLineCornersInt(a, b, half_width, c)) return;
    // Copied into a plain array because four_sides takes a reference to exactly four points.
    const device_point corners[4] = {c[0], c[1], c[2], c[3]};
    four_sides(o, corners);
}

// The closing side first, then each vertex to the next.
void closed(overlay_surface& o, const std::vector<device_point>& p) {
    if (p.size() < 3) return;
    o.DrawRubberLine(p.back(), p.front());
    for (std::size_t i = 1; i < p.size(); ++i) o.DrawRubberLine(p[i - 1], p[i]);
}

// Turns a missing list into an empty span. DrawAt checks only the count for polygons and point
// lists, so this is what keeps a null pointer from being read; the drawing loops then do nothing.
std::span<const geo_point> listed(const TmpEditEntry& e) {
    if (e.points == nullptr || e.count <= 0) return {};
    return {e.points, static_cast<std::size_t>(e.count)};
}

}  // namespace

// Subtracting the converted origin leaves a pure shift, since the points it is added to already
// contain the view's own origin. If the origin maps to (100, 200) and the position to (150, 180),
// the offset is (50, -20).
device_point EditDeviceOffset(const tool_manager& view, geo_point position) {
    const device_point p = view.to_device(position);
    const device_point o = view.to_device(geo_point{0.0, 0.0});
    return {p.x - o.x, p.y - o.y};
}

void DrawAt(const TmpEditEntry& entry, device_point offset, double angle, const tool_manager& view,
            overlay_surface& overlay) {
    // The polarity sign is dropped, so dark and clear entries get the same outline; unknown kinds
    // draw nothing.
    switch (std::abs(entry.kind)) {
    case host_kind_round: {
        const geo_point c{entry.x1, entry.y1};
        // The size is a diameter: it is converted whole and then halved in whole pixels, so 7
        // pixels give radius 3.
        circle(overlay, device_points(view, {&c, 1}, angle, offset)[0], pixels(view, entry.size) / 2);
        break;
    }
    case host_kind_rect: {
        const geo_point corners[] = {{entry.x1, entry.y1}, {entry.x2, entry.y1}, {entry.x2, entry.y2}, {entry.x1, entry.y2}};
        const std::vector<device_point> p = device_points(view, corners, angle, offset);
        const device_point c[4] = {p[0], p[1], p[2], p[3]};
        four_sides(overlay, c);
        break;
    }
    case host_kind_track: {
        const geo_point ends[] = {{entry.x1, entry.y1}, {entry.x2, entry.y2}};
        const std::vector<device_point> e = device_points(view, ends, angle, offset);
        const int32_t r = pixels(view, entry.size) / 2;
        // A track is drawn as its parts, two full end circles and the band between them, so the
        // inner lines show as well.
        circle(overlay, e[0], r);
        circle(overlay, e[1], r);
        band(overlay, e[0], e[1], r);
        break;
    }
    case host_kind_polygon:
        if (entry.count >= 3) closed(overlay, device_points(view, listed(entry), angle, offset));
        break;
    case host_kind_curve: {
        if (entry.arcs == nullptr || entry.count <= 0) break;
        const std::span<const arc_vertex> nodes(entry.arcs, static_cast<std::size_t>(entry.count));
        // Room for the largest number of points each node can yield. ArcPathToPoints returns how
        // many it really wrote, and just those are drawn.
        std::span<geo_point> buffer = dova::tools::ReservePointBuffer(nodes.size() * dova::tools::arc_node_max_points);
        const std::size_t n = dova::tools::ArcPathToPoints(nodes, buffer);
        if (n < 2) break;
        closed(overlay, device_points(view, buffer.first(n), angle, offset));
        break;
    }
    case host_kind_point_list: {
        // Fewer than three points are not drawn, though the chain itself is open: no line leads
        // from the last point back to the first.
        if (entry.count < 3) break;
        const std::vector<device_point> p = device_points(view, listed(entry), angle, offset);
        const int32_t g = std::max(pixels(view, entry.size), 1);
        // From 3 pixels up the width is shown with circles and bands, the radius rounded up: 5
        // pixels give 3. Thinner lists become plain single lines.
        if (g > 2) {
            const int32_t r = (g + 1) / 2;
            for (const device_point& q : p) circle(overlay, q, r);
            for (std::size_t i = 1; i < p.size(); ++i) band(overlay, p[i - 1], p[i], r);
        } else {
            for (std::size_t i = 1; i < p.size(); ++i) overlay.DrawRubberLine(p[i - 1], p[i]);
        }
        break;
    }
    default: break;
    }
}

void DrawEditCentreObjects(TmpEditObjSet& set, const tool_manager& view, overlay_surface& overlay,
                           const edit_centre_colours& colours, const corner_preview_hook& corner_preview) {
    // Leaves before anything is written, so cornerCount keeps its earlier value when there are no
    // sources.
    if (set.sources.empty()) return;
    // Whatever path the drawing takes, the view's pen comes back.
    const overlay_pen_scope scope(overlay, {colours.working, raster_mode::copy, edit_centre_pen_width});
    const device_point offset = EditDeviceOffset(view, set.position);
    for (const TmpEditEntry& e : set.Working()) DrawAt(e, offset, set.angle, view, overlay);
    if (set.showMarkers) {
        overlay.set_pen({colours.markers, raster_mode::copy, edit_centre_pen_width});
        const std::vector<device_point> m = view.to_device(set.markers);
        // Markers come in pairs, each pair one line: 0 to 1, then 2 to 3. An odd point at the end
        // is skipped. They are board positions already, so neither offset nor angle is applied.
        for (std::size_t k = 0; k + 1 < m.size(); k += 2) overlay.DrawRubberLine(m[k], m[k + 1]);
    }
    // Back to the working colour, as the markers may have changed the pen and the corner preview
    // draws with whatever is set.
    overlay.set_pen({colours.working, raster_mode::copy, edit_centre_pen_width});
    // Zeroed once before the loop because the hook gets the count by reference for every source in
    // turn. The preview walks the sources, not the working entries drawn above.
    set.cornerCount = 0;
    if (set.cornerPreview && corner_preview)
        for (const TmpEditEntry& source : set.sources) corner_preview(source, set.cornerCount, set.cornerSize);
}

corner_preview_hook CornerPreviewHook(std::function<corner_walk()> walk, const tool_manager& view,
                                      overlay_surface& overlay) {
    // The view and the overlay are held by reference and must outlive the returned hook; the walk
    // is moved in and belongs to it.
    return [walk = std::move(walk), &view, &overlay](const TmpEditEntry& source, int32_t& corners, double size) {
        // Asked again on every call, so a changed setting shows at the next redraw without making
        // a new hook. An empty walk function gives the default walk.
        corner_walk w = walk ? walk() : corner_walk{};
        w.outline = nullptr;
        // Replaces the line handler of the walk with one that draws on the overlay, and the
        // outline is cleared above, so this run serves the preview alone.
        w.line = [&view, &overlay](geo_point a, geo_point b) {
            overlay.DrawRubberLine(view.to_device(a), view.to_device(b));
        };
        ChamferEditObjCorners(source, corners, size, w);
    };
}

void DrawAtCursor(const TmpEditObjSet& set, const tool_manager& view, overlay_surface& overlay) {
    if (set.sources.empty()) return;
    // Set before the working entries are looked at and not put back here, so the overlay still has
    // this pen after the return, even when nothing was drawn.
    overlay.set_pen(cursor_outline_pen);
    const std::span<const TmpEditEntry> working = set.Working();
    if (working.empty()) return;
    const device_point offset = EditDeviceOffset(view, set.position);
    for (const TmpEditEntry& e : working) DrawAt(e, offset, set.angle, view, overlay);
}

void DrawPreview(const TmpEditObjSet& set, device_point cursor, const tool_manager& view, overlay_surface& overlay) {
    if (set.sources.empty()) return;
    // The overlay gets the position twice, in board units and as a pixel offset, next to the
    // cursor in device pixels. The set's angle is not passed.
    overlay.DrawEditPreviewShapes(cursor, set.Working(), set.position, EditDeviceOffset(view, set.position));
}
