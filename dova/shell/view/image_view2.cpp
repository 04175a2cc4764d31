/*
 * Works out the preview afresh at each paint from the mode and a selection shared with the
 * dialogs, so a dialog changes the selection first and then asks for a repaint. A canvas kept in
 * the selection is copied through a square image, while stored records and canvases drawn on
 * request go through the bitmap decoder. Whatever the source, the result is an image of its own,
 * kept for later readers and drawn unscaled.
 */
#include "shell/view/image_view2.h"

#include <QPainter>

#include <algorithm>

#include "shell/view/board_picture.h"
#include "tools/tool_host.h"

named_preview_selection& NamedPreviewSelection() {
    static named_preview_selection selection;
    return selection;
}

// The three pointers are kept, not owned, so what they point to must outlive the widget.
CImageView2::CImageView2(const BoardcoreExportTable* core, const dova::tools::tool_host* host, QWidget* parent,
                         named_preview_selection* selection)
    : QWidget(parent), core_(core), host_(host), selection_(selection) {
    setAutoFillBackground(true);
}

QImage CImageView2::CanvasPicture(const raster_canvas* canvas) {
    // A preview is a dialog's picture area: a larger canvas is no preview.
    constexpr int32_t largest_side = 4096;  // [pixels]
    // The limit also bounds the copy: a 4096 × 4096 square at 4 bytes a pixel is 64 MiB.
    if (canvas == nullptr || canvas->width < 1 || canvas->height < 1 || canvas->width > largest_side ||
        canvas->height > largest_side)
        return {};
    // The copy fills a square target, as the view bitmap is.
    QImage square(std::max(canvas->width, canvas->height), std::max(canvas->width, canvas->height),
                  QImage::Format_RGB32);
    square.fill(Qt::black);
    if (!CopyBoardImageToBitmap(canvas, square)) return {};
    // Cuts the square back to the canvas: 300 × 200 is copied into 300 × 300, then the top 200
    // rows are kept.
    return square.copy(0, 0, canvas->width, canvas->height);
}

QImage CImageView2::PictureToShow() const {
    if (selection_ == nullptr) return {};
    if (mode == mode_stored_picture) {
        if (selection_->stored) return DecodePicture(*selection_->stored);
        return CanvasPicture(selection_->canvas);
    }
    if (selection_->index < 0 || core_ == nullptr) return {};
    void* const work = host_ != nullptr ? host_->Work() : nullptr;
    int64_t handle = 0;
    // With another mode or a missing export the handle stays 0, which becomes a null canvas, an
    // empty record and at last a null image.
    if (mode == mode_named_object && core_->_select_Named != nullptr)
        handle = core_->_select_Named(work, boardcore_op_picture, selection_->index, area_width, area_height, nullptr,
                                      nullptr);
    else if (mode == mode_named_part && core_->_select_Named_Part != nullptr)
        handle = core_->_select_Named_Part(work, boardcore_op_picture, selection_->index, area_width, area_height, 0,
                                           0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The result is boardcore's picture canvas, valid until its next call.
    const auto* canvas = reinterpret_cast<const raster_canvas*>(static_cast<intptr_t>(handle));
    return DecodePicture(PictureOfCanvas(canvas));
}

void CImageView2::paintEvent(QPaintEvent*) {
    // Stored before the null test, so that last_picture() does not keep an older picture after a
    // paint that showed none.
    shown_ = PictureToShow();
    if (shown_.isNull()) return;
    // The picture's top left part when it is larger than the view.
    const int w = area_width > 0 ? area_width : width();
    const int h = area_height > 0 ? area_height : height();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown_, QRect(0, 0, std::min(w, shown_.width()), std::min(h, shown_.height())));
}
