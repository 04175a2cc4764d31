#pragma once

#include <QSize>

#include <functional>

namespace ui {
class dlg_base;
}
class QEvent;
class QWidget;

// The Enter or Esc key in a library window, which closes nothing and acts
// at the release: 0 for any other event or key (the window's usual
// handling), -1 for a press or repeat (consumed, no action), else the
// released key.
int ReleasedWindowKey(QEvent* event);

// Makes a dialog's preview in place of its frame control: with the frame's
// rectangle and id, the frame itself hidden. Without a maker (or when it
// makes nothing) a plain widget stands there.
using preview_maker = std::function<QWidget*(QWidget* parent, QSize area)>;
QWidget* ReplaceFrameWithPreview(ui::dlg_base& dialog, int frame_id, const preview_maker& make);
