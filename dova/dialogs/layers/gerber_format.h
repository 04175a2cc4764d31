#pragma once

#include "dialogs/layers/gerber_format_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The number format of Gerber output: unit and digits, stored on OK for the
// export to read when it runs. Coordinates are always absolute and never
// zero-suppressed: those choices are shown, not offered. Modal; CANCEL and
// Esc store nothing.
class CGBR_Out_fmt_form : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 137;
    enum : int {
        id_absolute = 1019,
        id_incremental = 1020,
        id_inch = 1021,
        id_metric = 1022,
        id_leading = 1023,
        id_trailing = 1024,
        id_no_zeros = 1025,
        id_int_digits = 1027,
        id_dec_digits = 1028,
        id_cancel_button = 1029,
    };

    // settings: the settings file, which must outlive the dialog. The
    // dialog reads the format at once (storing the defaults of missing
    // keys). lookup empty: the program's language table.
    CGBR_Out_fmt_form(CIni& settings, const text_lookup& lookup, QWidget* parent = nullptr);

    const gerber_format_edit& edit() const { return edit_; }

    void OnInch();
    void OnMetric();
    void OnIntDigitsChange();
    void OnConfirm();
    void OnCancelButton();

protected:
    void on_command(int id) override;
    void on_ok() override;

private:
    // The edit object into the controls, and the controls back.
    void load();
    void store();

    CIni& settings_;
    gerber_format_edit edit_;
};
