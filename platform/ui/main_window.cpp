/*
 * Keeps one guarded pointer to the main window, which Qt clears when that widget is destroyed.
 */
#include "ui/main_window.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

QPointer<QWidget>& registered() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

QWidget* main_window() { return registered(); }
void set_main_window(QWidget* window) { registered() = window; }

}  // namespace ui
