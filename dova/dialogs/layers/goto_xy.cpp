/*
 * Shows a small frameless bar whose number fields and latched buttons are a view of the edit
 * object edit_. store() copies the typed texts into edit_ before a go, and load() copies edit_
 * back into the controls after a mode change. The mode lives in edit_, so the buttons merely
 * display it and are not read back. Keys are handled in pre_translate, which moves the focus
 * between controls or starts OnGo.
 */
#include "dialogs/layers/goto_xy.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cf_getgotoxy;

constexpr char16_t section[] = u"cf_getgotoxy";

constexpr ui::control_row rows[] = {
    {dlg::id_x_label, control_kind::static_text, "X", dlu_rect{2, 3, 8, 9}},
    {dlg::id_x, control_kind::custom, "", dlu_rect{11, 2, 36, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_y_label, control_kind::static_text, "Y", dlu_rect{46, 3, 8, 9}},
    {dlg::id_y, control_kind::custom, "", dlu_rect{54, 2, 38, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_go, control_kind::push, "Go", dlu_rect{5, 7, 16, 10}, 0, true},
    {dlg::id_abs, control_kind::push, "Abs", dlu_rect{93, 1, 20, 14}},
    {dlg::id_rel, control_kind::push, "Rel", dlu_rect{114, 1, 20, 14}},
};
constexpr ui::dialog_template goto_template{dlg::template_id, "", {0, 0, 137, 17}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

cf_getgotoxy::cf_getgotoxy(goto_xy_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(goto_template, parent), edit_(std::move(links)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    TranslateDialogTextsBy(*this, section, lookup);
    for (int id : {id_abs, id_rel}) {
        auto* b = qobject_cast<QPushButton*>(item(id));
        b->setCheckable(true);
    }
    for (int id : {id_x, id_y}) {
        auto* e = qobject_cast<QLineEdit*>(item(id));
        e->setFrame(true);
    }
    // OnInit must come before load(): it picks the stored mode and sets both texts to "0.0000",
    // which load() then copies into the controls.
    edit_.OnInit();
    load();
}

void cf_getgotoxy::load() {
    set_text(id_x, q(edit_.x_text));
    set_text(id_y, q(edit_.y_text));
    // The mode is shown by the latched button.
    set_checked(id_abs, edit_.absolute());
    set_checked(id_rel, !edit_.absolute());
}

void cf_getgotoxy::store() {
    edit_.x_text = text(id_x).toStdU16String();
    edit_.y_text = text(id_y).toStdU16String();
}

void cf_getgotoxy::focus_field(int id) {
    auto* e = qobject_cast<QLineEdit*>(item(id));
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
}

void cf_getgotoxy::OnAbs() {
    edit_.OnAbs();
    // The mode change has reset both texts, and a click on a checkable button toggles it, so a
    // second click on Abs would unlatch it. load() puts both right.
    load();
    focus_field(id_x);
}

void cf_getgotoxy::OnRel() {
    edit_.OnRel();
    load();
    focus_field(id_x);
}

void cf_getgotoxy::OnGo() {
    // The texts must be stored first, because edit_.OnGo() evaluates its own copies and not the
    // controls. The numbers read from the fields below are dropped.
    store();
    // Reading marks a field whose text does not evaluate, until it does.
    GetWindowNumber(item(id_x));
    GetWindowNumber(item(id_y));
    edit_.OnGo();
}

void cf_getgotoxy::on_command(int id) {
    switch (id) {
    case id_go: OnGo(); break;
    case id_abs: OnAbs(); break;
    case id_rel: OnRel(); break;
    default: dlg_base::on_command(id);
    }
}

bool cf_getgotoxy::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = focusWidget();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && focus == item(id_x)) {
        focus_field(id_y);
        return true;
    }
    if (enter && focus == item(id_y)) {
        OnGo();
        return true;
    }
    // Shift+Tab arrives in Qt as Key_Backtab, so it does not pass for Tab here and the method
    // returns false.
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier) return false;
    // The hidden Go takes no focus, so Y hands it to Abs.
    if (focus == item(id_x)) {
        focus_field(id_y);
    } else if (focus == item(id_y) || focus == item(id_go)) {
        item(id_abs)->setFocus(Qt::TabFocusReason);
    } else if (focus == item(id_abs)) {
        focus_field(id_x);
    } else {
        return false;
    }
    return true;
}

void cf_getgotoxy::paintEvent(QPaintEvent* event) {
    dlg_base::paintEvent(event);
    // The thin frame a window without a title bar still shows.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Shadow));
    // drawRect with a one-pixel pen covers one pixel more than the given size, so a 200 by 30
    // window is drawn as 199 by 29 to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
