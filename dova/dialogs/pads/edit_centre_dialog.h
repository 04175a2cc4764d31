#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/pads/edit_centre_edit.h"
#include "dialogs/pads/edit_page_keys.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CSheetPageTabCtrl;

// A page of the edit centre made from a control table: its fields by
// control id, typed text reaching OnFieldEdited only while the edit
// centre's live flag is set. With nothing overridden it is a page not built
// yet: it shows its settings fields and does nothing.
class edit_centre_page : public ui::dlg_base, public edit_page {
    Q_OBJECT
public:
    edit_centre_page(const ui::dialog_template& tmpl, const edit_centre_edit& centre, QWidget* parent);

    std::optional<std::string> FieldText(int control) const override;
    void SetFieldText(int control, const std::string& text) override;
    double FieldNumber(int control) override;
    void ShowMeasuredValues(const edit_values& values) override;

    // The page's index among the tabs.
    int tab() const;

protected:
    // A field's text changed while the live handlers run.
    virtual void OnFieldEdited(int /*control*/) {}
    // A built page copies its controls into its logic before each handler
    // and back after it.
    virtual void store() {}
    virtual void load() {}
    template <class F>
    void run(F handler) {
        store();
        handler();
        load();
    }
    const edit_centre_edit& centre_;
};

// The control table of a tab's page (171 to 174).
const ui::dialog_template& edit_centre_page_template(int tab);

// Makes the page of a tab (a widget that is an edit_page); empty: the
// pages not built yet.
using edit_page_maker = std::function<QWidget*(int tab, const edit_centre_edit& centre, QWidget* parent)>;

// The edit centre (template 170): the four pages in a tab control, the
// find row and the buttons that end an edit. It is made once and hidden,
// never destroyed, between edits; the launcher reaches it through its slots.
class CDialog_editor_aa : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 170;
    enum : int {
        id_tabs = 1208, id_cancel = 1269, id_add = 1270, id_replace = 1274, id_ready = 1268, id_to_layer = 1271,
        id_copy_to = 1272, id_unselect = 1276, id_oriented = 1001, id_other_layers = 1002, id_find = 1286,
        id_find2 = 1287, id_tolerance = 1015, id_tolerance_label = 1106, id_status = 1273, id_apply = 1275,
        id_find_frame = 1300
    };

    CDialog_editor_aa(edit_centre_edit_links links, edit_page_key_up key_up, const text_lookup& lookup,
                      QWidget* parent = nullptr, const edit_page_maker& pages = {});

    edit_centre_edit& edit() { return edit_; }
    CSheetPageTabCtrl& tabs() const;
    edit_page* page(int tab) const { return edit_.page(tab); }
    QWidget* page_widget(int tab) const { return tab >= 0 && tab < edit_page_count ? page_widgets_[tab] : nullptr; }
    // The settings file the window position is kept in; null: not kept.
    CIni* position_store = nullptr;

public slots:
    void FillLibraryList();
    void ShowPadEditorSettings();
    int ClassifyEditSelection();
    void SetActivePage(int tab);
    int CurrentPage();
    void SetCommandButtons(bool shown, const QString& find2_text);
    void ShowMeasuredValues();
    void SetTwoPadText(const QString& text);
    void SelectShapeItem(int index);
    void ReadShapeParameters();
    void ApplyToSelection(int op);

    void OnBnClickedFind();
    void OnBnClickedFind2();
    void OnBnClickedReplace();
    void OnBnClickedReady();
    void OnBnClickedCopyTo();
    void OnBnClickedToLayer();
    void OnBnClickedCancel();
    void OnBnClickedAdd();
    void OnBnClickedSaveToLib();
    void OnBnClickedUnSelect();
    void OnBnClickedApply();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    // The keys of the window and its pages (EditPageKeyFilter).
    bool pre_translate(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnPageChanged();
    void Close(edit_commit commit);
    // Close sequence steps 6 and 7: position kept, view restored, hidden.
    void FinishClose();
    bool library_layout() const;

    edit_centre_edit edit_;
    edit_page_key_up key_up_;
    std::array<QWidget*, edit_page_count> page_widgets_{};
    std::unique_ptr<edit_page> centre_fields_;
};
