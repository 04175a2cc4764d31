/*
 * Runs a small panel with one number field: each change of the text is parsed and handed to
 * valueChanged, while pre_translate sorts key events between the panel and main_router. Parsing
 * turns unreadable text into 0 instead of reporting it, so a listener cannot tell a typed 0 from a
 * half-typed number. The lookup has to be set before the first show, because that is when the
 * texts are translated.
 */
#include "dialogs/pads/add_pad_width.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "ui/vk_map.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_addpad_or;

constexpr char16_t section[] = u"CDialog_addpad_or";

constexpr ui::control_row rows[] = {
    {dlg::id_label, control_kind::static_text, "宽度", dlu_rect{4, 4, 30, 9}},
    {dlg::id_value, control_kind::edit, "", dlu_rect{36, 2, 54, 13}},
};
constexpr ui::dialog_template panel_template{dlg::template_id, "", {0, 0, 94, 17}, rows};

// Virtual-key codes the panel keeps (the rest go to the main window).
constexpr int vk_backspace = 8;
constexpr int vk_enter = 13;
constexpr int vk_down = 40;
constexpr int vk_execute = 43;
constexpr int vk_insert = 45;
constexpr int vk_nine = 57;
constexpr int vk_first_keypad = 96;   // keypad 0
constexpr int vk_last_keypad = 111;   // keypad divide
constexpr int vk_full_stop = 190;

}  // namespace

double PlainDecimalValue(const QString& text) {
    // Exponents, units and decimal commas do not pass, so "1e3" and "2,5" both give 0, while " -2.
    // " loses its blanks and final point and reads as -2.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!decimal.match(text).hasMatch()) return 0.0;
    bool ok = false;
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

CDialog_addpad_or::CDialog_addpad_or(QWidget* parent) : dlg_base(panel_template, parent) {
    connect(&value_edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (valueChanged) valueChanged(PlainDecimalValue(text));
    });
}

QLineEdit& CDialog_addpad_or::value_edit() const { return *qobject_cast<QLineEdit*>(item(id_value)); }

void CDialog_addpad_or::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // Later shows stop here, so a label the opener has set is not translated back.
    if (initialised_) return;
    initialised_ = true;
    // The opener sets the label after the show, over the translated one.
    TranslateDialogTextsBy(*this, section, lookup);
}

void CDialog_addpad_or::SetAddPadWidthText(double value) {
    QLineEdit& e = value_edit();
    // setText emits textChanged when the text differs, so valueChanged hears the rounded value
    // too: 1.23456 arrives as 1.2346.
    e.setText(QString::asprintf("%.4f", value));
    e.selectAll();
}

double CDialog_addpad_or::Value() const { return PlainDecimalValue(value_edit().text()); }

bool CDialog_addpad_or::KeepsKey(int vk) {
    if (vk == vk_enter || vk == vk_backspace) return true;
    if (vk >= vk_down && vk <= vk_execute) return true;
    if (vk >= vk_insert && vk <= vk_nine) return true;
    return vk == vk_full_stop || (vk >= vk_first_keypad && vk <= vk_last_keypad);
}

bool CDialog_addpad_or::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return dlg_base::pre_translate(event);
    const auto& key = *static_cast<const QKeyEvent*>(event);
    const int vk = ui::vk_from_qt(key.key(), key.modifiers(), key.nativeScanCode(), ui::x_keycodes_in_use());
    if (KeepsKey(vk)) return dlg_base::pre_translate(event);
    // Not a key of a number: the main window's, never the edit's.
    if (main_router) main_router(event);
    // Reported as consumed whatever the router answers, so a key it declines does not fall back
    // into the edit.
    return true;
}
