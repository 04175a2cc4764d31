#pragma once

#include <functional>

#include "dialogs/parts/designator_list_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CxyvfListCtrl;

// The reference designator list: floating, made once, filled by its command
// from the placement records it is handed ("part_list", a pointer valid
// during the fill, and "part_count"). A heading click sorts, typing in the
// find field selects the best match, and a selected row's part is shown on
// the board.
class CDialog_pns_v_f : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 212;
    enum : int { id_find_text = 1013, id_find = 1029, id_list = 1078 };

    // sort: the process's sort state; show_part: a row's part by its place
    // in the list handed over.
    CDialog_pns_v_f(designator_sort_state& sort, std::function<void(int32_t part)> show_part,
                    std::function<double()> unit_factor, const text_lookup& lookup, QWidget* parent = nullptr);

    const designator_list_edit& edit() const { return edit_; }
    CxyvfListCtrl& list() const;

    void OnColumnClick(int column);
    void FindPart();
    // Home released here also reaches the main window.
    std::function<void()> home_key_up;

public slots:
    void FillPartList();

protected:
    void on_command(int id) override;
    void on_ok() override {}
    void on_cancel() override { hide(); }
    bool pre_translate(QEvent* event) override;

private:
    void show_rows(bool with_ids);
    void on_selection_changed();

    designator_list_edit edit_;
    bool programmatic_ = false;
};
