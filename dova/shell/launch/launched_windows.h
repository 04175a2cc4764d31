#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QDialog;
class QWidget;

// What the launchers ask of the windows of other parts of the program,
// which come from ui::dialogs() by template id (a window not built yet has
// no maker). A window declares what it offers: values as Qt properties, set
// before it is shown or run and read after a modal run; operations as slots
// (Q_INVOKABLE or public slots). A slot a window does not declare is not
// called: such a window simply offers nothing for that step.

// Calls the window's slot `name` with the arguments (int, double, bool or
// QString); false when the window is null or has no such slot.
bool CallWindowSlot(QWidget* window, const char* name, std::initializer_list<QVariant> args = {});
// As above for a slot answering an int; nothing when it has none.
std::optional<int> CallWindowIntSlot(QWidget* window, const char* name);

// The window's frame at the main window's upper right: right edges equal,
// top 30 pixels below the main window's, size kept. The window is placed as
// shown, so a window not shown yet is shown first. Under Wayland the system
// places windows and nothing moves.
void PlaceAtUpperRight(QWidget& window, const QWidget& main_window);
// As above at the lower left: left edges equal, bottom 30 pixels above.
void PlaceAtLowerLeft(QWidget& window, const QWidget& main_window);
bool WindowsPlacedBySystem();

inline constexpr int upper_right_drop = 30;  // [pixels] below the main window's top
inline constexpr int lower_left_lift = 30;   // [pixels] above the main window's bottom

// A modal dialog of a template: made anew by its modeless maker with the
// main window as parent, given its values by `setup`, run through the modal
// runner, read by `read` whatever the answer, then destroyed. Without a
// maker (or with a maker that makes no dialog) the user is told once and
// the answer is Cancel; nothing is set up or read.
int RunModalWindow(int template_id, const QString& caption, QWidget* parent,
                   const std::function<void(QDialog&)>& setup = {}, const std::function<void(QDialog&)>& read = {});
