#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ui/gdi_objects.h"

class QPainter;

namespace gdi {

// Raster operations, background modes and stretch modes by their numbers.
enum rop2 : int { r2_not = 6, r2_copypen = 13 };
enum bk_mode : int { bk_transparent = 1, bk_opaque = 2 };
enum stretch_mode : int { stretch_black_on_white = 1, stretch_halftone = 4 };

// A device context that draws into the selected bitmap with QPainter. It
// keeps the drawing state (pen, brush, font, bitmap, raster operation,
// colours, background mode, current point) itself and applies it whenever
// a painter begins, since a new painter starts from defaults. Reading the
// image ends the painter first, so the picture read holds every stroke.
//
// Coordinates are device pixels, y down. Inverting drawing (r2_not) is not
// antialiased, so drawing the same figure twice restores the picture.
class dc final : public M_USR_GDI_LIB::gdi_device {
public:
    // Starts with a white 1 × 1 bitmap, the black pen, the white brush, the
    // dialog font, black text on an opaque white background, copy mode.
    dc();
    // Starts drawing into the bitmap.
    explicit dc(std::shared_ptr<bitmap> target);
    ~dc() override;
    dc(const dc&) = delete;
    dc& operator=(const dc&) = delete;

    gdi_handle create_pen(const M_USR_GDI_LIB::pen_desc& p) override;
    gdi_handle create_ext_pen(const M_USR_GDI_LIB::ext_pen_desc& p) override;
    gdi_handle create_brush(const M_USR_GDI_LIB::brush_desc& b) override;
    gdi_handle create_font(const M_USR_GDI_LIB::font_desc& f) override;
    gdi_handle stock_object(int index) override;
    gdi_handle select(const gdi_handle& object) override;
    void delete_object(const gdi_handle& object) override;

    // State; each gives the previous value.
    int SetROP2(int mode);
    uint32_t SetTextColor(uint32_t bgr);
    uint32_t SetBkColor(uint32_t bgr);
    int SetBkMode(int mode);
    int SetStretchBltMode(int mode);
    QPoint MoveTo(int x, int y);

    // A line from the current point, which moves to (x, y); a thin pen
    // leaves the end pixel as it was.
    void LineTo(int x, int y);
    void Polyline(std::span<const QPoint> points);
    void Polygon(std::span<const QPoint> points);
    // Pen outline and brush inside of the box from (l, t) up to but not
    // including (r, b).
    void Rectangle(int l, int t, int r, int b);
    void Ellipse(int l, int t, int r, int b);
    // The part of the box's ellipse counter-clockwise from the radial
    // through (xs, ys) to the radial through (xe, ye); the same radial
    // twice draws the whole ellipse.
    void Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
    void FillRect(const QRect& rect, const gdi_handle& brush);
    // One line at (x, y) as its top left, turned by the font's angle about
    // that point; an opaque background fills its cell first.
    void TextOut(int x, int y, std::u16string_view text);
    // One line, left aligned and vertically centred in the rectangle, clipped
    // to it; an opaque background fills the whole rectangle first.
    void DrawText(std::u16string_view text, const QRect& rect);
    QSize text_extent(std::u16string_view text);
    // Copies a part of a picture, scaled to the destination; halftone mode
    // scales smoothly, the others take the nearest pixel.
    void StretchBlt(const QRect& dest, const QImage& source, const QRect& source_rect);
    void BitBlt(const QPoint& dest, const QImage& source, const QRect& source_rect);

    // The selected bitmap's picture, with every stroke so far.
    const QImage& image();
    const std::shared_ptr<bitmap>& target() const { return target_; }
    const font& current_font() const { return *font_; }

private:
    QPainter& painter();
    void end();
    void apply_drawing_mode(QPainter& p) const;

    std::shared_ptr<bitmap> target_;
    std::shared_ptr<pen> pen_;
    std::shared_ptr<brush> brush_;
    std::shared_ptr<font> font_;
    std::map<int, gdi_handle> stock_;
    int rop2_ = r2_copypen;
    uint32_t text_colour_ = 0x000000;
    uint32_t bk_colour_ = 0xFFFFFF;
    int bk_mode_ = bk_opaque;
    int stretch_mode_ = stretch_black_on_white;
    QPoint current_{0, 0};
    std::unique_ptr<QPainter> painter_;
};

}  // namespace gdi
