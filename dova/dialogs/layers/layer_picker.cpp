/*
 * Runs a modal check list of layers or steps and hands the answer back through the caller's int
 * pointer, which must stay valid while the dialog is in use. The rows are filled at the first
 * show, not in the constructor, so the public settings have to be assigned between construction
 * and running. In single choice, apply_choice_rule finds the newly checked row by comparing the
 * list with m_rowChecks and unchecks the others. OK takes a last reading of the list, and Cancel
 * overwrites the answer with -1.
 */
#include "dialogs/layers/layer_picker.h"

#include <QPushButton>

#include <cstdio>

#include "services/gbk_text.h"
#include "ui/check_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CSelectALayer;

constexpr char16_t section[] = u"CSelectALayer";
constexpr int row_height_px = 16;

QWidget* make_list(QWidget* parent) { return new ui::check_list(row_height_px, parent); }

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 166, 150}, 0, false, make_list},
    {dlg::id_check_all, control_kind::push, "全选", dlu_rect{7, 164, 50, 14}},
    {1, control_kind::push, "确定", dlu_rect{65, 164, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{123, 164, 50, 14}},
};
constexpr ui::dialog_template picker_template{dlg::template_id, "Select Layer", {0, 0, 180, 185}, rows};

// Row texts are built in code page 936, as the layer names are stored.
QString row_text(int number, const std::string& name) {
    return QString::fromStdU16String(GbkToWide(std::to_string(number) + " " + name));
}

}  // namespace

CSelectALayer::CSelectALayer(std::vector<std::string> layer_names, int* selected_row, QWidget* parent)
    : dlg_base(picker_template, parent), layer_names_(std::move(layer_names)), selected_row_(selected_row) {
    ui::check_list& l = list();
    // Runs in either choice mode. In several-rows choice a toggle alone does not refresh
    // m_rowChecks; that waits for the next row change, check-all or OK.
    connect(&l, &QListWidget::currentRowChanged, this, [this] { apply_choice_rule(); });
    // Also on a toggle alone in single choice, so the list never shows two checks.
    connect(&l, &ui::check_list::check_changed, this, [this] {
        if (m_nChoiceMode == 1) apply_choice_rule();
    });
}

ui::check_list& CSelectALayer::list() const { return *qobject_cast<ui::check_list*>(item(id_list)); }

void CSelectALayer::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A dialog can be shown again after being hidden; without the flag its rows would be added
    // twice.
    if (initialised_) return;
    initialised_ = true;
    TranslateDialogTextsBy(*this, section, lookup);
    m_nRows = 0;
    if (!step_names.empty()) fill_step_rows();
    else fill_layer_rows();
}

// Needs at least one name, which showEvent has checked: row 0 is checked and remembered without a
// range test. The form is single choice whatever m_nChoiceMode held before.
void CSelectALayer::fill_step_rows() {
    setWindowTitle(QString::fromStdU16String(LookupText(lookup, section, u"odb_sel_step", u"选择step")));
    ui::check_list& l = list();
    const QSignalBlocker quiet(&l);
    for (const std::string& name : step_names) l.addItem(QString::fromStdU16String(GbkToWide(name)));
    item(id_check_all)->hide();
    l.set_checked(0, true);
    m_nChoiceMode = 1;
    m_nRows = static_cast<unsigned>(step_names.size());
    // The blocked signals kept the rule from running, so memory and answer are set by hand to
    // match the check on row 0.
    m_rowChecks.assign(step_names.size(), 0);
    m_rowChecks[0] = 1;
    if (selected_row_) *selected_row_ = 0;
}

void CSelectALayer::fill_layer_rows() {
    ui::check_list& l = list();
    {
        const QSignalBlocker quiet(&l);
        std::size_t shown = layer_names_.size();
        if (m_bHideLastLayer && shown > 0) --shown;
        for (std::size_t i = 0; i < shown; ++i) l.addItem(row_text(static_cast<int>(i) + 1, layer_names_[i]));
        const int n = static_cast<int>(shown);
        if (n > 0) {
            char new_row[48];
            // 5 shown layers give "6 [new]Layer_4". A hidden last layer is not counted, and with
            // no layer shown this row is left out.
            std::snprintf(new_row, sizeof new_row, "%d [new]Layer_%d", n + 1, n - 1);
            l.addItem(QString::fromStdU16String(GbkToWide(new_row)));
        }
    }
    m_nRows = static_cast<unsigned>(l.count());
    item(id_check_all)->setVisible(m_nChoiceMode != 1);
    if (m_nChoiceMode == 1 && current_layer_row >= 0 && current_layer_row < l.count()) {
        l.set_checked(current_layer_row, true);
        apply_choice_rule();
    }
}

void CSelectALayer::apply_choice_rule() {
    const ui::check_list& l = list();
    const int n = l.count();
    // On the first run the memory is shorter than the list, so the present checks become the
    // baseline and the search below finds no change.
    if (m_rowChecks.size() < static_cast<std::size_t>(n)) {
        m_rowChecks.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            m_rowChecks[static_cast<std::size_t>(i)] = l.is_checked(i) ? 1 : 0;
            if (l.is_checked(i) && selected_row_) *selected_row_ = i;
        }
    }
    if (m_nChoiceMode != 1) {
        for (int i = 0; i < n; ++i) m_rowChecks[static_cast<std::size_t>(i)] = l.is_checked(i) ? 1 : 0;
        return;
    }
    // Stays -1 when no row is checked, since take_last_checked_row writes only when it finds one.
    if (selected_row_) *selected_row_ = -1;
    // With memory 1,0,0 and checks 1,0,1, row 2 wins, row 0 is unchecked and the answer becomes 2.
    // Unchecking a row only updates its memory and gives no winner.
    int winner = -1;
    for (int i = 0; i < n; ++i) {
        const int now = l.is_checked(i) ? 1 : 0;
        int& remembered = m_rowChecks[static_cast<std::size_t>(i)];
        if (now == remembered) continue;
        remembered = now;
        if (now) {
            winner = i;
            break;
        }
    }
    if (winner >= 0) {
        ui::check_list& edited = list();
        for (int i = 0; i < n; ++i) {
            if (i == winner) continue;
            edited.set_checked(i, false);
            m_rowChecks[static_cast<std::size_t>(i)] = 0;
        }
    }
    take_last_checked_row();
}

void CSelectALayer::take_last_checked_row() {
    const ui::check_list& l = list();
    // From the bottom up, so with several rows checked the highest one is the answer.
    for (int i = l.count() - 1; i >= 0; --i)
        if (l.is_checked(i)) {
            if (selected_row_) *selected_row_ = i;
            return;
        }
}

void CSelectALayer::on_command(int id) {
    if (id != id_check_all) return dlg_base::on_command(id);
    ui::check_list& l = list();
    for (int i = 0; i < l.count(); ++i) l.set_checked(i, true);
    apply_choice_rule();
}

void CSelectALayer::on_ok() {
    apply_choice_rule();
    take_last_checked_row();
    const ui::check_list& l = list();
    m_rowChecks.assign(static_cast<std::size_t>(l.count()), 0);
    for (int i = 0; i < l.count(); ++i) m_rowChecks[static_cast<std::size_t>(i)] = l.is_checked(i) ? 1 : 0;
    dlg_base::on_ok();
}

void CSelectALayer::on_cancel() {
    if (selected_row_) *selected_row_ = -1;
    dlg_base::on_cancel();
}

int RunOdbStepForm(const std::vector<std::string>& step_names, const text_lookup& lookup) {
    int row = -1;
    CSelectALayer picker({}, &row);
    picker.step_names = step_names;
    picker.lookup = lookup;
    // Any result but 1 counts as cancelled. With no step names the list stays empty and the answer
    // is -1 even after OK.
    if (ui::current_modal_runner().run(picker) != 1) return -1;
    return row;
}
