#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "common/boardcore_api.h"
#include "shell/view/dib_picture.h"

namespace dova::tools {
class tool_host;
}

// What the named-object and part-library dialogs want previewed: the index
// of the entry (negative: none) and, for mode 3, a picture they keep or,
// without one, a canvas boardcore drew (the aperture viewer's), valid until
// boardcore draws it again.
struct named_preview_selection {
    int32_t index = -1;
    const dib_picture* stored = nullptr;
    const raster_canvas* canvas = nullptr;
};

// The program's one selection, which those dialogs set.
named_preview_selection& NamedPreviewSelection();

// A preview view in the named-object and part-library dialogs: it shows one
// stored object (mode 0) or part (mode 1) as boardcore draws it at the
// picture area's size, or the stored picture or canvas (mode 3), unscaled
// from the top left corner.
class CImageView2 : public QWidget {
    Q_OBJECT
public:
    enum : int32_t { mode_named_object = 0, mode_named_part = 1, mode_stored_picture = 3 };
    // boardcore_op_picture: the picture operation of both library exports.
    static constexpr int32_t boardcore_op_picture = 3;

    CImageView2(const BoardcoreExportTable* core, const dova::tools::tool_host* host, QWidget* parent = nullptr,
                named_preview_selection* selection = &NamedPreviewSelection());

    int32_t mode = mode_named_object;
    // The picture area, set by the owning dialog [pixels].
    int32_t area_width = 0;
    int32_t area_height = 0;

    // Shows the selection now (after the owner changed it).
    void paint_now() { repaint(); }
    // The picture the last paint showed (null when it showed none).
    const QImage& last_picture() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A drawn canvas as a picture of its size; null when it has none.
    static QImage CanvasPicture(const raster_canvas* canvas);
    // The picture the mode and selection name, decoded; null when none.
    QImage PictureToShow() const;

    const BoardcoreExportTable* core_;
    const dova::tools::tool_host* host_;
    named_preview_selection* selection_;
    QImage shown_;
};
