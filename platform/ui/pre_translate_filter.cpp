#include "ui/pre_translate_filter.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "ui/dlg_base.h"

namespace ui {

namespace {

// Qt offers an input event the receiver ignored to each parent in turn, and
// each time through the application's filters: the same event object is
// handled once only.
// The receiver of the input being offered; null outside an offer.
QObject* offered_to = nullptr;

struct event_mark {
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    bool operator==(const event_mark&) const = default;
};

class pre_translate_filter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!is_pre_translated(*event) || !receiver->isWidgetType()) return false;
        const event_mark mark{event, event->type(), static_cast<const QInputEvent*>(event)->timestamp()};
        if (mark == last_) return false;
        last_ = mark;
        // A handler may run a nested event loop: the outer receiver comes back.
        QObject* const outer = std::exchange(offered_to, receiver);
        const bool consumed = offer(receiver, event);
        offered_to = outer;
        return consumed;
    }

private:
    static bool offer(QObject* receiver, QEvent* event) {
        // The walk stops at the receiver's window: a dialog sees the input
        // of its own controls, not that of windows it owns.
        for (QWidget* w = static_cast<QWidget*>(receiver); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto* control = dynamic_cast<pre_translating*>(w); control && control->pre_translate(event)) return true;
            if (auto* dlg = qobject_cast<dlg_base*>(w); dlg && dlg->pre_translate(event)) return true;
        }
        return false;
    }

    event_mark last_;
};

}  // namespace

QObject* pre_translate_receiver() { return offered_to; }

bool is_pre_translated(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

void ensure_pre_translate_filter() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // One filter per application object: a new application in the same
    // process (tests) gets its own, the old one went with its application.
    static QPointer<QCoreApplication> installed_on;
    if (installed_on == app) return;
    app->installEventFilter(new pre_translate_filter(app));
    installed_on = app;
}

}  // namespace ui
