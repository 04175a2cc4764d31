#pragma once

#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/two_pad_page_edit.h"
#include "services/dialog_texts.h"

// The two-pad page, the edit centre's fourth tab (template 174): a standard
// shape fitted to a pair of facing pads, the gap between them set by moving
// or stretching, then their outer and lateral sides. It binds its controls
// to a two_pad_page_edit: store() before each handler, load() after. The
// IC-pin page's library controls its template once carried hidden are left
// out: they did nothing here.
class CDialog_editor_2PAD final : public edit_centre_page {
    Q_OBJECT
public:
    static constexpr int template_id = 174;

    // links.live, links.oriented and links.repaint are filled from the edit
    // centre and the page when empty.
    CDialog_editor_2PAD(pad_page_links links, const edit_centre_edit& centre, const text_lookup& lookup,
                        QWidget* parent);

    two_pad_page_edit& edit() { return edit_; }
    // Where the shape picture is painted, in page pixels.
    QRect picture_rect() const;

    // The spacing written by the program (the selection summary, the
    // settings) starts no preview.
    void SetFieldText(int control, const std::string& text) override;
    void Activated() override;
    void Refresh() override;
    void ReadShapeParameters() override;
    void ApplyToSelection(int32_t op) override;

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

    two_pad_page_edit edit_;
    bool loading_ = false;
};
