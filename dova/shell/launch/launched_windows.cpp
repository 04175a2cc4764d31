/*
 * Works on windows it knows only as QWidget: calls their slots by name through Qt's meta-object
 * data, places them against the main window's frame and runs factory-made dialogs modally. Both
 * slot calls share one lookup, so a missing slot ends in false or nothing before any call is made.
 * RunModalWindow owns its dialog from making to destruction, with setup before the run and reading
 * after it.
 */
#include "shell/launch/launched_windows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QWidget>

#include <memory>
#include <vector>

#include "ui/seams.h"

namespace {

// The method of the window's class with this name and argument count, if any.
std::optional<QMetaMethod> find_slot(const QWidget* window, const char* name, std::size_t arg_count) {
    if (window == nullptr) return std::nullopt;
    const QMetaObject* meta = window->metaObject();
    // Inherited methods are counted too, base classes first. The first match by name and count
    // wins, so overloads that differ only in argument types are not told apart.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Signal) continue;
        if (m.name() == name && static_cast<std::size_t>(m.parameterCount()) == arg_count) return m;
    }
    return std::nullopt;
}

}  // namespace

bool CallWindowSlot(QWidget* window, const char* name, std::initializer_list<QVariant> args) {
    const std::optional<QMetaMethod> m = find_slot(window, name, args.size());
    if (!m) return false;
    // The values converted to the slot's own parameter types.
    std::vector<QVariant> values(args);
    // One value that cannot be converted gives up the call before the slot has run.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i].convert(m->parameterMetaType(static_cast<int>(i)))) return false;
    std::vector<QGenericArgument> a;
    // These hold bare pointers into values, which must stay unchanged until invoke returns.
    for (QVariant& v : values) a.emplace_back(v.typeName(), v.data());
    // Two values, for example, leave a[2] and a[3] empty, which ends the argument list; four is
    // the limit here.
    a.resize(4);
    return m->invoke(window, Qt::DirectConnection, a[0], a[1], a[2], a[3]);
}

std::optional<int> CallWindowIntSlot(QWidget* window, const char* name) {
    const std::optional<QMetaMethod> m = find_slot(window, name, 0);
    // The return type must be exactly int: a slot returning void or bool counts as none.
    if (!m || m->returnMetaType() != QMetaType::fromType<int>()) return std::nullopt;
    int result = 0;
    if (!m->invoke(window, Qt::DirectConnection, Q_RETURN_ARG(int, result))) return std::nullopt;
    return result;
}

bool WindowsPlacedBySystem() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void PlaceAtUpperRight(QWidget& window, const QWidget& main_window) {
    if (!window.isVisible()) window.show();
    if (WindowsPlacedBySystem()) return;
    // With the main window at (100, 50) and 1000 wide, a window 300 wide goes to x = 100 + 1000 -
    // 300 = 800, y = 50 + 30 = 80.
    const QRect m = main_window.frameGeometry();
    const QRect w = window.frameGeometry();
    // move() places the frame's corner.
    window.move(m.x() + m.width() - w.width(), m.y() + upper_right_drop);
}

void PlaceAtLowerLeft(QWidget& window, const QWidget& main_window) {
    if (!window.isVisible()) window.show();
    if (WindowsPlacedBySystem()) return;
    const QRect m = main_window.frameGeometry();
    const QRect w = window.frameGeometry();
    // With the main window's top at 50 and height 800, a window 200 high gets y = 50 + 800 - 30 -
    // 200 = 620.
    window.move(m.x(), m.y() + m.height() - lower_left_lift - w.height());
}

int RunModalWindow(int template_id, const QString& caption, QWidget* parent, const std::function<void(QDialog&)>& setup,
                   const std::function<void(QDialog&)>& read) {
    QWidget* made = ui::dialogs().modeless_new(template_id, caption, parent);
    if (made == nullptr) return ui::id_cancel;
    // From here every return destroys the window, even one that is no dialog; deleting a Qt child
    // also takes it off its parent's list.
    std::unique_ptr<QWidget> owned(made);
    auto* dialog = qobject_cast<QDialog*>(made);
    if (dialog == nullptr) {
        // A maker that made no dialog offers nothing to run.
        ui::current_message_box().show(parent, QStringLiteral("%1: not available in this version").arg(caption), caption,
                                       ui::box_buttons::ok);
        return ui::id_cancel;
    }
    if (setup) setup(*dialog);
    const int result = ui::current_modal_runner().run(*dialog);
    if (read) read(*dialog);
    return result;
}
