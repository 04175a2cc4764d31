/*
 * Previews a row of pads or the window's template set at the cursor and changes the pad parameters
 * from the keyboard. Mouse moves and keys write the shared pad state, and a draw pass copies that
 * state before drawing from it, so that the erase pass can repeat the same figure after the state
 * has changed. The row is first built in board inches about the origin, then turned, converted to
 * pixels and shifted to the cursor. Left clicks and key releases go to the window, and do nothing
 * without one.
 */
#include "tools/image_pad_tool.h"

#include <algorithm>
#include <cmath>

#include "tools/drawing_tool.h"
#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

constexpr double full_turn = 360.0;
// Fractions added before a stored double is read as a whole number, so a
// value typed as 2 that reads back as 1.9999 stays 2.
constexpr double shape_rounding = 0.1;
constexpr double count_rounding = 0.2;
// An angle of 89.95 is read as 90, but 89.5 is read as 89: this makes up for small errors and does
// not round to the nearest degree.
constexpr double angle_rounding = 0.1;
// Below this count the gap keys leave the gap alone.
constexpr double least_gap_count = 0.8;
// A gap below this [inches] counts as none: a count key then makes it one
// pad width.
constexpr double least_gap = 0.01;
// The upright band of the size keys [whole degrees, folded to a half turn].
constexpr int32_t upright_from = 46;
// Both limits belong to the band, so 45 and 135 degrees do not count as upright.
constexpr int32_t upright_to = 134;
// The cursor keeps this far from the view's edges [pixels].
constexpr int32_t near_edge_px = 3;
constexpr int32_t far_edge_px = 2;

constexpr uint32_t vk_a = 'A';
constexpr uint32_t vk_b = 'B';
constexpr uint32_t vk_r = 'R';

bool placing(int32_t mode) { return mode >= image_pad_place_first && mode <= image_pad_place_last; }
// The range test works because the virtual key codes of left, up, right and down follow one
// another.
bool is_arrow(uint32_t key) { return key >= vk_left && key <= vk_down; }

// The pad centres on the x axis, symmetric about 0.
std::vector<double> pad_offsets(int32_t k, double spacing) {
    // An even row has no pad at 0: 4 pads at spacing 1 lie at 0.5, -0.5, 1.5 and -1.5. An odd row
    // starts with the middle pad: 3 pads lie at 0, 1 and -1.
    std::vector<double> x;
    if (k % 2 == 0) {
        for (int32_t i = 0; i < k / 2; ++i) x.insert(x.end(), {(i + 0.5) * spacing, -(i + 0.5) * spacing});
    } else {
        x.push_back(0.0);
        for (int32_t i = 1; i <= k / 2; ++i) x.insert(x.end(), {i * spacing, -i * spacing});
    }
    return x;
}

void add_box(std::vector<geo_point>& out, double cx, double cy, double half_w, double half_h) {
    // The corners go round the box in order, because the drawing code takes the points four at a
    // time as one closed outline.
    out.insert(out.end(), {{cx - half_w, cy - half_h},
                           {cx + half_w, cy - half_h},
                           {cx + half_w, cy + half_h},
                           {cx - half_w, cy + half_h}});
}

}  // namespace

pad_row_figure PadRowFigure(const image_pad_state& pad) {
    pad_row_figure f;
    f.shape = static_cast<int32_t>(pad.shape + shape_rounding);
    // A count below 1 still gives one pad, which also keeps the division by n below valid. With
    // count 3, gap 0.3 and width 0.1 the spacing is 0.3 / 3 + 0.1 = 0.2, so the centres lie at 0,
    // 0.2 and -0.2.
    const int32_t n = std::max(static_cast<int32_t>(pad.count + count_rounding), 1);
    f.pads = std::min(n, image_pad_max_count);
    f.spacing = pad.gap / n + pad.width;
    const double w = pad.width, h = pad.height;
    for (double x : pad_offsets(f.pads, f.spacing)) {
        switch (f.shape) {
        case image_pad_rectangle: add_box(f.rects, x, 0.0, w / 2, h / 2); break;
        case image_pad_obround:
            if (w <= h) {
                // The end circles sit half the difference of the sides from the middle. For width
                // 2 and height 6 the reach is 2 and the radius 1, so the circles at y = 2 and y =
                // -2 touch the ends at 3 and -3.
                const double reach = h / 2 - w / 2;
                // A square obround is one circle: two circles drawn on one
                // another with the inverting pen would cancel out.
                if (reach == 0.0) {
                    f.centres.push_back({x, 0.0});
                    break;
                }
                f.centres.insert(f.centres.end(), {{x, reach}, {x, -reach}});
                add_box(f.sides, x, 0.0, w / 2, reach);
            } else {
                // Here w is greater than h, so the reach is above 0 and the two circles cannot
                // coincide.
                const double reach = w / 2 - h / 2;
                f.centres.insert(f.centres.end(), {{x + reach, 0.0}, {x - reach, 0.0}});
                add_box(f.sides, x, 0.0, reach, h / 2);
            }
            break;
        case image_pad_round: f.centres.push_back({x, 0.0}); break;
        default: break;
        }
    }
    f.radius = f.shape == image_pad_round ? w / 2 : std::min(w, h) / 2;
    return f;
}

bool PadUpright(double angle) {
    // The angle is cut to whole degrees and folded to 0..179, as a pad turned by 180 degrees looks
    // the same: 270 becomes 90 and is upright, -90 becomes 270 and then 90.
    int32_t a = static_cast<int32_t>(angle + angle_rounding) % 360;
    if (a < 0) a += 360;
    const int32_t b = a < 180 ? a : a % 180;
    return b >= upright_from && b <= upright_to;
}

image_pad_state& dova_doing_IMG_PAD::pad() const { return manager().image_pad; }
image_pad_actions* dova_doing_IMG_PAD::window() const { return manager().image_pad_window; }

double dova_doing_IMG_PAD::step_length() const {
    // The index is clamped, so a value outside the table picks its first or last step. Dividing
    // picture pixels by the resolution gives inches: a step of 3 at 300 dpi is 0.01.
    const auto i = static_cast<std::size_t>(
        std::clamp<int32_t>(pad().move_step, 0, static_cast<int32_t>(image_pad_move_steps.size()) - 1));
    return image_pad_move_steps[i] / manager().image_dpi();
}

void dova_doing_IMG_PAD::Activate() {
    dova_doing_now::Activate();
    // The template angle starts from 0 on each activation, with or without tips. The repaint
    // further down happens only with tips on.
    pad().template_angle = 0.0;
    tool_manager& m = manager();
    if (!m.tips_on()) return;
    const int32_t mode = pad().mode;
    if (mode == image_pad_corners)
        m.host().SetInfoText(m.Text(u"tipimagepad", u"get4c", u"Get 4 corner set ..."));
    else if (mode == image_pad_adjust)
        m.host().SetInfoText(m.Text(u"tipimagepad", u"configsets", u"config sets ..."));
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_IMG_PAD::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    const uint64_t paint = manager().screen_paints;
    if (overlay_phase == overlay_erase) {
        // The erase pass repeats what the last draw pass put on this screen.
        if (!shown_ || shown_paint_ != paint) return;
        // The mode and figure come from the copy, but the cursor point is the current one. It must
        // therefore not change between a draw pass and its erase pass, or the erase would miss the
        // old figure.
        if (!placing(drawn_.mode)) o.DrawCursorCross(current_device_);
        if (preview_drawn_) draw_figure(o, drawn_);
        return;
    }
    shown_ = true;
    shown_paint_ = paint;
    drawn_ = pad();
    if (!placing(drawn_.mode)) o.DrawCursorCross(current_device_);
    // Remembered for the erase pass, since the template can only be drawn while there is a window.
    preview_drawn_ = placing(drawn_.mode) || (drawn_.mode == image_pad_template && window());
    if (preview_drawn_) draw_figure(o, drawn_);
}

void dova_doing_IMG_PAD::draw_figure(overlay_surface& o, const image_pad_state& state) const {
    if (placing(state.mode)) draw_pad_row(o, state);
    else if (image_pad_actions* w = window()) w->DrawTemplateAtCursor(o, current_device_, current_board_, state.template_angle);
}

void dova_doing_IMG_PAD::draw_pad_row(overlay_surface& o, const image_pad_state& state) const {
    const pad_row_figure f = PadRowFigure(state);
    const double turn = static_cast<int32_t>(state.angle + angle_rounding);
    tool_manager& m = manager();
    // The row is built about the board's origin, so subtracting that point's device position
    // leaves pixel offsets, which are then added to the cursor. The order is turn, convert, shift:
    // the turn is made in board units about 0.
    const device_point origin = m.to_device(geo_point{0.0, 0.0});
    const auto to_screen = [&](std::vector<geo_point> points) {
        RotatePointsAbout(points, {0.0, 0.0}, turn);
        std::vector<device_point> d = m.to_device(points);
        for (device_point& p : d) p = {p.x - origin.x + current_device_.x, p.y - origin.y + current_device_.y};
        return d;
    };
    const auto outline = [&](const std::vector<device_point>& corners) {
        for (std::size_t i = 0; i + 3 < corners.size(); i += 4)
            draw_outline(o, std::span<const device_point, 4>(corners.data() + i, 4));
    };
    outline(to_screen(f.rects));
    outline(to_screen(f.sides));
    // The diameter is converted and then halved as an integer, so 11 pixels give a radius of 5.
    const int32_t radius = m.boardcore()._LtoD(m.work(), 2 * f.radius) / 2;
    for (device_point c : to_screen(f.centres)) draw_rubber_circle(o, c, radius);
}

// The board point stays fixed when the view changes, and its pixel position is worked out again.
void dova_doing_IMG_PAD::OnViewChanged() { current_device_ = manager().to_device(current_board_); }

void dova_doing_IMG_PAD::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
    pad().cursor = board;
}

void dova_doing_IMG_PAD::OnMouseMove(device_point device, geo_point board, bool, bool) {
    // The cursor changes inside the callback and not before it, so move_figure decides when the
    // new point takes effect.
    move_figure([&] { SetCursorPoint(device, board); });
}

void dova_doing_IMG_PAD::OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    if (image_pad_actions* w = window()) w->LeftButtonUp(device, board, ctrl, shift);
}

bool dova_doing_IMG_PAD::OnKeyUp(uint32_t key, bool ctrl, bool shift) {
    image_pad_actions* w = window();
    return w && w->KeyUp(key, ctrl, shift);
}

void dova_doing_IMG_PAD::OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    tool_manager& m = manager();
    // The default tool must be selected first: current() then returns that tool, and the same
    // click is passed on to it.
    m.SelectDefaultTool();
    m.current().OnRButtonUp(device, board, ctrl, shift);
}

bool dova_doing_IMG_PAD::move_cursor(uint32_t key, int32_t d) {
    device_point p = current_device_;
    switch (key) {
    case vk_left: p.x -= d; break;
    case vk_right: p.x += d; break;
    case vk_up: p.y -= d; break;
    // Only arrow keys get here, so the default case is the down key; device y grows downwards.
    default: p.y += d; break;
    }
    // In a view 800 pixels wide, x may run from 3 to 797. A step that would leave this range is
    // refused as a whole, not shortened.
    const view_size v = manager().host().ViewSize();
    if (p.x < near_edge_px || p.y < near_edge_px || p.x >= v.width - far_edge_px || p.y >= v.height - far_edge_px)
        return false;
    manager().host().MoveCursorToViewPoint(p);
    return true;
}

void dova_doing_IMG_PAD::resize(uint32_t key, double s) {
    image_pad_state& p = pad();
    // Left and right act on the width and up and down on the height at any angle; an upright pad
    // only swaps which key of each pair enlarges.
    const bool upright = PadUpright(p.angle);
    const uint32_t widen = upright ? vk_left : vk_right;
    const uint32_t narrow = upright ? vk_right : vk_left;
    const uint32_t heighten = upright ? vk_down : vk_up;
    double* side = nullptr;
    if (key == widen || key == narrow) {
        // A side shrinks only while it is longer than the step, so it cannot reach 0. The pointer
        // records which side the key addressed, for the round case below.
        side = &p.width;
        if (key == widen) p.width += s;
        else if (p.width > s) p.width -= s;
    } else {
        side = &p.height;
        if (key == heighten) p.height += s;
        else if (p.height > s) p.height -= s;
    }
    // Round pads stay round.
    if (static_cast<int32_t>(p.shape + shape_rounding) == image_pad_round) p.width = p.height = *side;
}

void dova_doing_IMG_PAD::OnKeyDown(uint32_t key, bool ctrl, bool shift) {
    image_pad_state& p = pad();
    const double s = step_length();
    // Ctrl with an arrow resizes only while pads are being placed; in the other modes it falls
    // through to the next branch and moves the cursor.
    if (ctrl && placing(p.mode) && is_arrow(key)) {
        resize(key, s);
    } else if (is_arrow(key)) {
        // A refused move changes nothing, so the repaint is skipped.
        if (!move_cursor(key, manager().boardcore()._LtoD(manager().work(), s))) return;
    } else if (key == vk_a || key == vk_b) {
        const int32_t sign = key == vk_a ? 1 : -1;
        if (!ctrl) {
            if (p.count > least_gap_count) p.gap += sign * s;
        } else {
            // The count stays within 1 to 15. Going from 1 to 2 pads of width 0.1 with no gap sets
            // the gap to 0.1, which gives a spacing of 0.1 / 2 + 0.1 = 0.15.
            p.count = std::clamp(p.count + sign, 1.0, double(image_pad_max_count));
            if (p.gap < least_gap) p.gap = p.width;
        }
    } else if (key == vk_r && !ctrl) {
        const auto i = static_cast<std::size_t>(
            std::clamp<int32_t>(p.turn_step, 0, static_cast<int32_t>(image_pad_turn_steps.size()) - 1));
        const double step = shift ? -image_pad_turn_steps[i] : image_pad_turn_steps[i];
        // fmod keeps the sign, so a negative result needs one more turn: 0 with a step of -90
        // gives -90 and then 270.
        p.angle = std::fmod(p.angle + step, full_turn);
        if (p.angle < 0) p.angle += full_turn;
        // The template set turns by the same step but keeps its own angle, which may stay at
        // exactly 360 where the pad angle returns to 0.
        p.template_angle += step;
        if (p.template_angle < 0) p.template_angle += full_turn;
        while (p.template_angle > full_turn) p.template_angle -= full_turn;
    } else {
        // Keys without a use here, Ctrl+R among them, leave before the repaint.
        return;
    }
    manager().Redraw();
    manager().host().SyncLayerList();
}

}  // namespace dova::tools
