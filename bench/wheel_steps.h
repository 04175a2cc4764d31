#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWheelEvent>

#include "shell/view/image_view.h"
#include "shell/window/main_window.h"

namespace dova::bench {

// One wheel step (+-120, alternating, so the view stays) at the view's
// centre per iteration, each to the painted frame; the view size as
// counters.
inline void run_wheel_steps(benchmark::State& state, CdovaDlg& dlg) {
    CImageView* view = dlg.board_view();
    const QPoint at(dlg.ViewSize().width / 2, dlg.ViewSize().height / 2);
    quint64 stamp = 1;
    int delta = 120;
    for (auto _ : state) {
        QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
        QCoreApplication::processEvents();  // the cursor's move to the centre
        delta = -delta;                     // in and out again, so the view stays
    }
    state.counters["view_w"] = dlg.ViewSize().width;
    state.counters["view_h"] = dlg.ViewSize().height;
}

}  // namespace dova::bench
