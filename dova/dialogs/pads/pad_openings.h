#pragma once

#include "dialogs/pads/pad_openings_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The openings dialog: floating, made once and then only hidden. OK keeps
// the shown parameter set and has boardcore cut the openings into the
// selected pads, leaving the dialog open; values that would make no grid
// or an unbounded one get a box, a very large grid asks first. Cancel and
// the close box hide it. The set button shows the next of three sets.
class CDialog_form_laybigpad_holes_expdrill : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 200;
    enum : int {
        id_kind = 1279,
        id_width = 1290,
        id_gap = 1291,
        id_keepout = 1027,
        id_keepout_gap = 1294,
        id_cut_width = 1296,
        id_pad_layer = 1028,
        id_area = 1299,
        id_name = 1301,
        id_auto_angle = 1001,
        id_min_hole = 1303,
        id_set = 1029,
    };

    // lookup empty: the program's language table.
    CDialog_form_laybigpad_holes_expdrill(pad_openings_links links, const text_lookup& lookup,
                                          QWidget* parent = nullptr);

    const pad_openings_edit& edit() const { return edit_; }

    void OnApply();
    void OnNextSet();

public slots:
    // Fills both layer lists anew; the keep-out choice keeps its index.
    void FillLayerCombos() { RefreshLayerCombos(); }

public:
    void RefreshLayerCombos();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void store();
    void report(openings_check problem);

    pad_openings_edit edit_;
    pad_openings_links links_;
    text_lookup lookup_;
};
