/*
 * Runs the modeless array copy window: picks the arrangement, shows the remembered distances, and
 * hands the typed values to boardcore. The combo's index drives everything: RefreshModeFields
 * turns it into labels and field contents, and OnLayout reads it again before building the record.
 * The remembered pitch and centre live in edit_ in inches, and the unit factor is applied on the
 * way to and from the fields. Every layout passes CheckArrayCopies before boardcore is called, and
 * the board and undo buttons are refreshed after it.
 */
#include "dialogs/pads/array_copy.h"

#include <QComboBox>

#include <cstdio>

#include "dialogs/pads/edit_page_keys.h"
#include "services/number_edit.h"
#include "services/window_pos.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_CopyArrary;

constexpr char16_t section[] = u"CDialog_CopyArrary";
constexpr char window_name[] = "CDialog_CopyArrary";

// The texts of the group and of the third and fourth labels are only placeholders;
// RefreshModeFields replaces them before the window is first shown.
constexpr ui::control_row rows[] = {
    {dlg::id_arrangement, control_kind::combo, "", dlu_rect{7, 7, 150, 14}},
    {dlg::id_group, control_kind::group_box, "距离", dlu_rect{7, 26, 150, 34}},
    {dlg::id_x_label, control_kind::static_text, "X", dlu_rect{13, 41, 10, 8}},
    {dlg::id_value1, control_kind::custom, "", dlu_rect{25, 39, 52, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_y_label, control_kind::static_text, "Y", dlu_rect{83, 41, 10, 8}},
    {dlg::id_value2, control_kind::custom, "", dlu_rect{95, 39, 52, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_third_label, control_kind::static_text, "X", dlu_rect{7, 68, 60, 8}},
    {dlg::id_value3, control_kind::custom, "", dlu_rect{70, 66, 52, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_fourth_label, control_kind::static_text, "Y", dlu_rect{7, 86, 60, 8}},
    {dlg::id_value4, control_kind::custom, "", dlu_rect{70, 84, 52, 13}, 0, false, &cEdit_setx::make},
    {1, control_kind::push, "排版", dlu_rect{51, 106, 50, 14}},
    {2, control_kind::push, "关闭", dlu_rect{107, 106, 50, 14}},
};
constexpr ui::dialog_template array_template{dlg::template_id, "Arraycopy", {0, 0, 164, 127}, rows};

QComboBox& arrangements(const dlg& d) { return *static_cast<QComboBox*>(d.item(dlg::id_arrangement)); }

}  // namespace

CDialog_CopyArrary::CDialog_CopyArrary(pad_tool_links links, QWidget* parent)
    : dlg_base(array_template, parent), links_(std::move(links)) {
    // Comes before RefreshModeFields, so that the labels depending on the arrangement are written
    // last and stay.
    TranslateDialogTextsBy(*this, section, links_.lookup);
    QComboBox& list = arrangements(*this);
    // The items must stand in the order of array_matrix, array_rotation and array_circular: the
    // selected index is used directly as the arrangement and as the index of the label table.
    list.addItem(text_of(u"PL1", u"阵列排列"));
    list.addItem(text_of(u"PL2", u"旋转排列"));
    list.addItem(text_of(u"PL3", u"圆周排列"));
    list.setCurrentIndex(0);
    // QComboBox::activated fires only on a choice by the user, not on setCurrentIndex, hence the
    // direct call that follows.
    connect(&list, &QComboBox::activated, this, [this] { RefreshModeFields(); });
    RefreshModeFields();
    // Keys reach the board's shortcuts; Escape, Enter and Space close and
    // press nothing here.
    auto* keys = new edit_page_key_filter(links_.key_up, this);
    installEventFilter(keys);
    // A Qt event filter sees only the events of the object it is installed on, so every control
    // needs it besides the dialog itself.
    for (std::size_t k = 0; k < layout().controls.size(); ++k) row_widget(k)->installEventFilter(keys);
}

QString CDialog_CopyArrary::text_of(const char16_t* key, const char16_t* def) const {
    return QString::fromStdU16String(links_.Text(section, key, def));
}

void CDialog_CopyArrary::RefreshModeFields() {
    edit_.arrangement = cur_sel(id_arrangement);
    const array_copy_edit::labels* l = array_copy_edit::Labels(edit_.arrangement);
    // With no valid selection the labels and fields stay as they were.
    if (l == nullptr) return;
    set_text(id_group, text_of(l->group_key, l->group_text));
    set_text(id_third_label, l->third_key ? text_of(l->third_key, l->third_text) : QString());
    set_text(id_fourth_label, text_of(l->fourth_key, l->fourth_text));
    // Rewrites the first two fields from the remembered pitch (matrix) or centre (other modes), so
    // distances typed there are replaced on a change of arrangement. The count and angle fields
    // keep their text.
    const auto shown = edit_.ShownValues(links_.UnitFactor());
    set_text(id_value1, QString::fromStdString(shown[0]));
    set_text(id_value2, QString::fromStdString(shown[1]));
    // Hiding leaves the old text in the field; OnLayout still reads it, and CheckArrayCopies
    // ignores it for the circular arrangement.
    item(id_value3)->setVisible(l->third_shown);
}

void CDialog_CopyArrary::OnLayout() {
    // Read again here because the record takes its arrangement from edit_, not from the combo.
    edit_.arrangement = cur_sel(id_arrangement);
    array_copy_record r =
        edit_.Record({GetWindowNumber(item(id_value1)), GetWindowNumber(item(id_value2)),
                      GetWindowNumber(item(id_value3)), GetWindowNumber(item(id_value4))},
                     links_.UnitFactor());
    const copies_check check = CheckArrayCopies(r);
    char count[64];
    // Printed from a double, as the count may lie far beyond the integer range; snprintf cuts what
    // does not fit the buffer.
    std::snprintf(count, sizeof count, "%.0f", check.copies);
    switch (check.verdict) {
    case copies_verdict::refused_not_a_number:
        ui::current_message_box().show(this, text_of(u"NOT_A_NUMBER", u"A value of the array is not a number."),
                                       windowTitle(), ui::box_buttons::ok);
        return;
    case copies_verdict::refused_too_many:
        ui::current_message_box().show(
            this, text_of(u"TOO_MANY", u"%1 copies are too many; at most 1000000 are made.").arg(QLatin1String(count)),
            windowTitle(), ui::box_buttons::ok);
        return;
    case copies_verdict::ask:
        // Any answer but yes leaves the board untouched and the window open.
        if (ui::current_message_box().show(this, text_of(u"MANY", u"Make %1 copies?").arg(QLatin1String(count)),
                                           windowTitle(), ui::box_buttons::yes_no) != ui::id_yes)
            return;
        break;
    case copies_verdict::go: break;
    }
    if (links_.core != nullptr) {
        // Only 1 selects parts; any other value of the property copies objects.
        const int32_t op = target_mode_ == 1 ? array_copy_parts_op : array_copy_objects_op;
        links_.core->_all_funs_type(links_.Work(), op, &r.arrangement, r.values.data(), nullptr);
    }
    if (links_.redraw_board) links_.redraw_board();
    if (links_.update_undo_redo) links_.update_undo_redo();
}

void CDialog_CopyArrary::on_command(int id) {
    if (id == 1) {
        OnLayout();
        return;
    }
    dlg_base::on_command(id);
}

void CDialog_CopyArrary::on_cancel() {
    // The position is stored on hiding and restored in showEvent, so it survives between uses of
    // the same window.
    if (links_.env) SaveWindowPos(*this, window_name, *links_.env);
    hide();
}

void CDialog_CopyArrary::showEvent(QShowEvent* event) {
    if (links_.env) RestoreWindowPos(*this, window_name, *links_.env);
    dlg_base::showEvent(event);
}
