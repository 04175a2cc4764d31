#pragma once

#include <optional>

#include "dialogs/pads/pad_shape_change_edit.h"
#include "dialogs/pads/pad_tool_links.h"
#include "ui/dlg_base.h"

// The pad shape change: the selected pads become circles, rectangles
// (optionally with rounded corners), oblongs or ovals, each at its own
// centre or merged into one over their box. Modal; its launcher gives it
// "target_kind" (int), "pad_count" (int) and "result_block" (void*, the
// query's block) before it is shown; the dialog starts from them at its
// first show. OK sends the change, which boardcore records for undo.
class CChangeTo_padtooro : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 148;
    enum : int {
        id_round = 1019,
        id_rectangle = 1020,
        id_oblong = 1021,
        id_oval = 1022,
        id_w_label = 1211,
        id_w = 1215,
        id_h_label = 1212,
        id_h = 1216,
        id_r_label = 1213,
        id_r = 1217,
        id_corner_label = 1214,
        id_corner = 1219,
        id_keep_w = 1201,
        id_keep_h = 1202,
        id_keep_r = 1001,
        id_merge = 1200,
        id_find_all = 1218,
    };

    explicit CChangeTo_padtooro(pad_tool_links links, QWidget* parent = nullptr);

    // Null until the dialog started.
    const pad_shape_change_edit* edit() const { return edit_ ? &*edit_ : nullptr; }
    // Starts from the launcher's properties (also done at the first show).
    void Start();

protected:
    void on_ok() override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    void RefreshFields();
    void OnMergeClicked();
    void load_texts();

    pad_tool_links links_;
    std::optional<pad_shape_change_edit> edit_;
};
