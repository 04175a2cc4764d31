#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <memory>

#include "common/boardcore_api.h"

class QWidget;

// The board view's test hooks, read by nothing else in the program.
// DOVA_VIEW_REPORT=<file> appends one JSON line per completed paint: ms since
// start, the view rectangle on the screen and the part of it that shows the
// board, the board window (lower-left corner in inches and pixels per inch),
// the background and each layer's name, kind, colour and visibility. After
// the first paint that follows the read of queued files it saves the X
// server's picture of the view rectangle as "<file>.png"; with
// DOVA_EXIT_AFTER_PAINT=1 the program then quits with 0. An outside check
// compares that picture with another renderer's at the same window.
// DOVA_EXIT_AFTER_PAINT=nograb quits at the same point without saving the
// picture (and without "grab" in the line): timing runs, where the grab and
// its PNG are the check's work, not the program's.
class view_report {
public:
    enum class after_grab { stay, exit, exit_unsaved };

    // Null when DOVA_VIEW_REPORT is unset.
    static std::unique_ptr<view_report> FromEnvironment();
    view_report(QString path, after_grab then);

    // Whether files wait to be read before the grab; until told, the first
    // paint grabs (a start without files).
    void AwaitFiles() { state_ = grab_state::awaiting_files; }
    // The queued files were read: the next paint grabs.
    void FilesRead();

    // The board's state as boardcore holds it: device corners (0, h) and
    // (w, 0) give the window, its layer walk the layers.
    struct board {
        const BoardcoreExportTable* core = nullptr;
        void* work = nullptr;
    };
    // A completed paint of the view whose visible part has the size.
    void Painted(const QWidget& view, QSize visible, QRgb background, board b);
    // A paint while long work runs, which leaves the board alone: its line
    // has the time, the paint's number and "busy": true. While work runs the
    // view asks for a paint every 100 ms, so these lines show a live window.
    void PaintedWhileWorking();

    const QString& path() const { return path_; }

private:
    enum class grab_state { first_paint, awaiting_files, next_paint, done };
    void GrabLater(QRect on_screen);

    QString path_;
    after_grab then_ = after_grab::stay;
    grab_state state_ = grab_state::first_paint;
    int paints_ = 0;
};
