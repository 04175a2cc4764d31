#pragma once

class QWidget;

namespace ui {

// The program's main window, the owner of dialogs whose caller names none.
// Null until the main window registers itself, and again once it is gone.
QWidget* main_window();
void set_main_window(QWidget* window);

}  // namespace ui
