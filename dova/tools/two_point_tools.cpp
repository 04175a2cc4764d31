/*
 * Turns clicks into circles, rectangles, obrounds and a zoom box, and shows the unfinished figure
 * under the cursor. Points are held twice, in board units for the shape and in pixels for the
 * rubber band, and OnViewChanged() recomputes the pixels from the board points. A click either
 * stores a point or finishes the figure; mouse moves go through move_figure() and drawing is gated
 * by figure_pass(). The rounded rectangle and the circle of the panel width stay ready after a
 * shape without a new activation, most others call Activate() again, and the zoom box returns to
 * the default tool.
 */
#include "tools/two_point_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "services/main_settings.h"
#include "tools/tool_manager.h"
#include "tools/wide_format_p.h"

namespace dova::tools {

namespace {

// The three-point circle's fallback on the diameter adds nothing this small [inches].
constexpr double min_fallback_radius = 1e-5;

// Half circles and quarter arcs in the view's own angles (y down).
constexpr double right_deg = 0.0;
// Angles grow clockwise on the screen, so an arc from down_deg over half_turn runs down, left, up
// and forms a left-hand cap.
constexpr double down_deg = 90.0;
constexpr double left_deg = 180.0;
constexpr double up_deg = 270.0;
constexpr double half_turn = 180.0;
constexpr double quarter_turn = 90.0;

// Integer division drops the half pixel: 3 and 6 give 4.
device_point midpoint(device_point a, device_point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The circle on the diameter a-b, as the rubber band shows it.
void draw_diameter_circle(overlay_surface& o, device_point a, device_point b) {
    // Converting to double before subtracting avoids integer overflow. Ends at (0,0) and (30,40)
    // are 50 apart and give a radius of 25; a fraction is cut off.
    draw_rubber_circle(o, midpoint(a, b), static_cast<int32_t>(std::hypot(double(b.x) - a.x, double(b.y) - a.y) / 2));
}

}  // namespace

// --- the two-click state ---

void two_point_tool::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    // The cursor cross is drawn regardless; the figure needs the consent of figure_pass().
    if (figure_pass(figure_shown())) draw_figure(o);
}

// After a zoom the stored pixels no longer match the board, so both are derived again from the
// board points, which a change of view leaves alone.
void two_point_tool::OnViewChanged() {
    first_device_ = manager().to_device(first_board_);
    current_device_ = manager().to_device(current_board_);
}

void two_point_tool::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void two_point_tool::OnMouseMove(device_point device, geo_point board, bool, bool) {
    // The change is handed over as a callable instead of being made here, so move_figure() decides
    // when the new point takes effect in relation to its own work.
    move_figure([&] { SetCursorPoint(device, board); });
}

// Drops a pending first point without adding a shape, then leaves the tool.
void two_point_tool::OnRButtonUp(device_point, geo_point, bool, bool) {
    has_first_ = false;
    manager().SelectDefaultTool();
}

void two_point_tool::take_first(device_point device, geo_point board) {
    first_device_ = device;
    first_board_ = board;
    has_first_ = true;
}

// --- circle by centre and point ---

figure_marker& dova_doing_addround2p::marker() const {
    // A function-local static gives this class one marker, shared by its instances and apart from
    // those of the other tools. The same pattern recurs in each marker() below.
    static figure_marker m;
    return m;
}

void dova_doing_addround2p::Activate() {
    dova_doing_now::Activate();
    has_first_ = false;
    prompt_and_repaint(u"tipaddround2p", u"start", u"Add Circle: Center Point...  rightdown to cancle");
}

void dova_doing_addround2p::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt_and_repaint(u"tipaddround2p", u"second", u"Add Circle: Point on circle...  rightdown to cancle");
        return;
    }
    // A circle is passed as its centre and a point on its rim, so the second click is used as it
    // is.
    const geo_point shape[2] = {first_board_, board};
    add_shape(shape, shape_circle);
    // Activating again clears the first point and brings back the opening prompt, so the next
    // click starts another circle.
    Activate();
    repaint();
}

void dova_doing_addround2p::draw_figure(overlay_surface& o) {
    const double dx = double(current_device_.x) - first_device_.x;
    const double dy = double(current_device_.y) - first_device_.y;
    const double sq = dx * dx + dy * dy;
    // Distances below the threshold are drawn with radius 0; others are cut to whole pixels.
    draw_rubber_circle(o, first_device_, sq < zero_length_sq ? 0 : static_cast<int32_t>(std::sqrt(sq)));
    tool_manager& t = manager();
    // The text is skipped on the erase pass, which removes an old figure and has no new value to
    // report.
    if (overlay_phase == overlay_erase || !t.tips_on()) return;
    // Measured between board points, not pixels, so the shown radius does not depend on the zoom.
    const double r = std::hypot(current_board_.x - first_board_.x, current_board_.y - first_board_.y);
    t.host().SetInfoText(u"r:" + fixed_text(r * t.settings().DisplayUnitFactor, 3));
}

// --- circle of the panel width ---

figure_marker& dova_doing_addroundww::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addroundww::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    armed_ = true;
    prompt_and_repaint(u"tipaddroundww", u"first", u"Add Circle: Width ... ...");
}

void dova_doing_addroundww::OnLButtonUp(device_point, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    const double w = line_width();
    // Half the width is the radius: a width of 0.02 at (1,1) gives the rim point (1.01,1). There
    // is no first point to wait for, so each click adds a circle.
    const geo_point shape[2] = {board, {board.x + w / 2, board.y}};
    add_shape(shape, shape_circle);
    if (manager().tips_on()) manager().host().SetInfoText(u"Add Circle: Width ...");
    repaint();
}

void dova_doing_addroundww::draw_figure(overlay_surface& o) {
    draw_rubber_circle(o, current_device_, to_pixels(line_width() / 2));
}

// --- the three-click state ---

void three_point_tool::OnViewChanged() {
    const std::vector<device_point> d = manager().to_device(board_);
    // Copies as many points as board_ holds, so device_ must be at least that long. Slots not yet
    // clicked are converted too; count_ tells which ones matter.
    std::copy(d.begin(), d.end(), device_.begin());
    current_device_ = manager().to_device(current_board_);
}

void three_point_tool::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void three_point_tool::OnMouseMove(device_point device, geo_point board, bool, bool) {
    move_figure([&] { SetCursorPoint(device, board); });
}

// Stores the first two clicks and returns true. The third returns false and changes nothing, which
// tells the caller to finish the figure with that click and the two stored points.
bool three_point_tool::take_point(device_point device, geo_point board) {
    if (active_ && count_ >= 2) return false;
    // A new figure starts from slot 0 whatever count the previous one left behind.
    if (!active_) count_ = 0;
    active_ = true;
    device_[static_cast<std::size_t>(count_)] = device;
    board_[static_cast<std::size_t>(count_)] = board;
    ++count_;
    return true;
}

// --- circle through three points ---

figure_marker& dova_doing_addround3p::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addround3p::Activate() {
    dova_doing_now::Activate();
    reset();
    prompt_and_repaint(u"tipaddround3p", u"first", u"Add Circle: Side Point..");
}

void dova_doing_addround3p::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (take_point(device, board)) {
        prompt_and_repaint(u"tipaddround3p", u"second", u"Add Circle: Side Point..");
        return;
    }
    geo_point c;
    double r = 0.0;
    if (!CircleFrom3Points(board, board_[0], board_[1], c, r)) {
        // Collinear or coincident: the circle on the first-to-last diameter.
        c = {(board_[0].x + board.x) / 2, (board_[0].y + board.y) / 2};
        // Clicks at (0,0), (1,0) and (2,0) lie on a line and give centre (1,0) with radius 1. The
        // middle click plays no part here.
        r = std::hypot(board.x - board_[0].x, board.y - board_[0].y) / 2;
    }
    // Applies to fitted circles as well. If the first and last clicks coincide, the fallback
    // radius is 0 and no shape is added, yet the tool still starts afresh.
    if (r > min_fallback_radius) {
        const geo_point shape[2] = {c, {c.x + r, c.y}};
        add_shape(shape, shape_circle);
    }
    Activate();
    repaint();
}

void dova_doing_addround3p::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    // Before the first click there is no point to draw from, so the overlay ends with the cursor
    // cross.
    if (!figure_pass(active_) || count_ < 1) return;
    device_point c;
    int32_t r = 0;
    // With one stored point the band is the circle on the diameter to the cursor. With two it is
    // the circle through all three, falling back to that same diameter when no circle fits, as the
    // final click does.
    if (count_ == 2 && CircleFrom3PointsInt(current_device_, device_[0], device_[1], c, r))
        draw_rubber_circle(o, c, r);
    else
        draw_diameter_circle(o, device_[0], current_device_);
}

// --- rectangle ---

figure_marker& dova_doing_addrect2p::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addrect2p::Activate() {
    dova_doing_now::Activate();
    // Each activation returns to plain rectangles, so a command wanting the outline must set the
    // flag after activating the tool.
    manager().rect_outline_only = false;
    has_first_ = false;
    prompt_and_repaint(u"tipaddrect2p", u"start", u"Add Rectangle: First corner..  rightdown to cancle");
}

void dova_doing_addrect2p::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt(u"tipaddrect2p", u"second", u"Add Rectangle: second corner...  rightdown to cancle");
        repaint();
        return;
    }
    const double x1 = first_board_.x, y1 = first_board_.y;
    const double x2 = board.x, y2 = board.y;
    // Must be read before Activate() below, which clears the flag.
    const bool outline = manager().rect_outline_only;
    if (outline) {
        // A closed zero-width polyline round the rectangle from the second corner.
        const geo_point shape[6] = {{0, 0}, {x2, y2}, {x2, y1}, {x1, y1}, {x1, y2}, {x2, y2}};
        add_shape(shape, shape_polyline);
    } else {
        const geo_point shape[2] = {{x1, y1}, {x2, y2}};
        add_shape(shape, shape_rectangle);
    }
    Activate();
    // The outline variant holds until a command activates the tool again.
    manager().rect_outline_only = outline;
    repaint();
}

void dova_doing_addrect2p::draw_figure(overlay_surface& o) {
    o.DrawRubberRect(first_device_, current_device_);
    tool_manager& t = manager();
    if (overlay_phase == overlay_erase || !t.tips_on()) return;
    const double u = t.settings().DisplayUnitFactor;
    // Absolute differences make the sizes positive whichever corner was clicked first.
    t.host().SetInfoText(u"dx:" + fixed_text(std::abs(first_board_.x - current_board_.x) * u, 3) + u",dy:" +
                         fixed_text(std::abs(first_board_.y - current_board_.y) * u, 3));
}

// --- zoom rectangle ---

figure_marker& dova_doing_recthome::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_recthome::Activate() {
    dova_doing_now::Activate();
    has_first_ = false;
}

void dova_doing_recthome::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    if (!has_first_) {
        take_first(device, board);
        return;
    }
    tool_manager& t = manager();
    // Ordered as low x, low y, high x, high y, so any two opposite corners will do: (3,1) and
    // (1,2) give 1, 1, 3, 2.
    const double box[4] = {std::min(first_board_.x, board.x), std::min(first_board_.y, board.y),
                           std::max(first_board_.x, board.x), std::max(first_board_.y, board.y)};
    t.boardcore()._zoom_areas(t.work(), box);
    // The zoom changes the board core's view, so the picture has to be rebuilt as well as
    // repainted.
    t.RedrawBoard();
    has_first_ = false;
    t.SelectDefaultTool();
    first_device_ = device;
    first_board_ = board;
}

void dova_doing_recthome::draw_figure(overlay_surface& o) { o.DrawRubberRect(first_device_, current_device_); }

// --- obround ---

figure_marker& dova_doing_addoblong2p::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addoblong2p::Activate() {
    dova_doing_now::Activate();
    has_first_ = false;
    prompt(u"tipaddoblong2p", u"first", u"Add Oblong: First corner...  rightdown to cancle");
    repaint();
}

void dova_doing_addoblong2p::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt(u"tipaddoblong2p", u"second", u"Add Oblong: second conner...  rightdown to cancle");
        repaint();
        return;
    }
    const geo_point shape[2] = {first_board_, board};
    add_shape(shape, shape_obround);
    Activate();
    repaint();
}

void dova_doing_addoblong2p::draw_figure(overlay_surface& o) {
    device_point a = first_device_;
    device_point b = current_device_;
    const int32_t dx = std::abs(a.x - b.x);
    const int32_t dy = std::abs(a.y - b.y);
    // The longer side decides where the round ends go. Corners (10,10) and (110,50) give r = 20,
    // straight lines from x = 30 to 90 at y = 10 and 50, and caps centred on (30,30) and (90,30).
    // A square box takes the other branch, where the lines shrink to a point or a pixel and the
    // caps form a circle.
    if (dx > dy) {
        const int32_t r = dy / 2;
        // With a as the left end, adding r to it and subtracting r from b both move inwards. The y
        // values may stay crossed, since they are used symmetrically.
        if (a.x > b.x) std::swap(a, b);
        const int32_t y = (a.y + b.y) / 2;
        o.DrawRubberLine({a.x + r, a.y}, {b.x - r, a.y});
        o.DrawRubberLine({a.x + r, b.y}, {b.x - r, b.y});
        o.DrawRubberArc({a.x + r, y}, r, down_deg, half_turn);
        o.DrawRubberArc({b.x - r, y}, r, up_deg, half_turn);
    } else {
        const int32_t r = dx / 2;
        // The same ordering for the upright case: a becomes the upper end.
        if (a.y > b.y) std::swap(a, b);
        const int32_t x = (a.x + b.x) / 2;
        o.DrawRubberLine({a.x, a.y + r}, {a.x, b.y - r});
        o.DrawRubberLine({b.x, a.y + r}, {b.x, b.y - r});
        o.DrawRubberArc({x, a.y + r}, r, left_deg, half_turn);
        o.DrawRubberArc({x, b.y - r}, r, right_deg, half_turn);
    }
}

// --- rounded rectangle ---

figure_marker& dova_doing_addrect2pRound::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addrect2pRound::Activate() {
    dova_doing_now::Activate();
    has_first_ = false;
    show_width_panel();
    prompt(u"tipaddrect2pR", u"start", u"Add Rectangle: First corner..  rightdown to cancle");
    repaint();
}

void dova_doing_addrect2pRound::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!has_first_) {
        take_first(device, board);
        prompt(u"tipaddrect2pR", u"second", u"Add Rectangle: second corner..  rightdown to cancle");
        repaint();
        return;
    }
    const double r = line_width();
    // The panel width serves as the corner radius here, given for both x and y, and is passed on
    // without the limit that draw_figure() applies to its preview.
    const geo_point shape[3] = {first_board_, board, {r, r}};
    add_shape(shape, shape_rounded_rectangle);
    // Stays current: no new activation, so the panel stays as it is.
    has_first_ = false;
    prompt(u"tipaddrect2pR", u"start", u"Add Rectangle: First corner..  rightdown to cancle");
    repaint();
}

void dova_doing_addrect2pRound::draw_figure(overlay_surface& o) {
    // Sorting the edges lets the figure be drawn the same way from any pair of opposite corners.
    const int32_t left = std::min(first_device_.x, current_device_.x);
    const int32_t right = std::max(first_device_.x, current_device_.x);
    const int32_t top = std::min(first_device_.y, current_device_.y);
    const int32_t bottom = std::max(first_device_.y, current_device_.y);
    const int32_t dx = right - left;
    const int32_t dy = bottom - top;
    int32_t r = std::abs(to_pixels(line_width()));
    // The second test works on the result of the first, so the radius ends at no more than half
    // the shorter side. With a 100 by 30 box and r = 20, the first test leaves 20 and the second
    // gives 15.
    if (2 * r >= dx) r = dx / 2;
    if (2 * r >= dy) r = dy / 2;
    o.DrawRubberLine({left + r, top}, {right - r, top});
    o.DrawRubberLine({right, top + r}, {right, bottom - r});
    o.DrawRubberLine({right - r, bottom}, {left + r, bottom});
    o.DrawRubberLine({left, bottom - r}, {left, top + r});
    // Each quarter starts where one side ends and turns clockwise to the next: the top left corner
    // runs from left to up.
    o.DrawRubberArc({left + r, top + r}, r, left_deg, quarter_turn);
    o.DrawRubberArc({right - r, top + r}, r, up_deg, quarter_turn);
    o.DrawRubberArc({right - r, bottom - r}, r, right_deg, quarter_turn);
    o.DrawRubberArc({left + r, bottom - r}, r, down_deg, quarter_turn);
}

}  // namespace dova::tools
