#pragma once

#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

namespace ui {
class check_list;
}

// The one layer chooser: a check list of the board's layers ending with a
// row that stands for a new layer, in single or several-rows choice; or,
// given step names, the chooser of the step of an ODB++ job.
class CSelectALayer : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 142;
    enum : int { id_list = 1030, id_check_all = 1029 };

    // layer_names: the board's layers in order, code page 936. The dialog
    // writes its answer to *selected_row (a row, or -1).
    CSelectALayer(std::vector<std::string> layer_names, int* selected_row, QWidget* parent = nullptr);

    int m_nChoiceMode = 1;            // 1: one row; any other value: several rows
    bool m_bHideLastLayer = false;    // leave the board's last layer out
    std::vector<int> m_rowChecks;     // remembered check of every row; readable after the run
    unsigned m_nRows = 0;             // rows listed
    std::vector<std::string> step_names;  // not empty: the step form (code page 936)
    int current_layer_row = -1;       // the main window's selected layer row
    text_lookup lookup;               // empty: the program's language table

    ui::check_list& list() const;

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    void fill_layer_rows();
    void fill_step_rows();
    void apply_choice_rule();
    void take_last_checked_row();

    std::vector<std::string> layer_names_;
    int* selected_row_;
    bool initialised_ = false;
};

// Runs the step form over the names modally (through the modal runner) and
// answers the checked row, or -1 when cancelled or nothing is checked.
int RunOdbStepForm(const std::vector<std::string>& step_names, const text_lookup& lookup = {});
