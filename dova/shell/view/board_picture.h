#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/raster_canvas.h"

// The board picture of the view: boardcore's 8-bit canvas turned into an
// RGB32 square of the screen side (the view bitmap), and the view-size part
// of it the window shows, with the background colour, the pads-from-image
// picture under the board, the bottom-side mirror and the caption line.
//
// Colours are QRgb; "black" is RGB (0, 0, 0) whatever the alpha byte says.

// True when the canvas can be read: 8 bits per pixel, a width and height
// from 1 to the side, a stride of at least the width, pixels and palette
// present. Nothing of a canvas that fails is read.
bool CanvasUsable(const raster_canvas* canvas, int32_t side);

// Copies boardcore's image into the top left corner of the target through
// its palette, the picture's top row first (the canvas stores it last);
// with an area, only the pixels of the canvas within it (target pixels).
// false, and the target untouched, for a canvas CanvasUsable refuses.
bool CopyBoardImageToBitmap(const raster_canvas* canvas, QImage& target, const std::optional<QRect>& area = std::nullopt);

// Adds a layer pass into a sum over the top left area: every pass pixel that
// is not black goes in; a black sum pixel takes it, any other adds channel
// by channel up to 255.
void AddPassPixels(QImage& sum, const QImage& pass, QSize area);

// The pads-from-image picture under the board: its corners in view-bitmap
// pixels, p0 at the picture's origin (bottom left on screen), p1 at its far
// corner (top right).
struct under_board_picture {
    const QImage* picture = nullptr;
    QPoint p0;
    QPoint p1;
};

// What one composition needs besides the canvas.
struct view_compose_options {
    QSize view;                  // the visible part [pixels]
    QRgb background = qRgb(0, 0, 0);
    bool bottom_side = false;    // the board seen from below: rows reversed
    under_board_picture under;   // shown where the board left the background
    std::u16string caption;      // empty: no caption line
};

// The offset of the visible part in a bitmap of the side.
QPoint VisibleOffset(int32_t side, QSize view);

// The pixels of a bitmap of the side that a composition of the view reads,
// seen from either side (mirrored, the columns may lie one further left).
QRect ComposedArea(int32_t side, QSize view);

// The view bitmap with the parts-colour pass and sum bitmaps: all RGB32
// squares of the screen side, made black on first use and kept. A paint
// writes the view bitmap only where the view reads it (ComposedArea): the
// rest keeps what an earlier paint left, black at first, and no memory of it
// is touched until something writes there. An ordinary paint (no parts
// colour) composes the window's picture straight from the canvas and leaves
// the view bitmap to be filled when it is next asked for: a start then
// writes one picture of the view's size, not two.
class board_picture {
public:
    explicit board_picture(int32_t side) : side_(side) {}

    int32_t side() const { return side_; }
    // The view bitmap of the last paint's canvas, filled from the canvas
    // now when that paint composed straight from it; a canvas that cannot
    // be read leaves the bitmap as it was.
    const QImage& view_bitmap(const raster_canvas* canvas);
    uint64_t change_count() const { return changes_; }

    // The draw pass counter: 0 before every _draw, 1 after its first pass.
    int32_t pass_counter = 0;

    // One call of the parts-colour callback between two layers of a _draw.
    // clear_image clears boardcore's canvas (called only once it was taken).
    void PartColourDrawPass(const raster_canvas* canvas, const std::function<void()>& clear_image);

    // Fills the view bitmap from the canvas, or in parts-colour mode from
    // the sum of the passes and the last layer; false when the canvas cannot
    // be read (the view bitmap then keeps the previous board). With an area,
    // the canvas is copied only there (parts-colour mode fills it whole).
    bool FillViewBitmap(const raster_canvas* canvas, bool parts_colour, const std::optional<QRect>& area = std::nullopt);

    // The picture the window shows: the visible part of the view bitmap with
    // background, picture underneath, mirror and caption. The view bitmap
    // itself keeps boardcore's colours, so a composition over a canvas that
    // could not be read shows the last board again, never mirrored twice
    // (after a paint straight from the canvas, the last picture: the reuse
    // picture, which the view passes). A reuse picture of the visible size
    // shared with nothing else is composed over in place (the view passes
    // its previous picture); it is left alone when the result is null.
    QImage PaintBoardViewBitmap(const raster_canvas* canvas, bool parts_colour, const view_compose_options& options,
                                QImage&& reuse = QImage());
    // The same picture from another bitmap of the side (a preview drawn over
    // a copy of the view bitmap); a null image for a bitmap of another size
    // or format.
    QImage ComposeVisible(const QImage& bitmap, const view_compose_options& options, QImage&& reuse = QImage()) const;

private:
    QImage& made(QImage& image);
    // The composition of ComposeVisible; row(r) gives the reader of the
    // shown pixels of bitmap row r by column.
    template <class Row>
    QImage compose(const view_compose_options& options, QImage&& reuse, const Row& row) const;

    int32_t side_;
    QImage view_;
    // Set while the view bitmap lags behind the last paint (composed
    // straight from the canvas): the view size that paint showed.
    std::optional<QSize> view_owed_;
    QImage pass_;
    QImage sum_;
    uint64_t changes_ = 0;
};

// The caption line: the text, font height 30, weight 400, white on black,
// centred in the band of 60 rows at the top of the visible picture.
void DrawViewCaption(QImage& visible, const std::u16string& text);

inline constexpr int32_t caption_band_rows = 60;
