/*
 * Builds two small dialogs from constant control tables: one asks for a line of text, the other
 * shows a message that is awkward to close by keyboard. Callers fill the public text members
 * before showing, since the show events copy them into the controls. The text dialog hands its
 * answer back in result when OK is handled; the message dialog filters key events before its
 * controls see them and counts Enter towards closing.
 */
#include "services/small_dialogs.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using ui::control_kind;
using ui::dlu_rect;

constexpr ui::control_row get_string_rows[] = {
    {CDialog_GetA_String::id_edit, control_kind::edit, "", dlu_rect{14, 19, 137, 14}},
    {1, control_kind::push, "OK", dlu_rect{51, 47, 50, 14}},
    {2, control_kind::push, "Cancel", dlu_rect{108, 47, 50, 14}},
    {CDialog_GetA_String::id_prompt, control_kind::group_box, "", dlu_rect{7, 7, 151, 34}},
};
constexpr ui::dialog_template get_string_dialog{CDialog_GetA_String::template_id, "Dialog", {0, 0, 165, 68},
                                                get_string_rows};

using info = c_show_info_only_mouse_can_close;
constexpr ui::control_row info_rows[] = {
    {info::id_ok, control_kind::push, "OK", dlu_rect{56, 43, 50, 14}},
    {info::id_message, control_kind::static_text, "", dlu_rect{7, 7, 149, 30}},
    {info::id_hidden_cancel, control_kind::push, "Cancel", dlu_rect{0, 0, 50, 14}, 0, true},
    {info::id_hidden_check, control_kind::check, "", dlu_rect{0, 0, 10, 10}, 0, true},
};
constexpr ui::dialog_template info_dialog{info::template_id, "Info", {0, 0, 163, 64}, info_rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

CDialog_GetA_String::CDialog_GetA_String(QWidget* parent) : dlg_base(get_string_dialog, parent) {
    static_cast<QLineEdit*>(item(id_edit))->setMaxLength(max_text);
}

void CDialog_GetA_String::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // The texts are filled in on the first show only, so showing the dialog again keeps what was
    // typed. Translation runs first, because the caller's caption, text and prompt must replace
    // the translated ones.
    if (!initialised_) {
        initialised_ = true;
        if (lookup) TranslateDialogTexts(*this, u"CDialog_GetA_String", lookup);
        else TranslateDialogTexts(*this, u"CDialog_GetA_String");
        if (caption) setWindowTitle(q(*caption));
        set_text(id_edit, initial_text ? q(*initial_text) : QStringLiteral("new layer"));
        set_text(id_prompt, caption && prompt ? q(*prompt) : QStringLiteral("Info"));
    }
    auto* edit = static_cast<QLineEdit*>(item(id_edit));
    edit->setFocus();
    // After the show has settled, as a posted request would.
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}

void CDialog_GetA_String::on_ok() {
    // Stored before the base class handles OK, so the text is in place when the dialog ends.
    // Nothing else writes result, so cancelling leaves it as it was.
    result = text(id_edit).left(max_text).toStdU16String();
    dlg_base::on_ok();
}

c_show_info_only_mouse_can_close::c_show_info_only_mouse_can_close(QWidget* parent) : dlg_base(info_dialog, parent) {
    // No visible button may hold the focus, or Enter and Space would press it.
    item(id_ok)->setFocusPolicy(Qt::NoFocus);
    // Lets the dialog itself take the focus that showEvent gives it.
    setFocusPolicy(Qt::StrongFocus);
}

void c_show_info_only_mouse_can_close::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    setWindowTitle(q(caption_text));
    set_text(id_message, q(message_text));
    setFocus();
}

// Returning true swallows the event, so Enter and Escape never reach a button or the base class's
// own handling.
bool c_show_info_only_mouse_can_close::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) return true;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // A held key repeats its press but comes up once.
    if (event->type() == QEvent::KeyRelease && key->isAutoRepeat()) return true;
    // Press, release, press, release, press makes five and closes. The release that follows counts
    // six, and the visibility test keeps it from ending the dialog again. Repeated presses of a
    // held key count too.
    if (++enter_count_ >= enter_counts_to_close && isVisible()) done(1);
    return true;
}

void c_show_info_only_mouse_can_close::on_command(int id) {
    // Gives the same result code as closing by Enter, so the caller cannot tell the two apart.
    if (id == id_ok) done(1);
    else dlg_base::on_command(id);
}
