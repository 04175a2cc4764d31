#pragma once

#include "dialogs/annotation/qr_text_edit.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "ui/dlg_base.h"

// The QR code's text: run modally by command 80004 over a selection.
class CCDialog_add_qrcode : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 155;
    enum : int { id_text = 1230 };

    // positions: where the window's place is kept; null: the program's
    // settings file.
    CCDialog_add_qrcode(qr_text_links links, const text_lookup& lookup, CIni* positions, QWidget* parent = nullptr);

    const qr_text_edit& edit() const { return edit_; }

protected:
    void on_ok() override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    void save_position();

    qr_text_edit edit_;
    CIni* positions_;
};
