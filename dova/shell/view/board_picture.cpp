#include "shell/view/board_picture.h"

#include <algorithm>
#include <array>

#include "shell/view/image_memory.h"
#include "ui/gdi_dc.h"

namespace {

constexpr QRgb rgb_mask = 0x00FFFFFF;
constexpr QRgb opaque = 0xFF000000;
constexpr double smallest_picture_scale = 1e-5;  // [view pixels per picture pixel]
constexpr int32_t caption_font_height = 30;
constexpr int32_t caption_font_weight = 400;
constexpr uint32_t caption_text_bgr = 0xFFFFFF;
constexpr uint32_t caption_back_bgr = 0x000000;

bool is_black(QRgb c) { return (c & rgb_mask) == 0; }

// The window's pixel for a bitmap pixel: black shows the background.
QRgb shown_pixel(QRgb v, QRgb background) { return (is_black(v) ? background : v & rgb_mask) | opaque; }

// The palette as RGB32 pixels; entries are B, G, R, 0 in memory.
std::array<QRgb, raster_palette_entries> palette_of(const raster_canvas& canvas) {
    std::array<QRgb, raster_palette_entries> lut{};
    const uint8_t* entry = canvas.info + raster_palette_offset;
    for (std::size_t i = 0; i < lut.size(); ++i, entry += 4) lut[i] = qRgb(entry[2], entry[1], entry[0]);
    return lut;
}

QRgb add_channels(QRgb sum, QRgb pass) {
    if (is_black(sum)) return pass;
    const auto add = [](int a, int b) { return std::min(255, a + b); };
    return qRgb(add(qRed(sum), qRed(pass)), add(qGreen(sum), qGreen(pass)), add(qBlue(sum), qBlue(pass)));
}

// Where the pads-from-image picture maps, checked once per composition.
struct under_map {
    const QImage* picture = nullptr;
    QImage rgb;  // the picture as RGB32, read by scan line
    double sx = 0.0;
    double sy = 0.0;
    QPoint p0;
    QPoint p1;

    explicit under_map(const under_board_picture& u) {
        if (u.picture == nullptr || u.picture->isNull()) return;
        const int w = u.picture->width();
        const int h = u.picture->height();
        sx = double(u.p1.x() - u.p0.x()) / w;
        sy = double(u.p0.y() - u.p1.y()) / h;
        if (sx < smallest_picture_scale || sy < smallest_picture_scale) return;
        rgb = u.picture->convertToFormat(QImage::Format_RGB32);
        picture = &rgb;
        p0 = u.p0;
        p1 = u.p1;
    }
    // The picture's row for view-bitmap row r, or null.
    const QRgb* row(int r) const {
        if (picture == nullptr || r < p1.y()) return nullptr;
        const auto u = static_cast<int64_t>((r - p1.y()) / sy);
        if (u < 0 || u >= picture->height()) return nullptr;
        return reinterpret_cast<const QRgb*>(picture->constScanLine(static_cast<int>(u)));
    }
    // Its pixel for view-bitmap column c of that row, or null.
    const QRgb* at(const QRgb* line, int c) const {
        if (c < p0.x()) return nullptr;
        const auto v = static_cast<int64_t>((c - p0.x()) / sx);
        if (v < 0 || v >= picture->width()) return nullptr;
        return line + v;
    }
};

}  // namespace

bool CanvasUsable(const raster_canvas* canvas, int32_t side) {
    if (canvas == nullptr || canvas->info == nullptr || canvas->bits == nullptr) return false;
    if (canvas->bit_count != 8) return false;
    if (canvas->width < 1 || canvas->height < 1 || canvas->width > side || canvas->height > side) return false;
    return canvas->stride >= canvas->width;
}

bool CopyBoardImageToBitmap(const raster_canvas* canvas, QImage& target, const std::optional<QRect>& area) {
    if (target.isNull() || target.width() != target.height() || !CanvasUsable(canvas, target.width())) return false;
    const std::array<QRgb, raster_palette_entries> lut = palette_of(*canvas);
    const int32_t h = canvas->height;
    const QRect whole(0, 0, canvas->width, h);
    const QRect copied = area ? area->intersected(whole) : whole;
    for (int32_t y = copied.top(); y <= copied.bottom(); ++y) {
        // Row y from the top lies (h - 1 - y) strides into the pixels.
        const uint8_t* src = canvas->bits + std::size_t(h - 1 - y) * canvas->stride;
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int32_t x = copied.left(); x <= copied.right(); ++x) dst[x] = lut[src[x]];
    }
    return true;
}

void AddPassPixels(QImage& sum, const QImage& pass, QSize area) {
    const int w = std::min({area.width(), sum.width(), pass.width()});
    const int h = std::min({area.height(), sum.height(), pass.height()});
    for (int y = 0; y < h; ++y) {
        auto* s = reinterpret_cast<QRgb*>(sum.scanLine(y));
        const auto* p = reinterpret_cast<const QRgb*>(pass.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (!is_black(p[x])) s[x] = add_channels(s[x], p[x]);
    }
}

QPoint VisibleOffset(int32_t side, QSize view) {
    return {(side - view.width()) / 2, (side - view.height()) / 2};
}

QRect ComposedArea(int32_t side, QSize view) {
    const QSize v = view.boundedTo({side, side}).expandedTo({0, 0});
    const QPoint o = VisibleOffset(side, v);
    // Mirrored, output column x reads side - 1 - (o.x + x).
    const int left = std::min(o.x(), side - o.x() - v.width());
    return {QPoint(left, o.y()), QPoint(side - 1 - left, o.y() + v.height() - 1)};
}

QImage& board_picture::made(QImage& image) {
    if (image.isNull()) {
        // Zeroed memory is black, and costs nothing until written: a paint
        // writes only the part the view shows.
        image = ZeroedImage({side_, side_}, QImage::Format_RGB32);
        if (image.isNull()) {
            // Out of mappings or address space: an ordinary picture, or none
            // (every reader takes a null picture as nothing to show), never
            // an exception out of a paint.
            image = QImage(side_, side_, QImage::Format_RGB32);
            if (!image.isNull()) image.fill(qRgb(0, 0, 0));
        }
    }
    return image;
}

void board_picture::PartColourDrawPass(const raster_canvas* canvas, const std::function<void()>& clear_image) {
    if (pass_counter < 0 || !CanvasUsable(canvas, side_)) return;
    made(pass_);
    made(sum_);
    if (pass_counter == 0) {
        CopyBoardImageToBitmap(canvas, sum_);
        if (clear_image) clear_image();
        pass_counter = 1;
        return;
    }
    CopyBoardImageToBitmap(canvas, pass_);
    if (clear_image) clear_image();
    AddPassPixels(sum_, pass_, {canvas->width, canvas->height});
}

bool board_picture::FillViewBitmap(const raster_canvas* canvas, bool parts_colour, const std::optional<QRect>& area) {
    made(view_);
    if (!CanvasUsable(canvas, side_)) return false;
    if (!parts_colour || pass_counter <= 0) return CopyBoardImageToBitmap(canvas, view_, area);
    made(pass_);
    view_ = made(sum_).copy();
    CopyBoardImageToBitmap(canvas, pass_);
    AddPassPixels(view_, pass_, {canvas->width, canvas->height});
    return true;
}

const QImage& board_picture::view_bitmap(const raster_canvas* canvas) {
    if (view_owed_ && FillViewBitmap(canvas, false, ComposedArea(side_, *view_owed_))) view_owed_.reset();
    return view_;
}

QImage board_picture::PaintBoardViewBitmap(const raster_canvas* canvas, bool parts_colour,
                                           const view_compose_options& options, QImage&& reuse) {
    ++changes_;
    if (!parts_colour || pass_counter <= 0) {
        if (CanvasUsable(canvas, side_)) {
            // Straight from the canvas through its palette, the background
            // put in the palette once: the rows of the canvas lie bottom up;
            // outside it the bitmap would be black.
            const QRgb bg = shown_pixel(0, options.background & rgb_mask);
            std::array<QRgb, raster_palette_entries> lut = palette_of(*canvas);
            for (QRgb& v : lut) v = shown_pixel(v, bg);
            const int32_t w = canvas->width, h = canvas->height;
            QImage shown = compose(options, std::move(reuse), [&](int r) {
                const uint8_t* src = r < h ? canvas->bits + std::size_t(h - 1 - r) * canvas->stride : nullptr;
                return [src, w, bg, &lut](int c) { return src != nullptr && c < w ? lut[src[c]] : bg; };
            });
            view_owed_ = options.view;
            return shown;
        }
        // Nothing to read: the last picture again. Once it came straight
        // from a canvas, the view bitmap no longer holds it.
        if (view_owed_) {
            if (reuse.size() == options.view.boundedTo({side_, side_}).expandedTo({0, 0}) &&
                reuse.format() == QImage::Format_RGB32)
                return std::move(reuse);
            return {};
        }
        return ComposeVisible(made(view_), options, std::move(reuse));
    }
    view_owed_.reset();
    FillViewBitmap(canvas, parts_colour, ComposedArea(side_, options.view));
    return ComposeVisible(view_, options, std::move(reuse));
}

QImage board_picture::ComposeVisible(const QImage& bitmap, const view_compose_options& options, QImage&& reuse) const {
    if (bitmap.size() != QSize(side_, side_) || bitmap.format() != QImage::Format_RGB32) return {};
    const QRgb bg = options.background & rgb_mask;
    return compose(options, std::move(reuse), [&bitmap, bg](int r) {
        const auto* src = reinterpret_cast<const QRgb*>(bitmap.constScanLine(r));
        return [src, bg](int c) { return shown_pixel(src[c], bg); };
    });
}

template <class Row>
QImage board_picture::compose(const view_compose_options& options, QImage&& reuse, const Row& row) const {
    const QSize view = options.view.boundedTo({side_, side_}).expandedTo({0, 0});
    const QPoint o = VisibleOffset(side_, view);
    // Every pixel is written below, so a picture of the size that nothing
    // else shares is composed in place: no fresh memory on every paint.
    const bool reusable = reuse.size() == view && reuse.format() == QImage::Format_RGB32 && reuse.isDetached();
    QImage visible = reusable ? std::move(reuse) : ZeroedImage(view, QImage::Format_RGB32);
    if (visible.isNull()) return {};
    const under_map under(options.under);
    const QRgb bg = options.background & rgb_mask;
    for (int y = 0; y < view.height(); ++y) {
        const int r = o.y() + y;
        auto* dst = reinterpret_cast<QRgb*>(visible.scanLine(y));
        // Seen from below, each row of the whole bitmap is reversed: output
        // column x reads bitmap column side - 1 - (o.x + x).
        const int first = options.bottom_side ? side_ - 1 - o.x() : o.x();
        const int step = options.bottom_side ? -1 : 1;
        const auto pixel = row(r);
        for (int x = 0, c = first; x < view.width(); ++x, c += step) dst[x] = pixel(c);
        // The picture underneath shows where the background does.
        if (const QRgb* picture_row = under.row(r))
            for (int x = 0, c = first; x < view.width(); ++x, c += step)
                if ((dst[x] & rgb_mask) == bg)
                    if (const QRgb* p = under.at(picture_row, c)) dst[x] = *p | opaque;
    }
    if (!options.caption.empty()) DrawViewCaption(visible, options.caption);
    return visible;
}

void DrawViewCaption(QImage& visible, const std::u16string& text) {
    if (text.empty() || visible.isNull()) return;
    auto target = std::make_shared<gdi::bitmap>(std::move(visible));
    {
        gdi::dc dc(target);
        M_USR_GDI_LIB::font_desc f;
        f.height = caption_font_height;
        f.weight = caption_font_weight;
        const M_USR_GDI_LIB::gdi_handle font = dc.create_font(f);
        const M_USR_GDI_LIB::gdi_handle old = dc.select(font);
        dc.SetTextColor(caption_text_bgr);
        dc.SetBkColor(caption_back_bgr);
        dc.SetBkMode(gdi::bk_opaque);
        const int width = target->image.width();
        const QRect band(0, 0, width, caption_band_rows);
        M_USR_GDI_LIB::brush_desc black;
        black.colour = caption_back_bgr;
        dc.FillRect(band, dc.create_brush(black));
        const int text_width = std::min(width, dc.text_extent(text).width());
        dc.DrawText(text, QRect((width - text_width) / 2, 0, text_width, caption_band_rows));
        dc.select(old);
        dc.image();  // ends the painter, so the bitmap holds every stroke
    }
    visible = std::move(target->image);
}
