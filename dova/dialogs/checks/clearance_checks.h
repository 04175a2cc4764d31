#pragma once

#include "dialogs/checks/clearance_check_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The clearance check dialogs, modal, made anew for each run.

// One layer's objects against each other: OK hands the values back to the
// command through the properties "distance" (inches), "check_kind" (the
// layer row) and "variant" (the part-to-part box), which runs the check.
// Without a chosen layer OK is refused with a message.
class cform_checkdis_fun : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 162;
    enum : int { id_layer = 1166, id_distance = 1237, id_part_to_part = 1001 };

    cform_checkdis_fun(check_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    void OnBnClickedOk();

protected:
    void on_ok() override { OnBnClickedOk(); }

private:
    one_layer_check_edit edit_;
    text_lookup lookup_;
};

// One layer's objects against a second layer's: OK stores the values and
// runs the check, ending with OK; when either box is empty or both name
// one layer the values are still stored and the dialog ends with Cancel
// after a message, so nothing follows.
class cform_checkdis_fun_all : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 187;
    enum : int { id_first = 1166, id_first_flag = 1001, id_second = 1167, id_second_flag = 1002, id_distance = 1237 };

    cform_checkdis_fun_all(check_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    void OnBnClickedOk();

protected:
    void on_ok() override { OnBnClickedOk(); }

private:
    two_layer_check_edit edit_;
    text_lookup lookup_;
};

class QComboBox;
// A layer box of the checks: the names, then the chosen row (-1: none).
void FillLayerBox(QComboBox& box, const std::vector<std::u16string>& names, int32_t chosen);

// The message a refused check shows (section: the dialog's class).
void ShowCheckRefusal(QWidget* parent, check_refusal why, std::u16string_view section, const text_lookup& lookup);
