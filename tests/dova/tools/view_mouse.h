#pragma once

// The mouse over the main window's board view as a hand moves it, for the
// window tests of the tools.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace dova::test {

// A mouse move over the board view. The system cursor goes along: a window
// shown or hidden under it makes Qt send a move of its own at the system
// cursor.
inline void move_over_view(QWidget* view, QPoint p) {
    QCursor::setPos(view->mapToGlobal(p));
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// The mouse goes there first, then the button, as a hand does it. What the
// window system had to say comes first: the move at a place the program put
// the cursor since (a board fit moves it to the board's centre), after which
// the hand's move is a move again.
inline void click_on_view(QWidget* view, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QApplication::processEvents();
    move_over_view(view, p);
    QTest::mouseClick(view, button, {}, p);
}

}  // namespace dova::test
