#pragma once

#include "dialogs/pads/chamfer_page_edit.h"
#include "dialogs/pads/edit_centre_dialog.h"
#include "services/dialog_texts.h"

namespace ui {
class check_list;
}

// The chamfer page, the edit centre's third tab (template 173): the corners
// the preview numbers, listed to be checked, cut straight or rounded by the
// chamfer width onto the board. It binds its controls to a
// chamfer_page_edit: store() before each handler, load() after.
class CDialog_editor_a4 final : public edit_centre_page {
    Q_OBJECT
public:
    static constexpr int template_id = 173;

    // links.live and links.repaint are filled from the edit centre and the
    // page when empty.
    CDialog_editor_a4(pad_page_links links, const edit_centre_edit& centre, const text_lookup& lookup,
                      QWidget* parent);

    chamfer_page_edit& edit() { return edit_; }
    ui::check_list& corner_list() const;

    void SetCornerCount(int32_t count) override;
    bool CornerChecked(int32_t row) const override;
    corner_walk CornerWalk() const override;
    void Apply() override;

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override {}
    void OnFieldEdited(int control) override;
    // Every released key redraws the preview first.
    bool pre_translate(QEvent* event) override;    void load() override;
    void store() override;

private:
    chamfer_page_edit edit_;
};
