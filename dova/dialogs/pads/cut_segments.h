#pragma once

#include "dialogs/pads/cut_segments_edit.h"
#include "dialogs/pads/pad_tool_links.h"
#include "ui/dlg_base.h"

// The two cut windows: the selected objects cut into segments of a length
// with gaps (bridges) between them, by boardcore as one undo step. Each
// kind has one modeless window, hidden by its close button and shown again
// by its command; the fields show the kept lengths in the current unit
// each time the window is shown. Enter in a field cuts.
class cut_segments_dlg : public ui::dlg_base {
    Q_OBJECT
public:
    enum : int { id_length = 1013, id_gap = 1014, id_direction = 1166 };

    const cut_segments_edit& edit() const { return edit_; }
    void OnCut();

protected:
    cut_segments_dlg(const ui::dialog_template& tmpl, const char* class_name, cut_kind kind, pad_tool_links links,
                     QWidget* parent);
    void on_ok() override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    const char* class_name_;
    pad_tool_links links_;
    cut_segments_edit edit_;
};

// Lines and pads merged into regions, cut along their centre lines.
class C_Dialog_jieduan_linepad : public cut_segments_dlg {
    Q_OBJECT
public:
    static constexpr int template_id = 197;
    explicit C_Dialog_jieduan_linepad(pad_tool_links links, QWidget* parent = nullptr);
};

// Paths cut into dashes.
class C_dialog_jieduan_liness : public cut_segments_dlg {
    Q_OBJECT
public:
    static constexpr int template_id = 202;
    explicit C_dialog_jieduan_liness(pad_tool_links links, QWidget* parent = nullptr);
};
