#pragma once

#include <QPointF>

#include "dialogs/pads/array_copy_edit.h"
#include "dialogs/pads/pad_tool_links.h"
#include "ui/dlg_base.h"

// The array copy: copies of the selected objects in a matrix, turned step
// by step or spread round a circle, as one undo step. Modeless, made once
// and hidden by its close button. Other windows write the remembered
// values through its properties and then call RefreshModeFields():
// "base_point" (an object snap: the centre), "pitch" (two selected objects
// or a measure: the pitches); "target_mode" (0 the board, 1 the parts)
// says what the layout button copies.
class CDialog_CopyArrary : public ui::dlg_base {
    Q_OBJECT
    Q_PROPERTY(QPointF base_point READ base_point WRITE set_base_point)
    Q_PROPERTY(QPointF pitch READ pitch WRITE set_pitch)
    Q_PROPERTY(int target_mode MEMBER target_mode_)
public:
    static constexpr int template_id = 149;
    enum : int {
        id_arrangement = 1166,
        id_group = 1098,
        id_x_label = 1090,
        id_y_label = 1091,
        id_value1 = 1013,
        id_value2 = 1221,
        id_third_label = 1092,
        id_value3 = 1222,
        id_fourth_label = 1093,
        id_value4 = 1223,
    };

    explicit CDialog_CopyArrary(pad_tool_links links, QWidget* parent = nullptr);

    const array_copy_edit& edit() const { return edit_; }
    QPointF base_point() const { return {edit_.centre_x, edit_.centre_y}; }
    void set_base_point(QPointF p) { edit_.centre_x = p.x(), edit_.centre_y = p.y(); }
    QPointF pitch() const { return {edit_.pitch_x, edit_.pitch_y}; }
    void set_pitch(QPointF p) { edit_.pitch_x = p.x(), edit_.pitch_y = p.y(); }

public slots:
    void RefreshModeFields();
    // The layout button: the copies, after the check of their number.
    void OnLayout();

protected:
    void on_command(int id) override;
    void on_cancel() override;
    void showEvent(QShowEvent* event) override;

private:
    QString text_of(const char16_t* key, const char16_t* def) const;

    pad_tool_links links_;
    array_copy_edit edit_;
    int target_mode_ = 0;
};
