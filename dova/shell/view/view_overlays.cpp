/*
 * Paints the tools' temporary figures by one of two routes. Line figures become segment lists that
 * draw_segments paints through the view's DrawOnScreenImage, followed by an update of just the
 * touched rectangle; arcs do the same on their own. The two preview methods call begin_preview,
 * paint over the copied board in preview_, call show_preview and draw the cursor cross last. pen_
 * styles the line figures and the rubber arc, while device_mode_ remembers the mode of the last
 * one that was really drawn, for DrawRubberHalfCircle to reuse.
 */
#include "shell/view/view_overlays.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "tools/arc_points.h"
#include "tools/tool_manager.h"

using dova::tools::device_point;
using dova::tools::overlay_pen;
using dova::tools::raster_mode;

namespace {

// Arms of the cursor cross: up and left, down and right [pixels].
constexpr int32_t cursor_arm_before = 15;
// One more than the arm before, because a one pixel wide line leaves out its end pixel: from p -
// 15 to p + 16 it covers p - 15 to p + 15, equal on both sides.
constexpr int32_t cursor_arm_after = 16;
// The snap marker's half size is kept within these, however wide the snap.
constexpr int32_t marker_min_half = 15;
constexpr int32_t marker_small_half = 18;
constexpr int32_t marker_max_half = 25;
constexpr int32_t marker_large_half = 22;
// Previews are drawn in near-white, apart from any layer colour.
const QColor preview_colour(0xFA, 0xFA, 0xFA);
// QPainter::drawArc counts angles in sixteenths of a degree.
constexpr int full_circle_16ths = 360 * 16;

// Red sits in the lowest byte, the reverse of QRgb: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor colour_of(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The pen as the platform's line drawing uses it: one pixel wide lines are
// cosmetic with flat ends, so a line leaves out its end pixel; wider lines
// have round ends.
QPen qt_pen(QColor colour, int32_t width) {
    QPen pen(colour, width <= 1 ? 0 : width);
    pen.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The inverting mode flips what is already on the image and ignores the pen's colour, so a second
// identical pass restores it. That needs antialiasing off, so that a pixel is either wholly drawn
// or untouched.
void set_mode(QPainter& painter, raster_mode mode) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(mode == raster_mode::invert ? QPainter::RasterOp_NotDestination
                                                           : QPainter::CompositionMode_SourceOver);
}

// Qt takes a circle as its bounding box: centre (10, 10) with radius 4 gives x and y 6, width and
// height 8.
QRect circle_box(QPoint c, int32_t r) { return {c.x() - r, c.y() - r, 2 * r, 2 * r}; }

int sixteenths(double degrees) { return static_cast<int>(std::lround(16.0 * degrees)); }

QPoint qpoint(device_point p) { return {p.x, p.y}; }

// A closed outline through the points, back to the first.
void draw_closed(QPainter& painter, const std::vector<QPoint>& points) {
    if (points.empty()) return;
    // drawPolyline neither closes the outline nor fills it with the brush, so the first point is
    // repeated at the end.
    std::vector<QPoint> closed(points);
    closed.push_back(points.front());
    painter.drawPolyline(closed.data(), static_cast<int>(closed.size()));
}

// The two long sides of a flat-ended line of half width h from a to b;
// false when there is no such outline (a zero half width, coincident ends).
bool draw_long_sides(QPainter& painter, QPoint a, QPoint b, int32_t h) {
    dova::tools::device_corners c;
    // The corners run round the outline, so 1 to 2 and 3 to 0 are the long sides; the ends, 0 to 1
    // and 2 to 3, are left out. Nothing is drawn on false, which lets a caller fall back to a
    // centre line.
    if (a == b || !dova::tools::SquareEndLineCornersInt({a.x(), a.y()}, {b.x(), b.y()}, h, c)) return false;
    painter.drawLine(qpoint(c[1]), qpoint(c[2]));
    painter.drawLine(qpoint(c[3]), qpoint(c[0]));
    return true;
}

}  // namespace

// Qt's angles grow counter-clockwise while the given ones are measured with y down, hence the
// minus sign. An end angle of 90 (straight down) starts at -270, the top, and sweeps 180 through
// the left side to the bottom.
void DrawHalfCircleOnDC(QPainter& painter, device_point centre, int32_t radius, double end_angle) {
    // From end + 180 round to end, counter-clockwise on screen: the angles
    // end to end + 180 in screen (y down) terms.
    painter.drawArc(circle_box(qpoint(centre), radius), sixteenths(-(end_angle + 180.0)), sixteenths(180.0));
}

int32_t view_overlays::snap_width() const {
    return tools_ != nullptr ? tools_->settings().snap_pixs : main_settings{}.snap_pixs;
}

void view_overlays::draw_segments(std::span<const segment> segments) {
    if (segments.empty()) return;
    // The closure holds its own copies of the pen and the segments, so it depends neither on the
    // caller's array nor on later changes of pen_.
    const auto draw = [pen = pen_, lines = std::vector<segment>(segments.begin(), segments.end())](QImage& image) {
        QPainter painter(&image);
        set_mode(painter, pen.mode);
        painter.setPen(qt_pen(colour_of(pen.colour), pen.width));
        for (const segment& s : lines) painter.drawLine(s.first.x, s.first.y, s.second.x, s.second.y);
    };
    // When the view does not draw, device_mode_ must keep the mode of the last figure that did
    // appear, and there is nothing to update.
    if (!view_.DrawOnScreenImage(draw)) return;
    device_mode_ = pen_.mode;
    QRect touched;
    // Segments may run in any direction, so each rectangle is normalized before it joins the
    // union; the margin then takes in the pen's width, 4 pixels for a pen of 3.
    for (const segment& s : segments) touched |= QRect(qpoint(s.first), qpoint(s.second)).normalized();
    const int margin = std::max(pen_.width, 1) + 1;
    view_.update(touched.adjusted(-margin, -margin, margin, margin));
}

void view_overlays::DrawRubberLine(device_point a, device_point b) {
    const segment s[] = {{a, b}};
    draw_segments(s);
}

void view_overlays::DrawRubberRect(device_point a, device_point b) {
    // Two sides start at a and two at b. With a one pixel inverting pen the corners a and b are
    // flipped twice and the other two are left out as end pixels, so all four corner pixels stay
    // as they were.
    const segment s[] = {{a, {b.x, a.y}}, {a, {a.x, b.y}}, {b, {b.x, a.y}}, {b, {a.x, b.y}}};
    draw_segments(s);
}

void view_overlays::DrawSmallCross(device_point p) {
    // The ends differ by one for the left-out end pixel: each line covers 7 pixels, p - 3 to p +
    // 3.
    const segment s[] = {{{p.x - 3, p.y}, {p.x + 4, p.y}}, {{p.x, p.y - 3}, {p.x, p.y + 4}}};
    draw_segments(s);
}

void view_overlays::draw_snap_square(device_point p) {
    // Without tools the square stays hidden, even though snap_width still has a default to give.
    const bool shown = tools_ != nullptr ? tools_->settings().snap_shw_pixs != 0 : false;
    if (!shown) return;
    // Halving truncates: a snap width of 25 gives 12, so the square's sides are 24 apart.
    const int32_t h = snap_width() / 2;
    const segment s[] = {{{p.x - h, p.y - h}, {p.x + h, p.y - h}},
                         {{p.x - h, p.y + h}, {p.x + h, p.y + h}},
                         {{p.x - h, p.y - h}, {p.x - h, p.y + h}},
                         {{p.x + h, p.y - h}, {p.x + h, p.y + h}}};
    draw_segments(s);
}

void view_overlays::DrawCursorCross(device_point p) {
    int32_t before = cursor_arm_before;
    int32_t after = cursor_arm_after;
    if (tools_ != nullptr && tools_->settings().mouse_show != 0) {
        const QSize v = view_.VisibleSize();
        // With arms as long as the view's larger side, the cross spans the whole view wherever the
        // cursor is in it.
        before = after = std::max(v.width(), v.height());
    }
    const segment s[] = {{{p.x - before, p.y}, {p.x + after, p.y}}, {{p.x, p.y - before}, {p.x, p.y + after}}};
    draw_segments(s);
    draw_snap_square(p);
}

void view_overlays::DrawSnapMarker(device_point p) {
    // Outside the limits the half size jumps to a fixed value instead of the limit itself. Snap
    // width 20 gives 13, which becomes 18; 40 gives 23, which stays; 50 gives 28, which becomes
    // 22.
    int32_t e = snap_width() / 2 + 3;
    if (e < marker_min_half) e = marker_small_half;
    else if (e > marker_max_half) e = marker_large_half;
    const int32_t h = e / 2;
    // Two arms on each side of the square of half size e, from its corners
    // to h from its middle.
    const segment s[] = {{{p.x + h, p.y - e}, {p.x + e, p.y - e}}, {{p.x - e, p.y - e}, {p.x - h, p.y - e}},
                         {{p.x + h, p.y + e}, {p.x + e, p.y + e}}, {{p.x - e, p.y + e}, {p.x - h, p.y + e}},
                         {{p.x - e, p.y - h}, {p.x - e, p.y - e}}, {{p.x - e, p.y + h}, {p.x - e, p.y + e}},
                         {{p.x + e, p.y - h}, {p.x + e, p.y - e}}, {{p.x + e, p.y + h}, {p.x + e, p.y + e}}};
    draw_segments(s);
    draw_snap_square(p);
}

// The angles are negated as in DrawHalfCircleOnDC: start 0 with sweep 90 begins at Qt's -90, the
// bottom, and runs to the right-hand side, the lower right quarter.
void view_overlays::DrawRubberArc(device_point centre, int32_t radius, double start, double sweep) {
    const QRect box = circle_box(qpoint(centre), radius);
    const bool drawn = view_.DrawOnScreenImage([pen = pen_, box, start, sweep](QImage& image) {
        QPainter painter(&image);
        set_mode(painter, pen.mode);
        painter.setPen(qt_pen(colour_of(pen.colour), pen.width));
        // From start + sweep round to start, counter-clockwise on screen.
        painter.drawArc(box, sixteenths(-(start + sweep)), sixteenths(sweep));
    });
    if (!drawn) return;
    device_mode_ = pen_.mode;
    const int margin = std::max(pen_.width, 1) + 1;
    view_.update(box.adjusted(-margin, -margin, margin, margin));
}

void view_overlays::DrawRubberHalfCircle(device_point centre, int32_t radius, double end_angle) {
    // Uses device_mode_, not pen_.mode, and leaves it unchanged. Drawing the half circle again
    // erases it only if the mode was inverting and no figure drawn in between has changed it.
    const bool drawn = view_.DrawOnScreenImage([mode = device_mode_, centre, radius, end_angle](QImage& image) {
        QPainter painter(&image);
        set_mode(painter, mode);
        painter.setPen(qt_pen(Qt::black, 1));
        DrawHalfCircleOnDC(painter, centre, radius, end_angle);
    });
    if (!drawn) return;
    view_.update(circle_box(qpoint(centre), radius).adjusted(-2, -2, 2, 2));
}

// Must succeed before anything uses preview_ or dereferences tools_; the preview methods return at
// once on false.
bool view_overlays::begin_preview() {
    if (tools_ == nullptr) return false;
    // A composition still waiting would leave the bitmap with an older board.
    view_.screen_image();
    board_picture& picture = view_.picture();
    const QSize side(picture.side(), picture.side());
    // Allocated again only when the picture's side changes; otherwise the last preview's pixels
    // are overwritten below.
    if (preview_.size() != side) preview_ = QImage(side, QImage::Format_RGB32);
    // The raw copy needs equal size and format, so that both images have the same number of bytes
    // in the same layout. Failing that, the preview is painted on plain black.
    const QImage& bitmap = view_.view_bitmap();
    if (bitmap.size() == side && bitmap.format() == preview_.format())
        std::memcpy(preview_.bits(), bitmap.constBits(), static_cast<std::size_t>(preview_.sizeInBytes()));
    else
        preview_.fill(Qt::black);
    return true;
}

void view_overlays::show_preview() { view_.ShowBitmap(preview_); }

namespace {

// Board points to preview bitmap pixels: boardcore's own view pixels (the
// bitmap is mirrored only when shown), moved by the shift.
std::vector<QPoint> preview_points(const dova::tools::tool_manager& tools, std::span<const geo_point> board,
                                   QPoint shift) {
    std::vector<QPoint> out;
    if (board.empty()) return out;
    std::vector<geo_point> scratch(board.begin(), board.end());  // the conversion writes into it
    // Holds x and y in turn: point 1 has its x in xy[2] and its y in xy[3].
    std::vector<int32_t> xy(2 * scratch.size());
    tools.boardcore()._LPtoDPex(tools.work(), scratch.data(), xy.data(), static_cast<int32_t>(scratch.size()));
    out.reserve(scratch.size());
    for (std::size_t i = 0; i < scratch.size(); ++i) out.emplace_back(xy[2 * i] + shift.x(), xy[2 * i + 1] + shift.y());
    return out;
}

QPoint preview_point(const dova::tools::tool_manager& tools, geo_point board, QPoint shift) {
    // One point in gives one point out, so front() has an element to return.
    return preview_points(tools, std::span(&board, 1), shift).front();
}

int32_t pixels(const dova::tools::tool_manager& tools, double length) {
    return tools.boardcore()._LtoD(tools.work(), length);
}

// Added to a point of the view, this gives the matching point of the preview bitmap.
QPoint visible_offset(CImageView& view) { return VisibleOffset(view.picture().side(), view.VisibleSize()); }

}  // namespace

// Expects tools_ to be set, which begin_preview has checked, and a painter with the preview pen
// and no brush. The shift is added after the conversion to pixels, so it moves the shape without
// changing its size.
void view_overlays::preview_edit_entry(QPainter& painter, const host_primitive& entry, QPoint shift) {
    const dova::tools::tool_manager& t = *tools_;
    const auto points = [&](std::span<const geo_point> board) { return preview_points(t, board, shift); };
    const auto listed = [&]() -> std::span<const geo_point> {
        // A missing or empty list becomes an empty span, for which preview_points returns no
        // points and draw_closed draws nothing.
        if (entry.points == nullptr || entry.count <= 0) return {};
        return {entry.points, static_cast<std::size_t>(entry.count)};
    };
    // The sign of the kind makes no difference to the shape drawn.
    switch (std::abs(entry.kind)) {
    case host_kind_round: {
        const QPoint c = preview_point(t, {entry.x1, entry.y1}, shift);
        // The size is a diameter, halved after the conversion to pixels: 41 pixels give a radius
        // of 20.
        painter.drawArc(circle_box(c, pixels(t, entry.size) / 2), 0, full_circle_16ths);
        break;
    }
    case host_kind_rect: {
        const geo_point corners[] = {{entry.x1, entry.y1}, {entry.x2, entry.y1}, {entry.x2, entry.y2}, {entry.x1, entry.y2}};
        draw_closed(painter, points(corners));
        break;
    }
    case host_kind_track: {
        const geo_point ends[] = {{entry.x1, entry.y1}, {entry.x2, entry.y2}};
        const std::vector<QPoint> e = points(ends);
        const int32_t r = pixels(t, entry.size) / 2;
        for (const QPoint& p : e) painter.drawArc(circle_box(p, r), 0, full_circle_16ths);
        dova::tools::device_corners c;
        // When the ends coincide or the radius is zero there may be no outline, and the circles at
        // the ends stand alone.
        if (dova::tools::SquareEndLineCornersInt({e[0].x(), e[0].y()}, {e[1].x(), e[1].y()}, r, c))
            draw_closed(painter, {qpoint(c[0]), qpoint(c[1]), qpoint(c[2]), qpoint(c[3])});
        break;
    }
    case host_kind_polygon:
        if (entry.count >= 3) draw_closed(painter, points(listed()));
        break;
    case host_kind_curve: {
        if (entry.arcs == nullptr || entry.count <= 0) break;
        // Every node may give a whole circle's worth of points.
        const std::span<const arc_vertex> nodes(entry.arcs, static_cast<std::size_t>(entry.count));
        std::vector<geo_point> flat(nodes.size() * dova::tools::arc_node_max_points);
        // The buffer is sized for the worst case, then cut to the number of points the conversion
        // returned, so that no unused points at the origin join the outline.
        flat.resize(dova::tools::ArcPathToPoints(nodes, flat));
        draw_closed(painter, points(flat));
        break;
    }
    case host_kind_point_list: {
        const std::vector<QPoint> p = points(listed());
        const int32_t w = std::max(pixels(t, entry.size), 1);
        if (w > 2) {
            // The circles round the half width up and the sides truncate it: for w = 5 the radius
            // is 3 and the sides lie 2 from the middle. Repeated points get no sides, but their
            // circles still mark them.
            const auto r = static_cast<int32_t>(std::floor(w / 2.0 + 0.5));
            for (const QPoint& q : p) painter.drawArc(circle_box(q, r), 0, full_circle_16ths);
            for (std::size_t i = 1; i < p.size(); ++i) draw_long_sides(painter, p[i - 1], p[i], w / 2);
        } else {
            for (std::size_t i = 1; i < p.size(); ++i) {
                // A segment of no length still shows, one pixel long downwards.
                const QPoint end = p[i] == p[i - 1] ? p[i] + QPoint(0, 1) : p[i];
                painter.drawLine(p[i - 1], end);
            }
        }
        break;
    }
    case host_kind_place_polygon:
        if (entry.count >= 3) {
            const std::vector<QPoint> p = points(listed().first(3));
            painter.setBrush(preview_colour);
            painter.drawPolygon(p.data(), 3);
            // The painter is shared by the entries that follow, so the fill is taken off again.
            painter.setBrush(Qt::NoBrush);
        }
        break;
    default:
        break;
    }
}

void view_overlays::DrawEditPreviewShapes(device_point cursor, std::span<const host_primitive> entries,
                                          geo_point /*reference*/, device_point offset) {
    if (!begin_preview()) return;
    const QPoint shift = QPoint(offset.x, offset.y) + visible_offset(view_);
    {
        // The inner block ends the painter before show_preview hands the bitmap to the view.
        QPainter painter(&preview_);
        set_mode(painter, raster_mode::copy);
        painter.setPen(qt_pen(preview_colour, 1));
        for (const host_primitive& e : entries) preview_edit_entry(painter, e, shift);
    }
    show_preview();
    DrawCursorCross(cursor);
}

void view_overlays::DrawWideLinePreview(std::span<const geo_point> vertices, geo_point current,
                                        device_point current_device) {
    if (!begin_preview()) return;
    dova::tools::tool_manager& t = *tools_;
    const QPoint o = visible_offset(view_);
    const int32_t h = pixels(t, t.host().ReadToolOptionWidth()) / 2;
    // The cursor is a view point; the bitmap is drawn unmirrored.
    device_point c = current_device;
    // Mirrors x across the view: in a view 800 wide, a cursor at 100 is painted at 700. The cross
    // at the end still takes the unmirrored current_device.
    if (t.host().BottomSideView()) c.x = t.host().ViewSize().width - c.x;
    const std::vector<QPoint> p = preview_points(t, vertices, o);
    const QPoint now = preview_point(t, current, o);
    {
        QPainter painter(&preview_);
        set_mode(painter, raster_mode::copy);
        painter.setPen(qt_pen(preview_colour, 1));
        painter.drawArc(circle_box(qpoint(c) + o, h), 0, full_circle_16ths);
        for (const QPoint& q : p) painter.drawArc(circle_box(q, h), 0, full_circle_16ths);
        const auto segment_to = [&](QPoint a, QPoint b) {
            // A half width of zero has no long sides, so the centre line is drawn instead and a
            // thin line stays visible.
            if (!draw_long_sides(painter, a, b, h)) painter.drawLine(a, b);
        };
        for (std::size_t i = 1; i < p.size(); ++i) segment_to(p[i - 1], p[i]);
        // The stretch to the cursor is left out while the cursor is on the last vertex, and before
        // the first vertex only the cursor's circle is drawn.
        if (!p.empty() && p.back() != now) segment_to(p.back(), now);
    }
    show_preview();
    // Marks and cross come after the preview is shown, since it takes the place of the board.
    t.DrawMarks();
    DrawCursorCross(current_device);
}
