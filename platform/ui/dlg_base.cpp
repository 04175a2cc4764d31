/*
 * Builds a dialog's widgets from a template table and routes its buttons, keys and timers to the
 * on_ handlers. The constructor makes one widget per table row, so widgets_ and tmpl_.controls
 * share their index; item() relies on that to turn an id into a widget for the text, check and
 * selection accessors. Confirming leads to on_command(1) and cancelling to on_cancel(), and the
 * handlers here end the dialog with result 1 or 2.
 */
#include "ui/dlg_base.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include "ui/pre_translate_filter.h"

namespace ui {

namespace {

// Dialog base units of the dialog font (8 pt at 96 dpi), horizontal per 4
// dialog units and vertical per 8.
constexpr int base_unit_x = 6;
constexpr int base_unit_y = 13;
constexpr int min_timer_ms = 10;  // shorter intervals ran at this rate before

// a * b / c rounded half away from zero.
int mul_div(int a, int b, int c) {
    // The product is formed in 64 bits so that it cannot overflow an int; c must be positive. For
    // 5 horizontal units p is 30, and (60 + 4) / 8 gives 8 for the exact 7.5; -5 gives -8.
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
    return static_cast<int>(p < 0 ? -q : q);
}

QString object_name(int id) { return QStringLiteral("id_%1").arg(id); }

}  // namespace

int dlu_to_px_x(int dlu) { return mul_div(dlu, base_unit_x, 4); }
int dlu_to_px_y(int dlu) { return mul_div(dlu, base_unit_y, 8); }

// A null widget fails each cast and gives an empty string, which is what text() returns for an
// unknown id.
QString widget_text(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

void set_widget_text(QWidget* w, const QString& text) {
    // Null falls through here as well, so set_text() with an unknown id does nothing. A combo box
    // that is not editable keeps its text, although widget_text() can read it.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) c->setEditText(text);
}

dlg_base::dlg_base(const dialog_template& tmpl, QWidget* parent) : QDialog(parent), tmpl_(tmpl) {
    ensure_pre_translate_filter();
    setWindowTitle(QString::fromUtf8(tmpl_.caption));
    resize(dlu_to_px_x(tmpl_.size.w), dlu_to_px_y(tmpl_.size.h));
    widgets_.reserve(tmpl_.controls.size());
    for (const control_row& row : tmpl_.controls) widgets_.push_back(make_control(row));
    // Frames sit behind the controls they frame whatever their table place.
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (tmpl_.controls[i].kind == control_kind::group_box) widgets_[i]->lower();
}

dlg_base::~dlg_base() = default;

QWidget* dlg_base::make_control(const control_row& row) {
    const QString text = QString::fromUtf8(row.text);
    QWidget* w = nullptr;
    switch (row.kind) {
    case control_kind::push: {
        auto* b = new QPushButton(text, this);
        // Enter is the dialog's business (keyPressEvent), not a default button's.
        b->setAutoDefault(false);
        // The click handler outlives this call, so it captures a copy of the id and not the row
        // reference.
        const int id = row.id;
        connect(b, &QPushButton::clicked, this, [this, id] { on_command(id); });
        w = b;
        break;
    }
    case control_kind::check: w = new QCheckBox(text, this); break;
    case control_kind::radio: {
        auto* b = new QRadioButton(text, this);
        // Qt would make every radio of the dialog exclusive; groups decide.
        b->setAutoExclusive(false);
        // The reference lets the first radio of a group store the new QButtonGroup in the map,
        // where later radios with the same group value find and join it.
        QButtonGroup*& g = groups_[row.group];
        if (!g) g = new QButtonGroup(this);
        g->addButton(b);
        w = b;
        break;
    }
    case control_kind::group_box: w = new QGroupBox(text, this); break;
    case control_kind::static_text: w = new QLabel(text, this); break;
    case control_kind::picture: w = new QLabel(this); break;
    case control_kind::edit: w = new QLineEdit(text, this); break;
    case control_kind::edit_multi: w = new QPlainTextEdit(text, this); break;
    case control_kind::combo: w = new QComboBox(this); break;
    case control_kind::list: w = new QListWidget(this); break;
    case control_kind::custom:
        // The factory must return a widget, as the result is used unchecked. Setting the parent
        // makes the dialog its owner even if the factory ignored its argument.
        w = row.make ? row.make(this) : new QWidget(this);
        w->setParent(this);
        break;
    }
    w->setObjectName(object_name(row.id));
    if (row.rect)
        w->setGeometry(dlu_to_px_x(row.rect->x), dlu_to_px_y(row.rect->y), dlu_to_px_x(row.rect->w),
                       dlu_to_px_y(row.rect->h));
    // An explicit hide persists when the dialog is shown, whereas other children appear with it.
    if (row.hidden) w->setHidden(true);
    return w;
}

QWidget* dlg_base::item(int id) const {
    // If several rows share an id, the first in table order is found.
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (tmpl_.controls[i].id == id) return widgets_[i];
    return nullptr;
}

QString dlg_base::text(int id) const { return widget_text(item(id)); }

void dlg_base::set_text(int id, const QString& text) { set_widget_text(item(id), text); }

bool dlg_base::checked(int id) const {
    // The cast accepts push buttons, check boxes and radios alike; another kind of control or an
    // unknown id reads as unchecked.
    auto* b = qobject_cast<const QAbstractButton*>(item(id));
    return b && b->isChecked();
}

void dlg_base::set_checked(int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(item(id))) b->setChecked(on);
}

int dlg_base::cur_sel(int id) const {
    const QWidget* w = item(id);
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentIndex();
    if (auto* l = qobject_cast<const QListWidget*>(w)) return l->currentRow();
    // Qt also uses -1 for no selection, so callers cannot tell an empty selection from a wrong id.
    return -1;
}

bool dlg_base::pre_translate(QEvent*) { return false; }

void dlg_base::set_timer(int id, int ms) {
    auto timer = std::make_unique<QTimer>();
    // An interval of 0 or 5 becomes 10, and timer_interval() then reports 10, not the value asked
    // for.
    timer->setInterval(std::max(ms, min_timer_ms));
    connect(timer.get(), &QTimer::timeout, this, [this, id] { on_timer(id); });
    timer->start();
    timers_[id] = std::move(timer);  // the replaced timer stops as it is destroyed
}

void dlg_base::kill_timer(int id) { timers_.erase(id); }

std::optional<int> dlg_base::timer_interval(int id) const {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second->interval();
}

void dlg_base::accept() { on_command(1); }
// QDialog calls reject() for Escape and when the user closes the window, so both end up in
// on_cancel().
void dlg_base::reject() { on_cancel(); }

void dlg_base::on_command(int id) {
    // Other ids do nothing here, although each push button sends its own id on a click.
    if (id == 1) on_ok();
    else if (id == 2) on_cancel();
}

// These call done() directly because accept() and reject() lead back to them and would recurse. A
// cancelled dialog yields 2, not QDialog::Rejected, which is 0, so callers must not test the
// result for zero.
void dlg_base::on_ok() { done(1); }
void dlg_base::on_cancel() { done(2); }
void dlg_base::on_timer(int) {}

void dlg_base::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so it is masked out; Enter with Shift,
    // Ctrl or Alt goes to QDialog instead.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A want-return edit keeps its Enter and never gets here.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->window() == this && b->isEnabled())
            b->click();
        else
            on_command(1);  // runs even when the OK button is hidden
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ui
