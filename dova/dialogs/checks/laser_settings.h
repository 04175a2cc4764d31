#pragma once

#include "dialogs/checks/laser_settings_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class QComboBox;

// The laser output settings, modal: the four numbers, the MARK cut path,
// "do not ask at the next output" and path optimisation, with named jobs
// to load, add and delete. Save (and Enter) stores the values in the chosen
// job's file and as the current settings and ends with OK; Cancel stores
// nothing.
class c_dialog_lmd_config_exp : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 194;
    enum : int {
        id_job = 1027,
        id_save_as = 1032,
        id_delete = 1274,
        id_spot = 1013,
        id_entry = 1014,
        id_spacing = 1015,
        id_large_pad = 1018,
        id_mark = 1166,
        id_unshow_next = 1001,
        id_calc_path = 1002,
        id_save = 1029,
    };

    c_dialog_lmd_config_exp(laser_settings_links links, text_lookup lookup, QWidget* parent = nullptr);

    void OnBnClickedSave();
    void OnBnClickedSaveAs();
    void OnBnClickedDelete();
    void OnCbnSelchangeJob();

    laser_settings_edit& edit() { return edit_; }

protected:
    void on_command(int id) override;
    void on_ok() override { OnBnClickedSave(); }

private:
    void load(const laser_values& v);
    laser_values store() const;
    void fill_jobs();
    std::u16string job_name() const;
    QComboBox& combo(int id) const;

    laser_settings_edit edit_;
    text_lookup lookup_;
};
