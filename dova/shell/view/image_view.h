#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/geo_types.h"
#include "shell/view/board_picture.h"
#include "tools/tool_host.h"

class view_report;
namespace dova::tools {
class tool_manager;
}

// The print page frames that a drag with the middle button moves; the
// printing dialog owns them, the middle press sets the flag and the anchor.
struct print_frame_drag {
    std::vector<dova::tools::print_frame_point> frames;
    bool shown = false;  // set by a middle press while frames exist
    geo_point last{};    // the board point of the last drag step [inches]
};

// What the board view reads of the rest of the program. Every link may be
// missing: without a tool manager mouse moves go nowhere and the picture has
// no flags, without boardcore the view shows the background.
struct board_view_links {
    const BoardcoreExportTable* core = nullptr;
    const dova::tools::tool_host* host = nullptr;  // the work, the view size, the bottom-side flag
    dova::tools::tool_manager* tools = nullptr;   // also gives the settings (background, img_dpi)
    std::function<void()> sync_layer_list;
    std::function<std::u16string()> caption_text;  // the main window's second status field
    // The pads-from-image picture while its window is shown and holds one.
    std::function<const QImage*()> under_picture;
    print_frame_drag* frames = nullptr;
};

// The board view of the main window ("id_1011"): it shows a view-size
// screen image of the board, which the paint handler only copies to the
// window, so that overlays drawn on it stay until the next composition.
// paint_now() composes the board picture again and repaints at once.
class CImageView : public QWidget {
    Q_OBJECT
public:
    explicit CImageView(QWidget* parent = nullptr);
    ~CImageView() override;

    void Attach(board_view_links links);
    const board_view_links& links() const { return links_; }
    board_view_links& links() { return links_; }

    // The side of the view bitmap; until set, the primary screen's larger
    // side, taken at the first composition.
    void SetScreenSide(int32_t side) { side_ = side; }
    board_picture& picture();
    // The view bitmap of the board now shown (previews start from it).
    const QImage& view_bitmap();

    // While false, no board image is cleared or drawn (long operations).
    bool view_ready = true;

    // While the view cannot be seen (hidden, or its window not yet exposed),
    // the composition waits for the first paint or the first reader of the
    // screen image: nothing would show the picture, and a view still at its
    // provisional size would compose it again at its real size.
    void paint_now();
    // Shows a bitmap of the view bitmap's size in place of the board, as the
    // board is shown (background, mirror, caption), at once; the next
    // composition brings the board back.
    void ShowBitmap(const QImage& bitmap);
    // The picture the window shows, composed first if a paint_now() waits.
    QImage& screen_image();
    // Draws an overlay on the screen image, then the caller update()s: at
    // once, or while a paint_now() waits, after that composition (the
    // overlays of a wait are drawn in order on the picture they were meant
    // for). false, and nothing drawn, on a null screen image.
    bool DrawOnScreenImage(std::function<void(QImage&)> draw);
    // The part of the view bitmap shown: the view size boardcore was told,
    // within the bitmap.
    QSize VisibleSize() const;

    // The test hooks' report, null when DOVA_VIEW_REPORT is unset.
    view_report* report() const { return report_.get(); }

    // A mouse move at a client point with the buttons and keys held.
    void OnMouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Compose();
    // boardcore's canvas, or null.
    const raster_canvas* canvas() const;
    void ComposeWaiting();
    bool CanBeSeen() const;
    view_compose_options ComposeOptions();
    void DrawMeasureLines();
    under_board_picture UnderPicture(const QImage* picture) const;
    QRgb Background() const;

    board_view_links links_;
    int32_t side_ = 0;
    std::unique_ptr<board_picture> picture_;
    QImage screen_;
    // A paint_now() while the view could not be seen, the visible size it
    // had, and the overlays drawn since.
    bool compose_waits_ = false;
    QSize waiting_size_;
    std::vector<std::function<void(QImage&)>> waiting_overlays_;
    QPoint last_mouse_{0, 0};
    std::unique_ptr<view_report> report_;  // the test hooks, null when off
};
