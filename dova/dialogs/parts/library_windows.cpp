/*
 * Helpers for library dialogs: one puts a preview widget where a frame control stood, the other
 * holds Enter and Esc back until the key is released.
 */
#include "dialogs/parts/library_windows.h"

#include <QKeyEvent>

#include "ui/dlg_base.h"

QWidget* ReplaceFrameWithPreview(ui::dlg_base& dialog, int frame_id, const preview_maker& make) {
    QWidget* frame = dialog.item(frame_id);
    const QRect area = frame->geometry();
    QWidget* preview = make ? make(&dialog, area.size()) : nullptr;
    if (preview == nullptr) preview = new QWidget(&dialog);
    frame->hide();
    // The frame gives up its object name before the preview takes it, so the two never share one.
    frame->setObjectName(QStringLiteral("id_%1_frame").arg(frame_id));
    preview->setObjectName(QStringLiteral("id_%1").arg(frame_id));
    preview->setGeometry(area);
    preview->show();
    return preview;
}

int ReleasedWindowKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return 0;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape) return 0;
    // A held key can also send repeated releases; only the final one acts.
    if (event->type() == QEvent::KeyPress || key->isAutoRepeat()) return -1;
    return k;
}
