#include "dialogs/pads/cut_segments.h"

#include <QComboBox>

#include "services/number_edit.h"
#include "services/window_pos.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cut_segments_dlg;

constexpr int id_length_label = -2, id_gap_label = -3, id_direction_label = -4;

constexpr ui::control_row line_pad_rows[] = {
    {id_length_label, control_kind::static_text, "每段长", dlu_rect{7, 9, 34, 8}},
    {dlg::id_length, control_kind::custom, "", dlu_rect{43, 7, 60, 13}, 0, false, &cEdit_setx::make},
    {id_gap_label, control_kind::static_text, "桥宽", dlu_rect{7, 27, 34, 8}},
    {dlg::id_gap, control_kind::custom, "", dlu_rect{43, 25, 60, 13}, 0, false, &cEdit_setx::make},
    {id_direction_label, control_kind::static_text, "桥方向", dlu_rect{7, 45, 34, 8}},
    {dlg::id_direction, control_kind::combo, "", dlu_rect{43, 43, 60, 14}},
    {1, control_kind::push, "截断", dlu_rect{110, 7, 44, 14}},
    {2, control_kind::push, "关闭", dlu_rect{110, 25, 44, 14}},
};
constexpr ui::dialog_template line_pad_template{C_Dialog_jieduan_linepad::template_id, "截断", {0, 0, 161, 62},
                                                line_pad_rows};

constexpr ui::control_row path_rows[] = {
    {id_length_label, control_kind::static_text, "每段长", dlu_rect{7, 9, 34, 8}},
    {dlg::id_length, control_kind::custom, "", dlu_rect{43, 7, 60, 13}, 0, false, &cEdit_setx::make},
    {id_gap_label, control_kind::static_text, "间隔", dlu_rect{7, 27, 34, 8}},
    {dlg::id_gap, control_kind::custom, "", dlu_rect{43, 25, 60, 13}, 0, false, &cEdit_setx::make},
    {1, control_kind::push, "截断", dlu_rect{110, 7, 44, 14}},
    {2, control_kind::push, "关闭", dlu_rect{110, 25, 44, 14}},
};
constexpr ui::dialog_template path_template{C_dialog_jieduan_liness::template_id, "路径截断", {0, 0, 161, 45},
                                            path_rows};

}  // namespace

cut_segments_dlg::cut_segments_dlg(const ui::dialog_template& tmpl, const char* class_name, cut_kind kind,
                                   pad_tool_links links, QWidget* parent)
    : dlg_base(tmpl, parent), class_name_(class_name), links_(links), edit_(kind, std::move(links)) {
    const std::string name = class_name_;
    TranslateDialogTextsBy(*this, std::u16string(name.begin(), name.end()), links_.lookup);
}

void cut_segments_dlg::showEvent(QShowEvent* event) {
    set_text(id_length, QString::fromStdString(edit_.LengthText()));
    set_text(id_gap, QString::fromStdString(edit_.GapText()));
    if (links_.env) RestoreWindowPos(*this, class_name_, *links_.env);
    dlg_base::showEvent(event);
}

void cut_segments_dlg::OnCut() {
    const cut_outcome outcome = edit_.Cut(GetWindowNumber(item(id_length)), GetWindowNumber(item(id_gap)));
    if (outcome == cut_outcome::bad_length || outcome == cut_outcome::bad_gap) {
        const bool length = outcome == cut_outcome::bad_length;
        const std::string name = class_name_;
        const std::u16string text =
            length ? links_.Text(std::u16string(name.begin(), name.end()), u"BAD_LENGTH", u"The length must be above 0.")
                   : links_.Text(std::u16string(name.begin(), name.end()), u"BAD_GAP", u"The gap must be above 0.");
        ui::current_message_box().show(this, QString::fromStdU16String(text), windowTitle(), ui::box_buttons::ok);
        item(length ? id_length : id_gap)->setFocus();
        return;
    }
    if (links_.env) SaveWindowPos(*this, class_name_, *links_.env);
}

void cut_segments_dlg::on_ok() { OnCut(); }
void cut_segments_dlg::on_cancel() { hide(); }

C_Dialog_jieduan_linepad::C_Dialog_jieduan_linepad(pad_tool_links links, QWidget* parent)
    : cut_segments_dlg(line_pad_template, "C_Dialog_jieduan_linepad", cut_kind::line_pad, std::move(links), parent) {
    auto* direction = static_cast<QComboBox*>(item(id_direction));
    direction->addItem(QStringLiteral("Auto"));
    direction->setCurrentIndex(0);
}

C_dialog_jieduan_liness::C_dialog_jieduan_liness(pad_tool_links links, QWidget* parent)
    : cut_segments_dlg(path_template, "C_dialog_jieduan_liness", cut_kind::path, std::move(links), parent) {}
