/*
 * Draws and drives the progress strip. The free functions forward to one process-wide
 * progress_strip, which makes its window on first use, keeps the title, item text and position
 * itself and pushes them into the window. A new position passes a time gate and a change check
 * before it is painted at once; busy_depth is raised around that paint so that progress_busy()
 * reports it. While there is no QApplication no window can be made, and the calls return without
 * effect.
 */
#include "services/progress_window.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "services/dialog_texts.h"
#include "services/gbk_text.h"
#include "ui/main_window.h"

namespace {

constexpr QRgb cell_white = qRgb(255, 255, 255);
constexpr QRgb bar_blue = qRgb(0, 0, 255);
constexpr QRgb text_green = qRgb(0, 255, 0);
constexpr int text_inset_px = 3;
// The Cancel button of stoppable work, at the right end of the strip [px].
constexpr int cancel_width_px = 72;
constexpr int cancel_height_px = 26;
constexpr int cancel_margin_px = 6;

constexpr ui::control_row progress_rows[] = {
    {dlg_prc::id_cell, ui::control_kind::custom, "", std::nullopt, 0, false,
     [](QWidget* parent) -> QWidget* { return new CColorListCtrl(parent); }},
};
constexpr ui::dialog_template progress_dialog{dlg_prc::template_id, "Dialog", {0, 0, 317, 12}, progress_rows};

// A depth, not a flag: a paint inside a progress_busy_scope must leave the program busy when it
// ends. It is not synchronised, so all changes belong on one thread.
int busy_depth = 0;

// The cast also turns down a plain QCoreApplication, under which no widget may be created.
bool application_exists() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

CColorListCtrl::CColorListCtrl(QWidget* parent) : QWidget(parent) {
    // Only ever drawn; clicks and keys go past it.
    setEnabled(false);
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Uses the position as it was set, not the clamped one: at 130 the text reads "130%" while the bar
// stops at the cell's full width.
QString CColorListCtrl::cell_text() const {
    return QStringLiteral("%1%  %2").arg(position_).arg(QString::fromStdU16String(item_text_));
}

void CColorListCtrl::paintEvent(QPaintEvent*) {
    ++paint_count_;
    QPainter p(this);
    const QRect cell = rect();
    p.fillRect(cell, QColor(cell_white));
    // Callers report past 100 now and then; the bar stays inside its cell.
    const int percent = std::clamp(position_, 0, 100);
    // Integer division rounds down: a cell 317 pixels wide at 50 gives 317 * 50 / 100 = 158 pixels
    // of blue.
    p.fillRect(QRect(cell.left(), cell.top(), cell.width() * percent / 100, cell.height()), QColor(bar_blue));
    p.setPen(QColor(text_green));
    p.drawText(cell.adjusted(text_inset_px, 0, -text_inset_px, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cell_text());
}

dlg_prc::dlg_prc(QWidget* parent) : dlg_base(progress_dialog, parent) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    setFixedSize(ui::dlu_to_px_x(progress_dialog.size.w), window_height);
    TranslateDialogTexts(*this, u"dlg_prc");
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, [this] { on_cancel(); });
    cancel_button_ = cancel;
    // Must follow the assignment of cancel_button_, which lay_out uses unchecked.
    lay_out();
}

CColorListCtrl& dlg_prc::cell() const { return *static_cast<CColorListCtrl*>(item(id_cell)); }

void dlg_prc::set_cancel_handler(std::function<void()> handler) {
    cancel_handler_ = std::move(handler);
    lay_out();
}

void dlg_prc::lay_out() {
    const bool stoppable = static_cast<bool>(cancel_handler_);
    cancel_button_->setVisible(stoppable);
    if (!stoppable) {
        cell().setGeometry(rect());
        return;
    }
    const QRect r = rect();
    // QRect::right() is left + width - 1, hence the + 1. In a strip 500 pixels wide this is 499 -
    // 6 - 72 + 1 = 422: the button covers 422 to 493, 6 pixels stay free to its right, and the
    // cell gets 422 - 6 = 416.
    const int button_left = r.right() - cancel_margin_px - cancel_width_px + 1;
    cell().setGeometry(r.left(), r.top(), button_left - cancel_margin_px - r.left(), r.height());
    cancel_button_->setGeometry(button_left, r.top() + (r.height() - cancel_height_px) / 2, cancel_width_px,
                                cancel_height_px);
}

void dlg_prc::on_cancel() {
    if (cancel_handler_) {
        cancel_handler_();
        // The base class would close the strip, so with a handler it is not reached.
        return;
    }
    dlg_base::on_cancel();
}

void dlg_prc::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The frame includes the caption, so the whole window is centred and not just its client
        // area.
        const QRect frame = frameGeometry();
        move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
    }
    // Paints now, because the busy caller may not return to the event loop for a while.
    cell().repaint();
}

progress_strip::progress_strip(const ui::clock& clock) : clock_(&clock) {}

progress_strip::~progress_strip() {
    // The window may belong to the main window, which then deletes it; after
    // the application object is gone nothing may be deleted any more.
    if (window_ && application_exists()) delete window_.data();
}

// window_ becomes null when a parent deletes the window, so the next call makes a new one and
// gives it the item text kept here.
bool progress_strip::ensure_window() {
    if (window_) return true;
    if (!application_exists()) return false;
    window_ = new dlg_prc(ui::main_window());
    window_->cell().set_item_text(item_text_);
    start_ms_ = clock_->now_ms();
    return true;
}

void progress_strip::CreateProgressWindow() { ensure_window(); }

int progress_strip::ShowProgressWindow() {
    if (!ensure_window()) return 1;
    // A new window has been given only the item text, so the kept title is set at each show.
    window_->setWindowTitle(QString::fromStdU16String(title_));
    window_->show();
    return 1;
}

int progress_strip::SetProgressPos(int percent) {
    // The window comes first: its creation starts the clock the updates are
    // measured on.
    if (!ensure_window()) return 1;
    const std::int64_t now = clock_->now_ms() - start_ms_;
    // After a position accepted at 1000 ms, a call at 1199 is dropped and one at 1200 passes.
    // last_update_ms_ starts at 0, so the first 200 ms after the window is made are silent too. A
    // dropped position is not kept for later.
    if (now < last_update_ms_ + min_update_interval_ms) return 1;
    // Set before the comparison below, so a repeated percentage also starts a new interval.
    last_update_ms_ = now;
    if (percent == position_) return 1;
    position_ = std::max(percent, 0);
    CColorListCtrl& cell = window_->cell();
    cell.set_position(position_);
    ++busy_depth;
    cell.repaint();
    // Lets paint and other pending events through but holds back mouse and keyboard input. Timers
    // can still fire here, which is why busy_depth is raised around it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --busy_depth;
    return 1;
}

// Puts the texts and position back to their starting values and hides the window without deleting
// it. The update interval runs on across a reset.
int progress_strip::ResetProgress() {
    if (!ensure_window()) return 1;
    title_ = u"Progress";
    item_text_ = u"Current Item";
    position_ = 0;
    window_->cell().set_position(0);
    window_->cell().set_item_text(item_text_);
    window_->hide();
    return 1;
}

int progress_strip::SetProgressTitle(const char16_t* title) {
    if (!ensure_window()) return 1;
    title_ = title ? std::u16string(title) : std::u16string();
    window_->setWindowTitle(QString::fromStdU16String(title_));
    return 1;
}

int progress_strip::SetProgressItemText(const char* text) {
    if (!ensure_window()) return 1;
    item_text_ = text ? GbkToWide(text) : std::u16string();
    // Shown at the cell's next paint: the next accepted position paints at once.
    window_->cell().set_item_text(item_text_);
    return 1;
}

progress_strip& process_progress() {
    // Declared before the strip, which keeps a pointer to it, so that it is destroyed after the
    // strip.
    static const ui::steady_clock clock;
    static progress_strip strip(clock);
    return strip;
}

bool progress_busy() { return busy_depth > 0; }
progress_busy_scope::progress_busy_scope() { ++busy_depth; }
progress_busy_scope::~progress_busy_scope() { --busy_depth; }

void CreateProgressWindow() { process_progress().CreateProgressWindow(); }
int ShowProgressWindow() { return process_progress().ShowProgressWindow(); }
int SetProgressPos(int percent) { return process_progress().SetProgressPos(percent); }
int ResetProgress() { return process_progress().ResetProgress(); }
int SetProgressTitle(const char16_t* title) { return process_progress().SetProgressTitle(title); }
int SetProgressItemText(const char* text) { return process_progress().SetProgressItemText(text); }

int32_t ProgressCallback(int32_t percent) noexcept {
    try {
        SetProgressPos(percent);
    } catch (...) {
        // A failed paint must not unwind into the library that reported.
    }
    return 1;
}
