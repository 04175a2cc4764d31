/*
 * Lets the user edit the text of a QR code and hands the confirmed text to qr_text_edit, which
 * reads and draws the code. The constructor has to call init() before read_from_board(), because
 * init() finds out whether the selection holds a code to replace. Both OK and cancel save the
 * window's place before closing, and showing the window restores it.
 */
#include "dialogs/annotation/qr_text_dialog.h"

#include "services/window_pos.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;

constexpr char16_t section[] = u"CCDialog_add_qrcode";
constexpr char position_name[] = "CCDialog_add_qrcode";

// The cast lets UTF-8 literals stand where the rows take const char*, even where u8 literals have
// the type char8_t.
#define U8(s) reinterpret_cast<const char*>(u8##s)
const ui::control_row rows[] = {
    {CCDialog_add_qrcode::id_text, control_kind::edit_multi, "", dlu_rect{7, 7, 230, 90}},
    {1, control_kind::push, U8("确定"), dlu_rect{130, 102, 50, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{187, 102, 50, 14}},
};
const ui::dialog_template qr_template{CCDialog_add_qrcode::template_id, U8("二维码内容"), {0, 0, 244, 122}, rows};
#undef U8

}  // namespace

CCDialog_add_qrcode::CCDialog_add_qrcode(qr_text_links links, const text_lookup& lookup, CIni* positions,
                                         QWidget* parent)
    : dlg_base(qr_template, parent), edit_(std::move(links)), positions_(positions) {
    TranslateDialogTextsBy(*this, section, lookup);
    set_text(id_text, QString::fromStdU16String(edit_.init()));
    if (edit_.read_from_board())
        setWindowTitle(QString::fromStdU16String(LookupText(lookup, section, u"CAPTION2", u"Replace QR code")));
}

void CCDialog_add_qrcode::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (positions_)
        RestoreWindowPos(*this, position_name, *positions_);
    else
        RestoreWindowPos(*this, position_name);
}

void CCDialog_add_qrcode::save_position() {
    if (positions_)
        SaveWindowPos(*this, position_name, *positions_);
    else
        SaveWindowPos(*this, position_name);
}

void CCDialog_add_qrcode::on_ok() {
    // The edit's lines end in CR LF, in the code and in the file alike.
    QString typed = text(id_text);
    // CR LF is reduced to LF first, or its LF would gain a second CR: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    edit_.apply(typed.toStdU16String());
    save_position();
    done(1);
}

void CCDialog_add_qrcode::on_cancel() {
    save_position();
    done(2);
}
