#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/clock.h"
#include "ui/dlg_base.h"

// The progress strip: one small captioned tool window whose single cell
// shows a bar filled to a percentage with the percentage and the current
// item's name over it. Long operations move it while the user-interface
// thread is busy, so an accepted position paints at once, without waiting
// for the event loop.

// The cell: white, a blue bar of cell width × position / 100 (at most the
// whole cell), and "N%  item" in green 3 pixels in, vertically centred.
class CColorListCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CColorListCtrl(QWidget* parent = nullptr);

    void set_position(int percent) { position_ = percent; }
    void set_item_text(const std::u16string& text) { item_text_ = text; }
    QString cell_text() const;
    int paint_count() const { return paint_count_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int position_ = 0;
    std::u16string item_text_;
    int paint_count_ = 0;
};

// The strip's window, 317 dialog units wide and 64 pixels high, centred on
// the primary screen each time it is shown.
class dlg_prc : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 222;
    static constexpr int id_cell = 223;
    static constexpr int window_height = 64;

    explicit dlg_prc(QWidget* parent = nullptr);
    CColorListCtrl& cell() const;

    // With a handler the strip shows a Cancel button beside the cell, and
    // Cancel, Esc and the close box call the handler instead of closing the
    // strip; without one (empty) the strip is the plain bar.
    void set_cancel_handler(std::function<void()> handler);
    QWidget* cancel_button() const { return cancel_button_; }

protected:
    void showEvent(QShowEvent* event) override;
    void on_cancel() override;

private:
    void lay_out();

    std::function<void()> cancel_handler_;
    QWidget* cancel_button_ = nullptr;
};

// The state behind the six functions below. The program has one
// (process_progress()); tests make their own with a clock they move.
class progress_strip {
public:
    // Positions closer together than this are dropped [ms].
    static constexpr std::int64_t min_update_interval_ms = 200;

    explicit progress_strip(const ui::clock& clock);
    // Times from now on come from this clock; the window's creation starts it.
    void use_clock(const ui::clock& clock) { clock_ = &clock; }
    ~progress_strip();
    progress_strip(const progress_strip&) = delete;
    progress_strip& operator=(const progress_strip&) = delete;

    void CreateProgressWindow();
    int ShowProgressWindow();
    int SetProgressPos(int percent);
    int ResetProgress();
    int SetProgressTitle(const char16_t* title);
    // text: code page 936.
    int SetProgressItemText(const char* text);

    // Null until the first call that makes the window (or without an
    // application object).
    dlg_prc* window() const { return window_; }
    int position() const { return position_; }

private:
    bool ensure_window();

    const ui::clock* clock_;
    QPointer<dlg_prc> window_;
    std::int64_t start_ms_ = 0;        // clock reading when the window was made
    std::int64_t last_update_ms_ = 0;  // since start_ms_, of the last accepted position
    int position_ = 0;
    std::u16string title_ = u"Progress";
    std::u16string item_text_ = u"Current Item";
};

progress_strip& process_progress();

// True while the strip paints an accepted position and lets the paint
// events through, or long work runs: commands arriving then must wait (be
// ignored).
bool progress_busy();
// Marks the program busy as above for its lifetime.
class progress_busy_scope {
public:
    progress_busy_scope();
    ~progress_busy_scope();
    progress_busy_scope(const progress_busy_scope&) = delete;
    progress_busy_scope& operator=(const progress_busy_scope&) = delete;
};

void CreateProgressWindow();
int ShowProgressWindow();
int SetProgressPos(int percent);
int ResetProgress();
int SetProgressTitle(const char16_t* title);
int SetProgressItemText(const char* text);

// The progress callback handed to boardcore exports: moves the strip and
// always answers 1 (go on).
int32_t ProgressCallback(int32_t percent) noexcept;
