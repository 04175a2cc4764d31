#pragma once

#include <optional>
#include <vector>

#include "dialogs/layers/layer_merge_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CSheetPageTabCtrl;
namespace ui {
class report_list;
}

// One page of the layer merge: a title and the list of its layers.
class Cmearagepcblayers_in : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 147;
    enum : int { id_title = 1210, id_list = 146 };

    Cmearagepcblayers_in(const text_lookup& lookup, QWidget* parent = nullptr);
    ui::report_list& list() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The layer merge dialog: the board's layers gathered on pages, one new
// layer made of each page. The mode ("merge_kind": 1 top layers only, 2 top
// and bottom, 3 top or bottom) is read when the window is first shown,
// which builds the pages. OK merges and hides the window, unless the
// board's layers changed meanwhile (a box says so and the window lists the
// current layers) or, with "remove the existing layers" on, the user
// declines deleting the layers left on no page.
class Cmearagepcblayers : public ui::dlg_base {
    Q_OBJECT
    Q_PROPERTY(int merge_kind READ merge_kind WRITE set_merge_kind)
public:
    static constexpr int template_id = 144;
    enum : int {
        id_tabs = 1208,
        id_list = 1207,
        id_remove_old = 1001,
        id_to_page = 1032,
        id_back = 1029,
        id_auto = 1033,
        id_clear = 1209,
        id_plus = 1286,
        id_minus = 1287,
    };
    // Tab header rows the pages are laid out below.
    static constexpr int header_rows = 3;

    Cmearagepcblayers(layer_merge_links links, const text_lookup& lookup, QWidget* parent = nullptr);

    int merge_kind() const { return mode_; }
    void set_merge_kind(int mode) { mode_ = mode; }

    // Null until the first show.
    const layer_merge_edit* edit() const { return edit_ ? &*edit_ : nullptr; }
    CSheetPageTabCtrl& tabs() const;
    ui::report_list& layer_list() const;
    const std::vector<Cmearagepcblayers_in*>& pages() const { return pages_; }

    void OnMoveToPage();
    void OnMoveBack();
    void OnAutoFill();
    void OnClearPages();
    void OnConfirm();
    void OnSize();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void load();
    void store();

    layer_merge_links links_;
    text_lookup lookup_;
    int mode_ = 1;
    std::optional<layer_merge_edit> edit_;
    std::vector<Cmearagepcblayers_in*> pages_;
};
