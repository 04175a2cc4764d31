/*
 * Reads numbers out of edit controls and shows which ones do not evaluate. A read takes the
 * widget's text, has it evaluated, and passes the resulting code to mark(), which keeps it in a
 * dynamic property of the widget. For a failing line edit, watch() then clears the mark once
 * typing makes the text evaluate. cEdit_setx separately limits what can be typed.
 */
#include "services/number_edit.h"

#include <QKeyEvent>

#include "services/window_number.h"
#include "ui/dlg_base.h"

namespace {

constexpr char mark_property[] = "dova_number_code";
constexpr char watch_property[] = "dova_number_watch";

bool types_expression_character(QChar c) {
    return (c >= u'0' && c <= u'9') || QStringView(u"().*+-/").contains(c);
}

void mark(QWidget& window, int code) {
    // An unset property reads as 0, so a widget that was never marked returns here and keeps its
    // own style sheet and tool tip.
    const int old = window.property(mark_property).toInt();
    if (code == old) return;
    window.setProperty(mark_property, code);
    if (code != 0) {
        window.setStyleSheet(QStringLiteral("border: 1px solid red"));
        window.setToolTip(QString::number(code));
    } else {
        window.setStyleSheet(QString());
        window.setToolTip(QString());
    }
}

// A marked edit loses its mark as soon as its text evaluates.
void watch(QWidget& window) {
    auto* edit = qobject_cast<QLineEdit*>(&window);
    // The property limits an edit to one connection however often it fails. Widgets other than
    // line edits keep their mark until the next read.
    if (!edit || edit->property(watch_property).toBool()) return;
    edit->setProperty(watch_property, true);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (number_field_mark(*edit) != 0 && window_number_from_text(text.toStdU16String()).code == 0)
            mark(*edit, 0);
    });
}

double read(QWidget* window, const window_number& n) {
    mark(*window, n.code);
    if (n.code != 0) watch(*window);
    return n.value;
}

}  // namespace

cEdit_setx::cEdit_setx(QWidget* parent) : QLineEdit(parent) {}

QWidget* cEdit_setx::make(QWidget* parent) { return new cEdit_setx(parent); }

void cEdit_setx::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool letter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    // Comes before the printable test because Ctrl+C carries a control character as text, which
    // that test would let through.
    if (ctrl && letter) {
        event->accept();  // swallowed: no copy, paste, cut or select-all by keys
        return;
    }
    const bool types = !text.isEmpty() && text.at(0).isPrint();
    if (types && event->key() != Qt::Key_Backspace) {
        for (QChar c : text)
            if (!types_expression_character(c)) {
                event->accept();
                return;
            }
    }
    QLineEdit::keyPressEvent(event);
}

double GetWindowNumber(QWidget* window) {
    if (!window) return 0.0;
    return read(window, window_number_from_text(ui::widget_text(window).toStdU16String()));
}

double GetWindowNumberCombined(QWidget* window, std::u16string_view second) {
    if (!window) return 0.0;
    return read(window, window_number_combined(ui::widget_text(window).toStdU16String(), second));
}

int number_field_mark(const QWidget& window) { return window.property(mark_property).toInt(); }
