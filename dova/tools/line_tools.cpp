/*
 * Turns mouse clicks into polygons and wide lines on the board. Each tool keeps the cursor twice,
 * as a device point for the overlay and as a board point for the geometry; mouse moves refresh
 * both, DrawOverlay shows the unfinished figure from them, and the finishing click passes board
 * points to add_shape. Activate must run before the first click, since it drops points left from
 * an earlier use. A shape_polyline starts with a width pair, while a shape_polygon holds corners
 * alone.
 */
#include "tools/line_tools.h"

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

// With fewer vertices than these minimums the right button leaves the tool instead of adding a
// shape.
constexpr std::size_t polygon_min_vertices = 3;
constexpr std::size_t polyline_min_vertices = 2;

}  // namespace

// --- the vertex list ---

void point_list_tool::OnViewChanged() { current_device_ = manager().to_device(current_board_); }

void point_list_tool::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

// remember_click gets the raw click, while the list gets the constrained point; the two can differ
// in the 45-degree mode.
void point_list_tool::append_vertex(device_point device, geo_point board) {
    current_board_ = board;
    remember_click(board);
    geo_point p = board;
    // The first vertex has no predecessor to be constrained to, and back() on an empty list would
    // be undefined.
    if (!vertices_.empty() && mode45_ == 1) p = ConstrainTo45(p, vertices_.back());
    vertices_.push_back(p);
    current_device_ = device;
    active_ = true;
    // The cursor ends on the stored vertex, so a redraw before the next mouse move does not
    // stretch the figure to the raw click.
    current_board_ = p;
}

bool point_list_tool::OnKeyUp(uint32_t key, bool, bool) {
    return switch_45_mode(key, mode45_, current_device_, current_board_);
}

// --- polygon ---

figure_marker& dova_doing_addpolygon::marker() const {
    static figure_marker m;
    return m;
}

// Also run by OnRButtonUp after a finished polygon, so every new polygon starts with the 45-degree
// mode off.
void dova_doing_addpolygon::Activate() {
    dova_doing_now::Activate();
    reset();
    mode45_ = 0;
    prompt_and_repaint(u"tipaddpol", u"start", u"Add Polygon: corners. space   rightdown to cancle");
}

void dova_doing_addpolygon::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    // The new corner changes the figure on the screen: the old one is erased
    // first, so that the first edge does not vanish with the second corner.
    move_figure([&] { append_vertex(device, board); });
    // Up to the second corner the right button still cancels, so the start prompt stays; from the
    // third on it closes the polygon.
    if (vertices_.size() < polygon_min_vertices) return;
    prompt(u"tipaddpol", u"second", u"Add Polygon: corners. space   rightdown to restart");
    repaint();
}

void dova_doing_addpolygon::OnMouseMove(device_point device, geo_point board, bool, bool) {
    move_figure([&] {
        SetCursorPoint(device, board);
        // The board point alone is constrained. DrawOverlay derives the end of its lines from it,
        // while the cross stays at the mouse.
        if (!vertices_.empty() && mode45_ == 1) current_board_ = ConstrainTo45(current_board_, vertices_.back());
    });
}

void dova_doing_addpolygon::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    if (!figure_pass(active_) || vertices_.empty()) return;
    // Corners are kept in board points and converted on each pass, so they stay in place on the
    // board when the view changes.
    const std::vector<device_point> v = manager().to_device(vertices_);
    const device_point now = manager().to_device(current_board_);
    // Three vertices give two fixed edges here, then one line from the first and one from the last
    // vertex to the cursor.
    for (std::size_t i = 1; i < v.size(); ++i) o.DrawRubberLine(v[i - 1], v[i]);
    // The closed polygon with the cursor as its next corner.
    if (v.size() > 1) o.DrawRubberLine(v.front(), now);
    // With a single vertex, front and back are the same point, and this is the one line drawn.
    o.DrawRubberLine(v.back(), now);
}

void dova_doing_addpolygon::OnRButtonUp(device_point, geo_point, bool, bool) {
    if (vertices_.size() < polygon_min_vertices) {
        manager().SelectDefaultTool();
        return;
    }
    // The shape must be added before the list is cleared, as it is built from that list.
    add_shape(vertices_, shape_polygon);
    vertices_.clear();
    Activate();
    prompt(u"tipaddpol", u"start", u"Add Polygon: corners. space   rightdown to cancle");
    repaint();
}

// --- round-pen polyline ---

figure_marker& dova_doing_addRoundLinPs::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addRoundLinPs::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    reset();
    prompt_and_repaint(u"tipaddrlineps", u"first", u"Add Lines: Point... space   rightdown to cancle");
    mode45_ = 0;
}

void dova_doing_addRoundLinPs::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    append_vertex(device, board);
    // Later clicks just extend the list; the next mouse move passes the longer list to the
    // preview.
    if (vertices_.size() == 1) prompt_and_repaint(u"tipaddrlineps", u"start2", u"Add Lines: Point... space   rightdown cancle");
}

// The preview is drawn over a fresh copy of the board picture: there is no
// erase pass.
void dova_doing_addRoundLinPs::OnMouseMove(device_point device, geo_point board, bool, bool) {
    current_device_ = device;
    current_board_ = board;
    if (!vertices_.empty() && mode45_ == 1) {
        // Both cursor positions are constrained here, because the preview takes the board point
        // and the device point together and they must name the same place.
        current_board_ = ConstrainTo45(board, vertices_.back());
        current_device_ = manager().to_device(current_board_);
    }
    // DrawOverlay is called directly, so the phase is set by hand: left at overlay_erase, it would
    // return without drawing.
    overlay_phase = overlay_draw;
    DrawOverlay();
    overlay_phase = overlay_idle;
}

void dova_doing_addRoundLinPs::DrawOverlay() {
    if (overlay_phase == overlay_erase) return;
    manager().overlay().DrawWideLinePreview(vertices_, current_board_, current_device_);
}

void dova_doing_addRoundLinPs::OnRButtonUp(device_point, geo_point, bool, bool) {
    if (vertices_.size() < polyline_min_vertices) {
        manager().SelectDefaultTool();
        return;
    }
    // The width is read once, at the right click, and holds for the whole line.
    const double w = line_width();
    std::vector<geo_point> shape;
    shape.reserve(vertices_.size() + 1);
    // The first point is no vertex but the pen width in x and y, so three vertices make a shape of
    // four points.
    shape.push_back({w, w});
    shape.insert(shape.end(), vertices_.begin(), vertices_.end());
    add_shape(shape, shape_polyline);
    // Unlike Activate, reset leaves mode45_ alone, so the 45-degree mode carries over to the next
    // polyline.
    reset();
    prompt(u"tipaddrlineps", u"first", u"Add Lines: Point... space   rightdown to cancle");
    repaint();
}

// --- round line ---

figure_marker& dova_doing_addRoundLine::marker() const {
    static figure_marker m;
    return m;
}

// An unfinished first point is dropped, but mode45_ keeps its value from the last use.
void dova_doing_addRoundLine::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    has_first_ = false;
    prompt_and_repaint(u"tipaddrline2p", u"start", u"Add Line: Point...   rightdown to cancle");
}

void dova_doing_addRoundLine::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt_and_repaint(u"tipaddrline2p", u"second", u"Add Line: Point....   rightdown to cancle");
        return;
    }
    // The stored end is constrained in board points again, because the click brings a fresh
    // unconstrained position.
    if (mode45_ == 1) current_board_ = ConstrainTo45(current_board_, first_board_);
    const double w = line_width();
    const geo_point shape[3] = {{w, w}, first_board_, current_board_};
    add_shape(shape, shape_polyline);
    // The next click starts a separate line; it does not continue from the end of this one.
    has_first_ = false;
    repaint();
    prompt_and_repaint(u"tipaddrline2p", u"start", u"Add Line: Point....   rightdown to cancle");
}

void dova_doing_addRoundLine::OnMouseMove(device_point device, geo_point board, bool, bool) {
    move_figure([&] {
        SetCursorPoint(device, board);
        if (!has_first_ || mode45_ != 1) return;
        // Device and board points are each constrained against their own first point, since
        // DrawOverlay works in pixels and the added shape in board points.
        current_device_ = ConstrainTo45(current_device_, first_device_);
        current_board_ = ConstrainTo45(current_board_, first_board_);
    });
}

void dova_doing_addRoundLine::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    // The pen of the rubber band, selected for the whole figure.
    overlay_pen_scope pen(o, o.pen());
    // Half the pen in whole pixels: a width of 5 pixels gives 2. The two half circles show the pen
    // at the cursor even before the first click.
    const int32_t h = to_pixels(line_width()) / 2;
    o.DrawRubberHalfCircle(current_device_, h, 0.0);
    o.DrawRubberHalfCircle(current_device_, h, 180.0);
    if (!figure_pass(has_first_)) return;
    o.DrawRubberHalfCircle(first_device_, h, 0.0);
    o.DrawRubberHalfCircle(first_device_, h, 180.0);
    if (current_device_ == first_device_) return;
    // With a half width below 2 pixels, or when no corners can be computed, a plain centre line
    // stands in for the outline.
    device_corners c;
    if (h > 1 && FlatEndLineCornersInt(first_device_, current_device_, h, c))
        draw_outline(o, c);
    else
        o.DrawRubberLine(first_device_, current_device_);
}

bool dova_doing_addRoundLine::OnKeyUp(uint32_t key, bool, bool) {
    return switch_45_mode(key, mode45_, current_device_, current_board_);
}

// --- flat-ended wide line ---

figure_marker& dova_doing_addRectLine::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addRectLine::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    has_first_ = false;
    prompt_and_repaint(u"tipaddrecline", u"first", u"Add Width Line:Point  ... ...");
}

void dova_doing_addRectLine::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt_and_repaint(u"tipaddrecline", u"second", u"Add Width Line:Point  ... ...");
        return;
    }
    line_corners corners;
    // Too narrow a line has no corners, and nothing is added for it.
    if (FlatEndLineCorners(first_board_, board, line_width() / 2, corners)) add_shape(corners, shape_polygon);
    // Cleared even when no shape was added, so the next click is a first point again.
    has_first_ = false;
    prompt(u"tipaddrecline", u"first", u"Add Width Line:Point  ... ...");
    repaint();
}

void dova_doing_addRectLine::OnRButtonUp(device_point, geo_point, bool, bool) {
    has_first_ = false;
    if (manager().host().ToolOptionPanelExists()) manager().host().ShowToolOptionPanel(false);
    manager().SelectDefaultTool();
}

void dova_doing_addRectLine::draw_figure(overlay_surface& o) {
    const int32_t h = to_pixels(line_width()) / 2;
    const device_point a = first_device_;
    // Without a second point the line has no direction, so a square of twice h is shown: h = 5
    // gives sides of 10 pixels.
    if (current_device_ == a) {
        o.DrawRubberRect({a.x - h, a.y - h}, {a.x + h, a.y + h});
        return;
    }
    device_corners c;
    if (h < 2 || !FlatEndLineCornersInt(a, current_device_, h, c))
        o.DrawRubberLine(a, current_device_);
    else
        draw_outline(o, c);
}

}  // namespace dova::tools
