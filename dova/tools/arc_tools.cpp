#include "tools/arc_tools.h"

#include <cmath>

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

constexpr double full_turn = 360.0;
// End clicks closer than this are one point [inches]: the same bound under
// which no circle is found through them.
constexpr double coincident_ends_in = 1e-9;

// From a0 to a1 or from a1 to a0, whichever passes the third point: a
// positive cross product of (p1 - p2) and (p0 - p2) puts it on the way from
// a1 to a0. The end is lifted by a turn to lie above the start.
arc_ends order_ends(double a0, double a1, double cross) {
    arc_ends e = cross > 0 ? arc_ends{a1, a0} : arc_ends{a0, a1};
    if (e.end < e.start) e.end += full_turn;
    return e;
}

template <class P>
double cross_at(P p0, P p1, P p2) {
    return (double(p1.y) - p2.y) * (double(p0.x) - p2.x) - (double(p0.y) - p2.y) * (double(p1.x) - p2.x);
}

// Three arcs about a centre: the pen's centre line and both of its edges.
void draw_pen_arcs(overlay_surface& o, device_point centre, int32_t r, int32_t h, double from, double to) {
    draw_screen_arc(o, centre, r, from, to);
    draw_screen_arc(o, centre, r + h, from, to);
    if (h < r) draw_screen_arc(o, centre, r - h, from, to);
}

// A click and the line to the cursor with the pen's outline, while the arc
// has no circle yet.
void draw_pen_segment(overlay_surface& o, device_point first, device_point cursor, int32_t h) {
    o.DrawRubberLine(cursor, first);
    if (cursor == first) return;
    draw_rubber_circle(o, first, h);
    device_corners c;
    if (FlatEndLineCornersInt(first, cursor, h, c)) draw_outline(o, c);
}

}  // namespace

arc_ends ArcEndsThrough(geo_point centre, geo_point p0, geo_point p1, geo_point p2) {
    return order_ends(LineAngleDeg(centre, p0), LineAngleDeg(centre, p1), cross_at(p0, p1, p2));
}

// --- three-point arc ---

figure_marker& dova_doing_addarc3p::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addarc3p::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    reset();
    prompt_and_repaint(u"tipaddarc3p", u"first", u"Add arc : 3Point  ... ...");
}

void dova_doing_addarc3p::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (take_point(device, board)) {
        prompt(u"tipaddarc3p", u"first", u"Add arc : 3Point  ... ...");
        repaint();
        return;
    }
    const double w = line_width();
    const geo_point p0 = board_[0], p1 = board_[1];
    geo_point c;
    double r = 0.0;
    if (CircleFrom3Points(board, p0, p1, c, r)) {
        const arc_ends e = ArcEndsThrough(c, p0, p1, board);
        const geo_point shape[3] = {c, {e.start, e.end}, {w, 2 * r}};
        add_shape(shape, shape_arc);
    } else if (std::hypot(p1.x - p0.x, p1.y - p0.y) >= coincident_ends_in) {
        // No circle through the clicks: the arc's limit, the straight line
        // between its ends.
        const geo_point shape[3] = {{w, w}, p0, p1};
        add_shape(shape, shape_polyline);
    }
    Activate();
    manager().RedrawBoard();
}

void dova_doing_addarc3p::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    const int32_t h = to_pixels(line_width()) / 2;
    draw_rubber_circle(o, current_device_, h);
    if (!figure_pass(active_) || count_ < 1) return;
    if (count_ == 2) {
        const device_point d0 = device_[0], d1 = device_[1];
        draw_rubber_circle(o, d1, h);
        if (d0 != d1) draw_rubber_circle(o, d0, h);
        device_point c;
        int32_t r = 0;
        if (CircleFrom3PointsInt(current_device_, d0, d1, c, r)) {
            // Screen y runs down: the cross product changes its sign.
            const arc_ends e = order_ends(ScreenAngleDeg(c, d0), ScreenAngleDeg(c, d1), -cross_at(d0, d1, current_device_));
            draw_pen_arcs(o, c, r, h, e.start, e.end);
            return;
        }
    }
    draw_pen_segment(o, device_[0], current_device_, h);
}

// --- arc by centre, start and end ---

figure_marker& dova_doing_addarccenterangle::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addarccenterangle::Activate() {
    dova_doing_now::Activate();
    show_width_panel();
    reset();
    prompt_and_repaint(u"tipaddarccc", u"first", u"Add arc : center start end  ... ...");
}

void dova_doing_addarccenterangle::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    current_board_ = board;
    remember_click(board);
    if (!active_ || count_ < 2) {
        // A second click on the centre's pixel would give no radius.
        if (active_ && count_ == 1 && device == device_[0]) return;
        take_point(device, board);
        repaint();
        prompt_and_repaint(u"tipaddarccc", u"first", u"Add arc : center start end  ... ...");
        return;
    }
    const double w = line_width();
    const geo_point c = board_[0], s = board_[1];
    const double a = LineAngleDeg(c, s);
    const double b = LineAngleDeg(c, board);
    // The end click only gives the direction; in the start's direction the arc is a full turn.
    const double end = a < b ? b : b + full_turn;
    const geo_point shape[3] = {c, {a, end}, {w, 2 * std::hypot(s.x - c.x, s.y - c.y)}};
    add_shape(shape, shape_arc);
    reset();
    prompt(u"tipaddarccc", u"first", u"Add arc : center start end  ... ...");
    repaint();
}

void dova_doing_addarccenterangle::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    const int32_t h = to_pixels(line_width()) / 2;
    draw_rubber_circle(o, current_device_, h);
    if (!figure_pass(active_) || count_ < 1) return;
    const device_point c = device_[0];
    if (count_ == 1) {
        const int32_t r = pixel_distance(c, current_device_);
        draw_rubber_circle(o, c, r);
        if (h < r) draw_rubber_circle(o, c, r - h);
        draw_rubber_circle(o, c, r + h);
        return;
    }
    draw_rubber_circle(o, device_[1], h);
    const int32_t r = pixel_distance(c, device_[1]);
    const double m = ScreenAngleDeg(c, device_[1]);
    const double t = ScreenAngleDeg(c, current_device_);
    const device_point on_circle{static_cast<int32_t>(c.x + std::cos(t * deg_to_rad) * r),
                                 static_cast<int32_t>(c.y - std::sin(t * deg_to_rad) * r)};
    draw_rubber_circle(o, on_circle, h);
    draw_pen_arcs(o, c, r, h, m, t);
}

}  // namespace dova::tools
