/*
 * Emulates a device context on top of QPainter, drawing into a shared bitmap. The drawing state
 * lives in the object; a painter is begun on the first drawing call and kept for the following
 * ones. Changing a selected object or the raster operation ends that painter, so the next drawing
 * call begins one with the new state. Methods that alter the running painter for their own needs
 * must put it back before returning, because later calls reuse it. Reading the picture also ends
 * the painter.
 */
#include "ui/gdi_dc.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace gdi {

namespace {

using M_USR_GDI_LIB::brush_desc;
using M_USR_GDI_LIB::font_desc;
using M_USR_GDI_LIB::pen_desc;

constexpr int stock_white_brush = 0, stock_black_pen = 7, stock_system_font = 13;
constexpr int dialog_font_px = 11;  // 8 pt at 96 dpi
constexpr int system_font_px = 16;

// Numbers without a case of their own, r2_copypen (13) among them, draw as plain copying.
QPainter::CompositionMode composition_of(int rop2) {
    switch (rop2) {
    case 4: return QPainter::RasterOp_NotSource;                // R2_NOTCOPYPEN
    case r2_not: return QPainter::RasterOp_NotDestination;      // R2_NOT
    case 7: return QPainter::RasterOp_SourceXorDestination;     // R2_XORPEN
    case 9: return QPainter::RasterOp_SourceAndDestination;     // R2_MASKPEN
    case 15: return QPainter::RasterOp_SourceOrDestination;     // R2_MERGEPEN
    default: return QPainter::CompositionMode_SourceOver;       // R2_COPYPEN and the rest
    }
}

// The angle of a point seen from the centre, counter-clockwise on the
// screen from three o'clock [degrees].
double screen_angle(const QPointF& centre, int x, int y) {
    // Screen y grows downwards, so it is subtracted the other way round. From centre (10, 10) the
    // point (10, 0) gives atan2(10, 0), which is 90 degrees, the top. Results lie between -180 and
    // 180.
    return std::atan2(centre.y() - y, x - centre.x()) * 180.0 / M_PI;
}

}  // namespace

dc::dc() : dc(make_bitmap(1, 1)) {}

// A null target is replaced by a 1 × 1 bitmap, and pen, brush and font come from stock. The
// drawing methods use all four without a null check, so they must stay set from here on.
dc::dc(std::shared_ptr<bitmap> target) : target_(std::move(target)) {
    if (!target_) target_ = make_bitmap(1, 1);
    pen_ = std::static_pointer_cast<pen>(stock_object(stock_black_pen));
    brush_ = std::static_pointer_cast<brush>(stock_object(stock_white_brush));
    font_ = std::static_pointer_cast<font>(stock_object(stock_system_font));
}

// The painter has to finish before the bitmap it draws into can be released.
dc::~dc() { end(); }

// Creating an object does not select it; it takes effect only once passed to select().
gdi_handle dc::create_pen(const pen_desc& p) { return std::make_shared<pen>(p); }
gdi_handle dc::create_ext_pen(const M_USR_GDI_LIB::ext_pen_desc& p) { return std::make_shared<pen>(p); }
gdi_handle dc::create_brush(const brush_desc& b) { return std::make_shared<brush>(b); }
gdi_handle dc::create_font(const font_desc& f) { return std::make_shared<font>(f); }

// Made on first request and kept by index, so asking again gives the same handle. An index without
// a case gives null and is not stored.
gdi_handle dc::stock_object(int index) {
    if (const auto it = stock_.find(index); it != stock_.end()) return it->second;
    gdi_handle made;
    switch (index) {
    case 0: made = create_brush({0, 0xFFFFFF, 0}); break;
    case 1: made = create_brush({0, 0xC0C0C0, 0}); break;
    case 2: made = create_brush({0, 0x808080, 0}); break;
    case 3: made = create_brush({0, 0x404040, 0}); break;
    case 4: made = create_brush({0, 0x000000, 0}); break;
    // Style 1 reaches the brush class's default case, which fills nothing; likewise style 5 for
    // the pen below draws no line.
    case 5: made = create_brush({1, 0, 0}); break;
    case 6: made = create_pen({0, 0, 0xFFFFFF}); break;
    case 7: made = create_pen({0, 0, 0x000000}); break;
    case 8: made = create_pen({5, 0, 0}); break;
    case 10: case 11: case 16: {
        font_desc f{};
        f.height = -system_font_px;
        f.face = u"DejaVu Sans Mono";
        made = create_font(f);
        break;
    }
    // No face is named, so face_for() supplies its default; only index 13 is bold.
    case 12: case 13: case 14: {
        font_desc f{};
        f.height = -system_font_px;
        f.weight = index == 13 ? 700 : 400;
        made = create_font(f);
        break;
    }
    case 17: {
        font_desc f{};
        f.height = -dialog_font_px;
        made = create_font(f);
        break;
    }
    case 18: made = create_brush({0, 0xFFFFFF, 0}); break;
    case 19: made = create_pen({0, 0, 0x000000}); break;
    default: return nullptr;
    }
    stock_[index] = made;
    return made;
}

// Swaps the object in by its kind and returns the one it replaces, so the caller can select that
// again later. Null or an object of another kind changes no selection and gives null.
gdi_handle dc::select(const gdi_handle& object) {
    if (!object) return nullptr;
    // Must come before the swap: the painter holds the old pen, brush and font and draws into the
    // old bitmap, which may be freed once the caller drops the returned handle.
    end();
    switch (object->kind()) {
    case gdi_kind::pen:
        if (auto p = std::dynamic_pointer_cast<pen>(object)) return std::exchange(pen_, std::move(p));
        break;
    case gdi_kind::brush:
        if (auto b = std::dynamic_pointer_cast<brush>(object)) return std::exchange(brush_, std::move(b));
        break;
    case gdi_kind::font:
        if (auto f = std::dynamic_pointer_cast<font>(object)) return std::exchange(font_, std::move(f));
        break;
    case gdi_kind::bitmap:
        if (auto b = std::dynamic_pointer_cast<bitmap>(object)) return std::exchange(target_, std::move(b));
        break;
    case gdi_kind::other: break;
    }
    return nullptr;
}

// Handles are shared: an object lives until nothing holds it, so there is
// nothing further to free here.
void dc::delete_object(const gdi_handle&) {}

int dc::SetROP2(int mode) {
    end();
    return std::exchange(rop2_, mode);
}

// Unlike SetROP2 these need not end the painter: colours, background mode, stretch mode and
// current point are read afresh by the calls that use them.
uint32_t dc::SetTextColor(uint32_t bgr) { return std::exchange(text_colour_, bgr); }
uint32_t dc::SetBkColor(uint32_t bgr) { return std::exchange(bk_colour_, bgr); }
int dc::SetBkMode(int mode) { return std::exchange(bk_mode_, mode); }
int dc::SetStretchBltMode(int mode) { return std::exchange(stretch_mode_, mode); }
QPoint dc::MoveTo(int x, int y) { return std::exchange(current_, QPoint(x, y)); }

// Drawing methods must take the painter from here instead of keeping one, since select(),
// SetROP2() and image() end it.
QPainter& dc::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&target_->image);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setFont(font_->qt());
        apply_drawing_mode(*painter_);
    }
    return *painter_;
}

void dc::apply_drawing_mode(QPainter& p) const {
    p.setPen(pen_->qt());
    p.setBrush(brush_->qt());
    p.setCompositionMode(composition_of(rop2_));
}

// Harmless when no painter is running.
void dc::end() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void dc::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (!pen_->null()) painter().drawLine(current_, to);
    // The point moves even with a null pen, so a following LineTo() starts at the right place.
    current_ = to;
}

void dc::Polyline(std::span<const QPoint> points) {
    if (points.size() < 2 || pen_->null()) return;
    painter().drawPolyline(points.data(), static_cast<int>(points.size()));
}

// A null pen is no reason to stop here, as the brush still fills. With the odd-even rule, areas
// enclosed twice stay unfilled.
void dc::Polygon(std::span<const QPoint> points) {
    if (points.size() < 2) return;
    painter().drawPolygon(points.data(), static_cast<int>(points.size()), Qt::OddEvenFill);
}

void dc::Rectangle(int l, int t, int r, int b) {
    // The right and bottom edges are exclusive: (0, 0, 10, 10) covers pixels 0 to 9 each way.
    // Equal edges give an empty box and nothing is drawn.
    const QRect box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).normalized();
    if (box.isEmpty()) return;
    QPainter& p = painter();
    const QPen stroke = pen_->qt();
    if (pen_->null()) {
        // Without a pen the filled box is a pixel smaller each way.
        p.fillRect(box.adjusted(0, 0, -1, -1), brush_->qt());
        return;
    }
    // Inside and outline apart, so no pixel is drawn twice (an inverting
    // pen would undo itself there).
    const int inset = std::max(1, (stroke.width() + 1) / 2);
    // With a one-pixel pen on pixels 0 to 9 the inside is 1 to 8. With a pen 3 wide the inset is
    // 2: the outline runs along 0.5 and spans -1 to 2, and the fill starts at pixel 2.
    if (!brush_->null()) p.fillRect(box.adjusted(inset, inset, -inset, -inset), brush_->qt());
    p.setBrush(Qt::NoBrush);
    // Qt's one-pixel outline covers one pixel more than the width it is given, so a box of 10 is
    // passed as 9.
    if (stroke.width() <= 1) p.drawRect(box.adjusted(0, 0, -1, -1));
    else p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    // The painter outlives this call; without this, later polygons and ellipses would come out
    // unfilled.
    p.setBrush(brush_->qt());
}

void dc::Ellipse(int l, int t, int r, int b) {
    const QRect box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).normalized();
    if (box.isEmpty()) return;
    painter().drawEllipse(box.adjusted(0, 0, -1, -1));
}

void dc::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    // Shrunk by a pixel like the other outlines, so a box only one pixel wide or high ends up
    // empty and draws nothing.
    const QRect box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).normalized().adjusted(0, 0, -1, -1);
    if (box.isEmpty() || pen_->null()) return;
    const QPointF centre = QRectF(box).center();
    const double start = screen_angle(centre, xs, ys);
    // Makes the sweep counter-clockwise: from 90 to 0 degrees is -90, which becomes 270. Equal
    // angles give 0 and become the full 360.
    double span = screen_angle(centre, xe, ye) - start;
    while (span <= 0.0) span += 360.0;
    QPainter& p = painter();
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so 90 degrees is passed as 1440.
    p.drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
    p.setBrush(brush_->qt());
}

// Uses neither the selected pen and brush nor the raster operation, which is put back afterwards.
// A null handle or one that is not a brush draws nothing.
void dc::FillRect(const QRect& rect, const gdi_handle& fill) {
    const auto b = std::dynamic_pointer_cast<brush>(fill);
    if (!b || rect.isEmpty()) return;
    QPainter& p = painter();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(rect.normalized(), b->qt());
    p.setCompositionMode(composition_of(rop2_));
}

void dc::TextOut(int x, int y, std::u16string_view text) {
    const QString s = QString::fromStdU16String(std::u16string(text));
    QPainter& p = painter();
    const QFontMetrics m(font_->qt());
    // Saving and restoring keeps the shift, rotation, text colour and copy mode from leaking into
    // later drawing.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.translate(x, y);
    // Qt turns clockwise for positive angles, while the font's angle counts counter-clockwise.
    p.rotate(-font_->angle());
    if (bk_mode_ == bk_opaque) p.fillRect(QRect(0, 0, m.horizontalAdvance(s), m.height()), colour_of(bk_colour_));
    p.setPen(colour_of(text_colour_));
    // Qt places text by its baseline, so the ascent is added to make (x, y) the top left.
    p.drawText(QPoint(0, m.ascent()), s);
    p.restore();
}

// The font's angle is not applied here, unlike in TextOut().
void dc::DrawText(std::u16string_view text, const QRect& rect) {
    const QString s = QString::fromStdU16String(std::u16string(text));
    QPainter& p = painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(rect);
    if (bk_mode_ == bk_opaque) p.fillRect(rect, colour_of(bk_colour_));
    p.setPen(colour_of(text_colour_));
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
    p.restore();
}

// Needs no painter and ignores the font's angle. The size matches the background cell TextOut()
// fills, as both use the same metrics.
QSize dc::text_extent(std::u16string_view text) {
    const QFontMetrics m(font_->qt());
    return {m.horizontalAdvance(QString::fromStdU16String(std::u16string(text))), m.height()};
}

void dc::StretchBlt(const QRect& dest, const QImage& source, const QRect& source_rect) {
    if (dest.isEmpty() || source.isNull()) return;
    QPainter& p = painter();
    p.save();
    // Source pixels replace the destination whatever the current raster operation is.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, stretch_mode_ == stretch_halftone);
    p.drawImage(QRectF(dest), source, QRectF(source_rect));
    p.restore();
}

// Source and destination have the same size, so nothing is scaled; an empty source rectangle draws
// nothing.
void dc::BitBlt(const QPoint& dest, const QImage& source, const QRect& source_rect) {
    StretchBlt(QRect(dest, source_rect.size()), source, source_rect);
}

// The reference is to the bitmap's own image, so later strokes show in it; copy the image to keep
// the picture as it is now.
const QImage& dc::image() {
    end();
    return target_->image;
}

}  // namespace gdi
