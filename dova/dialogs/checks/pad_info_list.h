#pragma once

#include <vector>

#include "dialogs/checks/pad_info_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CxyvfListCtrl;

// The pad information list of the ready-pads layer: floating, made once,
// refilled by its command before each showing, only hidden by closing. A
// heading click sorts, a click on rows selects their pads on the board and
// centres the view on them, the copy button puts the rows on the clipboard.
class CDialog_pads_info_readylay : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 221;
    enum : int { id_list = 1078, id_thickness = 1013, id_copy = 1030, id_find = 1029 };

    CDialog_pads_info_readylay(pad_info_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    const pad_info_edit& edit() const { return edit_; }
    CxyvfListCtrl& list() const;

    void OnColumnClick(int column);
    void CentreOnClickedPads();
    void CopyPadRows();
    // Home released here also reaches the main window.
    std::function<void()> home_key_up;

public slots:
    void FillPadList();
    void FillPadListSorted(int column, bool ascending);

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override { hide(); }
    bool pre_translate(QEvent* event) override;

private:
    void show_rows();
    std::vector<int> selected_rows() const;
    void read_thickness();
    void show_thickness();

    pad_info_edit edit_;
};
