#pragma once

#include <QImage>

#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/pad_page_edit.h"
#include "services/dialog_texts.h"

// The pad page, the edit centre's first tab (template 171): the standard
// shapes fitted to the objects, resizing, scaling, the size and the step
// arrows. It binds its controls to a pad_page_edit: store() before each
// handler, load() after.
class CDialog_editor_a1 final : public edit_centre_page {
    Q_OBJECT
public:
    static constexpr int template_id = 171;

    // links.live and links.oriented are filled from the edit centre when empty.
    CDialog_editor_a1(pad_page_links links, const edit_centre_edit& centre, const text_lookup& lookup,
                      QWidget* parent);

    pad_page_edit& edit() { return edit_; }
    // Where the shape picture is painted, in page pixels.
    QRect picture_rect() const;

    void ShowMeasuredValues(const edit_values& values) override;
    void Activated() override;
    void Refresh() override;
    void Apply() override;

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override {}
    void OnFieldEdited(int control) override;
    void paintEvent(QPaintEvent* event) override;
    void load() override;
    void store() override;

private:
    void ShapeChanged();

    pad_page_edit edit_;
    bool loading_ = false;
};

// The edit centre's page maker over these links (their objects, shapes and
// boardcore): the pad page on tab 0, the chamfer page on tab 2, the
// two-pad page on tab 3; a tab not built yet gets none.
edit_page_maker PadPageMaker(pad_page_links links, text_lookup lookup);
