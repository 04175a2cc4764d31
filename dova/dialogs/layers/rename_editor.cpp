/*
 * Runs the base handler first, then accepts, overriding any ignore it left.
 */
#include "dialogs/layers/rename_editor.h"

#include <QKeyEvent>

void rename_editor::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    event->accept();
}

void rename_editor::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    event->accept();
}
