#pragma once

#include "dialogs/layers/dxf_unit_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The DXF unit dialog: the size of the drawing just read, and "重置导入" to
// read it again with its coordinates divided by the typed factor. Modal, so
// nothing else adds layers between re-reads. Every way out (OK, Cancel,
// Esc, the close box, Enter, destruction) ends the import once, so the
// window never stays over a freed drawing; the layers read stay.
class C_Dialog_dxf_set_unit : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 195;
    enum : int { id_size = 1068, id_factor = 1013, id_import_texts = 1001, id_reimport = 1029 };

    // lookup empty: the program's language table.
    C_Dialog_dxf_set_unit(dxf_unit_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    ~C_Dialog_dxf_set_unit() override;

    const dxf_unit_edit& edit() const { return edit_; }

    void OnReimport();
    void OnConfirm();
    void OnCancelButton();

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    void load();
    void store();
    // The box a re-read that did not go through asks for.
    void report(dxf_reread_result result);
    QString text_of(std::u16string_view key, std::u16string_view def) const;

    dxf_unit_edit edit_;
    text_lookup lookup_;
    bool shown_ = false;
};
