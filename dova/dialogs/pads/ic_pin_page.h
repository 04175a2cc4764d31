#pragma once

#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/ic_pin_page_edit.h"
#include "services/dialog_texts.h"

// The IC-pin page, the edit centre's second tab (template 172): a standard
// shape on the objects, IC pin ends, bridges, hole bridges, pin conversion
// and saving to shape libraries. It binds its controls to an
// ic_pin_page_edit: store() before each handler, load() after.
class CDialog_editor_a2 final : public edit_centre_page {
    Q_OBJECT
public:
    static constexpr int template_id = 172;

    // Empty links are filled from the edit centre (live, "角度"), the
    // language table, the program's boxes and its text query.
    CDialog_editor_a2(pad_page_links page, ic_pin_page_links links, const edit_centre_edit& centre,
                      const text_lookup& lookup, QWidget* parent);

    ic_pin_page_edit& edit() { return edit_; }
    QRect picture_rect() const;

    void ShowMeasuredValues(const edit_values& values) override;
    void Activated() override;
    void Refresh() override;
    void Apply() override;
    void SelectShapeItem(int index) override;
    void FillLibraryList() override;
    void SaveToLibrary() override;

protected:
    void on_command(int id) override;
    // Enter and Escape never end the page.
    void on_ok() override {}
    void on_cancel() override {}
    void OnFieldEdited(int control) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void store();
    template <class F>
    void run(F handler) {
        if (loading_) return;
        store();
        handler();
        load();
    }

    ic_pin_page_edit edit_;
    bool loading_ = false;
};

// The edit centre's page maker for the IC-pin page: tab 1 only, nothing
// for the other tabs.
edit_page_maker IcPinPageMaker(pad_page_links page, ic_pin_page_links links, text_lookup lookup);
