#include "shell/view/image_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "services/long_work.h"
#include "services/main_settings.h"
#include "shell/view/board_redraw.h"
#include "shell/view/view_report.h"
#include "tools/tool_manager.h"

namespace {

constexpr std::size_t image_back_colour_index = 4;  // "Image Back Color" in the colour table
constexpr int32_t measure_line_colour = -1;         // boardcore's own measuring colour

int32_t primary_screen_side() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 0;
    return std::max(screen->size().width(), screen->size().height());
}

}  // namespace

CImageView::CImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("id_1011"));
    setMouseTracking(true);
    // Every pixel comes from the screen image or the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    report_ = view_report::FromEnvironment();
    if (report_) {
        // The test hook's heartbeat: while long work runs the view asks for a
        // paint every 100 ms, and the report counts those paints, which only
        // a window whose thread is free can make.
        auto* beat = new QTimer(this);
        connect(beat, &QTimer::timeout, this, [this] {
            if (long_work_running()) update();
        });
        beat->start(100);
    }
}

CImageView::~CImageView() {
    if (picture_) BindPartColourCallback(nullptr, nullptr, nullptr);
}

void CImageView::Attach(board_view_links links) {
    links_ = std::move(links);
    if (picture_) BindPartColourCallback(links_.core, links_.host, picture_.get());
}

board_picture& CImageView::picture() {
    if (!picture_) {
        if (side_ <= 0) side_ = primary_screen_side();
        picture_ = std::make_unique<board_picture>(std::max(side_, 1));
        BindPartColourCallback(links_.core, links_.host, picture_.get());
    }
    return *picture_;
}

QSize CImageView::VisibleSize() const {
    QSize s = size();
    if (links_.host != nullptr) {
        const dova::tools::view_size v = links_.host->ViewSize();
        if (v.width > 0 && v.height > 0) s = {v.width, v.height};
    }
    const int32_t side = picture_ ? picture_->side() : side_;
    return side > 0 ? s.boundedTo({side, side}) : s;
}

QRgb CImageView::Background() const {
    if (links_.tools == nullptr) return qRgb(0, 0, 0);
    const auto bgr = static_cast<uint32_t>(links_.tools->settings().EnvColorTable.entries[image_back_colour_index]);
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void CImageView::DrawMeasureLines() {
    if (links_.tools == nullptr || links_.core == nullptr || links_.core->_dra_whiteline_lp == nullptr) return;
    const std::vector<geo_point>& points = links_.tools->measure_segments;
    void* const work = links_.tools->work();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        links_.core->_dra_whiteline_lp(work, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                                       measure_line_colour);
}

under_board_picture CImageView::UnderPicture(const QImage* image) const {
    if (image == nullptr || image->isNull() || links_.core == nullptr || links_.core->_LPtoDPex == nullptr ||
        links_.tools == nullptr)
        return {};
    // The picture covers (0, 0) to its size at img_dpi, in inches.
    const double dpi = links_.tools->image_dpi();
    geo_point corners[2] = {{0.0, 0.0}, {image->width() / dpi, image->height() / dpi}};
    int32_t device[4] = {};
    links_.core->_LPtoDPex(links_.tools->work(), corners, device, 2);
    const QPoint o = VisibleOffset(picture_->side(), VisibleSize());
    return {image, QPoint(device[0], device[1]) + o, QPoint(device[2], device[3]) + o};
}

view_compose_options CImageView::ComposeOptions() {
    picture();  // the under picture's place needs the side
    view_compose_options options;
    options.view = VisibleSize();
    options.background = Background();
    if (links_.host != nullptr) options.bottom_side = links_.host->BottomSideView();
    const dova::tools::tool_manager* tools = links_.tools;
    if (links_.under_picture) options.under = UnderPicture(links_.under_picture());
    if (tools != nullptr && tools->view_tips && links_.caption_text) options.caption = links_.caption_text();
    return options;
}

const raster_canvas* CImageView::canvas() const {
    if (links_.core == nullptr || links_.core->_getBmpPtr == nullptr) return nullptr;
    return links_.core->_getBmpPtr(links_.host != nullptr ? links_.host->Work() : nullptr);
}

const QImage& CImageView::view_bitmap() { return picture().view_bitmap(canvas()); }

void CImageView::Compose() {
    DrawMeasureLines();
    board_picture& pic = picture();
    const view_compose_options options = ComposeOptions();
    const dova::tools::tool_manager* tools = links_.tools;
    screen_ = pic.PaintBoardViewBitmap(canvas(), tools != nullptr && tools->see_through, options, std::move(screen_));
    compose_waits_ = false;
    waiting_overlays_.clear();
}

void CImageView::ComposeWaiting() {
    std::vector<std::function<void(QImage&)>> overlays = std::move(waiting_overlays_);
    Compose();
    for (const auto& draw : overlays) draw(screen_);
}

bool CImageView::CanBeSeen() const {
    if (!isVisible()) return false;
    const QWindow* shown_in = window()->windowHandle();
    return shown_in != nullptr && shown_in->isExposed();
}

QImage& CImageView::screen_image() {
    if (compose_waits_) ComposeWaiting();
    return screen_;
}

bool CImageView::DrawOnScreenImage(std::function<void(QImage&)> draw) {
    if (compose_waits_) {
        waiting_overlays_.push_back(std::move(draw));
        return true;
    }
    if (screen_.isNull()) return false;
    draw(screen_);
    return true;
}

void CImageView::ShowBitmap(const QImage& bitmap) {
    QImage shown = picture().ComposeVisible(bitmap, ComposeOptions(), std::move(screen_));
    if (shown.isNull()) return;
    screen_ = std::move(shown);
    compose_waits_ = false;
    waiting_overlays_.clear();
    repaint();
}

void CImageView::paint_now() {
    // Long work may be changing the board: the composition waits for its end.
    if (!CanBeSeen() || long_work_running()) {
        // Overlays drawn before would go with the composition.
        compose_waits_ = true;
        waiting_size_ = VisibleSize();
        waiting_overlays_.clear();
        // Marked dirty, so that a window coming back from minimised paints
        // (and composes) rather than showing what it showed before.
        update();
        return;
    }
    Compose();
    repaint();
}

void CImageView::paintEvent(QPaintEvent*) {
    // Long work may be changing the board on its own thread: meanwhile the
    // view shows the picture it has and composes again once the work ended.
    const bool working = long_work_running();
    // A waiting composition of another size would be composed again here,
    // without its overlays.
    const bool size_changed = screen_.isNull() || screen_.size() != VisibleSize();
    if (!working && compose_waits_ && waiting_size_ == VisibleSize())
        ComposeWaiting();
    else if (!working && (compose_waits_ || size_changed))
        Compose();
    QPainter p(this);
    // The picture covers its own part: only the band beside and below it
    // takes the background (a full fill would write every pixel twice).
    const QColor background = QColor::fromRgb(Background());
    const QRect shown(QPoint(0, 0), screen_.size());
    p.fillRect(QRect(shown.width(), 0, std::max(0, width() - shown.width()), height()), background);
    p.fillRect(QRect(0, shown.height(), shown.width(), std::max(0, height() - shown.height())), background);
    p.drawImage(QPoint(0, 0), screen_);
    // The report reads the board's layers, which long work may be changing.
    if (report_ && working) report_->PaintedWhileWorking();
    if (report_ && !working)
        report_->Painted(*this, screen_.size(), Background(),
                         {links_.core, links_.host != nullptr ? links_.host->Work() : nullptr});
}

void CImageView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void CImageView::OnMouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    if (p == last_mouse_) return;
    last_mouse_ = p;
    dova::tools::tool_manager* tools = links_.tools;
    if (tools == nullptr) return;
    dova::tools::device_point device;
    geo_point board;
    tools->SnapMousePoint(p.x(), p.y(), device, board);
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    const bool shift = keys.testFlag(Qt::ShiftModifier);
    if (buttons.testFlag(Qt::MiddleButton)) {
        if (print_frame_drag* drag = links_.frames; drag != nullptr && drag->shown) {
            const double dx = board.x - drag->last.x;
            const double dy = board.y - drag->last.y;
            for (dova::tools::print_frame_point& f : drag->frames) {
                f.x += dx;
                f.y += dy;
            }
            drag->last = board;
        }
        tools->Redraw();
        if (links_.sync_layer_list) links_.sync_layer_list();
    }
    tools->OnMouseMove(device, board, ctrl, shift);
}
