/*
 * Puts the state of a topbot_layout_edit into widgets and takes the user's input back; the
 * decisions about layers, gap and panel stay in that object. load() copies the state to the
 * widgets and store() copies the widgets to the state, so Auto, Clear and OK each store first. The
 * object then acts, and load() follows where it changed what the combos show. A show made by the
 * program also runs OnAuto, and OK closes the window only when the object reports no problem.
 */
#include "dialogs/layers/topbot_layout.h"

#include <QComboBox>
#include <QShowEvent>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cf_ato_lay_conf_topbotdrl;
using edit = topbot_layout_edit;

constexpr char16_t section[] = u"cf_ato_lay_conf_topbotdrl";

// Labels and frames without ids of their own get distinct ones.
enum : int {
    id_top_heading = -2,
    id_bottom_heading = -3,
    id_copper_frame = -4,
    id_mask_frame = -5,
    id_silk_frame = -6,
    id_paste_frame = -7,
    id_outline_frame = -8,
    id_free_frame = -9,
    id_others_frame = -10,
    id_gko_label = -11,
    id_drl_label = -12,
    id_gm1_label = -13,
    id_gm2_label = -14,
    id_gap_frame = -15,
    id_gap_label = -16,
    id_hidden_gap_label = -17,
};

// Not 0, which rows outside a radio group pass in the same place.
enum radio_group : int { group_order = 1 };

// One frame per pair of roles, the top role's combo left, the bottom's right.
constexpr int row_y(int r) { return 14 + 22 * r; }
// For r = 2 the frame starts at 14 + 44 = 58 and ends at 79; its combos run from 65 to 77, inside
// it. The step of 22 leaves one unit between frames 21 high.
constexpr dlu_rect top_combo(int r) { return {62, row_y(r) + 7, 96, 12}; }
constexpr dlu_rect bottom_combo(int r) { return {164, row_y(r) + 7, 96, 12}; }
constexpr dlu_rect frame(int r) { return {4, row_y(r), 261, 21}; }

// The combo ids here must agree with those in topbot_layout_edit's roles and others: combo_id()
// takes its ids from those tables, and the code uses the widgets it finds by them without a null
// check.
constexpr ui::control_row rows[] = {
    {id_top_heading, control_kind::static_text, "Top Layer(s) (Main)", dlu_rect{62, 4, 96, 9}},
    {id_bottom_heading, control_kind::static_text, "Bottom Layer(s)", dlu_rect{164, 4, 96, 9}},
    {id_copper_frame, control_kind::group_box, "gtl / gbl", frame(0)},
    {1166, control_kind::combo, "", top_combo(0)},
    {1172, control_kind::combo, "", bottom_combo(0)},
    {id_mask_frame, control_kind::group_box, "gts / gbs", frame(1)},
    {1171, control_kind::combo, "", top_combo(1)},
    {1173, control_kind::combo, "", bottom_combo(1)},
    {id_silk_frame, control_kind::group_box, "gto / gbo", frame(2)},
    {1181, control_kind::combo, "", top_combo(2)},
    {1183, control_kind::combo, "", bottom_combo(2)},
    {id_paste_frame, control_kind::group_box, "gtp / gbp", frame(3)},
    {1184, control_kind::combo, "", top_combo(3)},
    {1185, control_kind::combo, "", bottom_combo(3)},
    {id_outline_frame, control_kind::group_box, "gtk / gbk", frame(4)},
    {1186, control_kind::combo, "", top_combo(4)},
    {1187, control_kind::combo, "", bottom_combo(4)},
    {id_free_frame, control_kind::group_box, "gt2 / gb2", frame(5)},
    {1188, control_kind::combo, "", top_combo(5)},
    {1189, control_kind::combo, "", bottom_combo(5)},
    {id_others_frame, control_kind::group_box, "Other Layer(s)", dlu_rect{4, 148, 130, 60}},
    {id_gko_label, control_kind::static_text, "gko", dlu_rect{10, 162, 20, 9}},
    {1190, control_kind::combo, "", dlu_rect{32, 160, 96, 12}},
    {id_drl_label, control_kind::static_text, "drl", dlu_rect{10, 176, 20, 9}},
    {1191, control_kind::combo, "", dlu_rect{32, 174, 96, 12}},
    {id_gm1_label, control_kind::static_text, "gm1", dlu_rect{10, 190, 20, 9}},
    {1192, control_kind::combo, "", dlu_rect{32, 188, 96, 12}},
    {id_gm2_label, control_kind::static_text, "gm2", dlu_rect{10, 204, 20, 9}, 0, true},
    {dlg::id_unused_other, control_kind::combo, "", dlu_rect{32, 202, 96, 12}, 0, true},
    {id_gap_frame, control_kind::group_box, "", dlu_rect{138, 148, 127, 60}},
    {id_gap_label, control_kind::static_text, "GAP", dlu_rect{144, 160, 20, 9}},
    {dlg::id_gap, control_kind::edit, "", dlu_rect{166, 158, 40, 12}},
    {dlg::id_side_by_side, control_kind::radio, "横排", dlu_rect{212, 156, 48, 10}, group_order},
    {dlg::id_one_above_other, control_kind::radio, "竖排", dlu_rect{212, 168, 48, 10}, group_order},
    {dlg::id_remove_bottom, control_kind::check, "Remove Bottom Layers", dlu_rect{144, 181, 116, 10}},
    {dlg::id_remove_others, control_kind::check, "Remove other Layers", dlu_rect{144, 193, 116, 10}},
    {dlg::id_clear, control_kind::push, "Clear", dlu_rect{4, 213, 50, 14}},
    {dlg::id_auto, control_kind::push, "Auto", dlu_rect{58, 213, 50, 14}, 0, true},
    {2, control_kind::push, "取消", dlu_rect{160, 213, 50, 14}},
    {1, control_kind::push, "确定", dlu_rect{215, 213, 50, 14}},
    {id_hidden_gap_label, control_kind::static_text, "GAP", dlu_rect{112, 215, 20, 9}, 0, true},
    {dlg::id_hidden_layer, control_kind::combo, "", dlu_rect{112, 213, 40, 12}, 0, true},
};
// The frames and the OK button end at x = 265 and the buttons at y = 227, so 269 by 231 leaves a
// margin of 4 units.
constexpr ui::dialog_template topbot_template{dlg::template_id, "排版（阴阳）", {0, 0, 269, 231}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Refills a combo only when its texts differ from the wanted ones; the selection is set in either
// case.
void fill(QComboBox& c, const std::vector<std::u16string>& items, int selected) {
    QStringList texts;
    for (const std::u16string& s : items) texts.push_back(q(s));
    bool same = c.count() == texts.size();
    // Equal counts are settled first, so the index stays valid in both lists; the first difference
    // ends the loop.
    for (int i = 0; same && i < c.count(); ++i) same = c.itemText(i) == texts[i];
    if (!same) {
        c.clear();
        c.addItems(texts);
    }
    // Comes after the refill because Qt selects the first item when items are added to an empty
    // combo. An index of -1 leaves the combo without a choice.
    c.setCurrentIndex(selected);
}

}  // namespace

// Position 3 is the fourth role and position 13 the second of the others (13 - 12 = 1). A position
// outside 0 to 14 makes at() throw.
int cf_ato_lay_conf_topbotdrl::combo_id(int position) {
    if (position < edit::role_count) return edit::roles.at(static_cast<std::size_t>(position)).id;
    return edit::others.at(static_cast<std::size_t>(position - edit::role_count)).id;
}

cf_ato_lay_conf_topbotdrl::cf_ato_lay_conf_topbotdrl(topbot_layout_links links, const text_lookup& lookup,
                                                     QWidget* parent)
    : dlg_base(topbot_template, parent), edit_(std::move(links)), lookup_(lookup) {
    TranslateDialogTextsBy(*this, section, lookup_);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so load() does
    // not come back through OnRoleSelChange. The position is captured by value, as p is gone when
    // the signal arrives.
    for (int p = 0; p < edit::combo_count; ++p) {
        auto* c = qobject_cast<QComboBox*>(item(combo_id(p)));
        connect(c, &QComboBox::activated, this, [this, p] { OnRoleSelChange(p); });
    }
    // Shows the stored gap and options with all roles still empty; the preselection waits for the
    // first show.
    load();
}

// Overwrites whatever the widgets hold, so input not yet taken over by store() is lost.
void cf_ato_lay_conf_topbotdrl::load() {
    const std::vector<std::u16string> items = edit_.combo_items();
    for (int p = 0; p < edit::combo_count; ++p)
        fill(*qobject_cast<QComboBox*>(item(combo_id(p))), items, edit_.selection[static_cast<std::size_t>(p)]);
    fill(*qobject_cast<QComboBox*>(item(id_hidden_layer)), edit_.hidden_items(), edit_.hidden_selection);
    set_text(id_gap, q(edit_.gap_text));
    // The chosen button is checked before the other is cleared, since Qt does not let the checked
    // button of an exclusive group be unchecked directly.
    set_checked(edit_.side_by_side ? id_side_by_side : id_one_above_other, true);
    set_checked(edit_.side_by_side ? id_one_above_other : id_side_by_side, false);
    set_checked(id_remove_bottom, edit_.remove_bottom);
    set_checked(id_remove_others, edit_.remove_others);
}

// Must run while the combos still show the object's current layers, because the item numbers are
// checked against offered_count(). Roles pass through OnRoleSelChange, which turns the closing "no
// layer" item into -1.
void cf_ato_lay_conf_topbotdrl::store() {
    for (int p = 0; p < edit::combo_count; ++p) edit_.OnRoleSelChange(p, cur_sel(combo_id(p)));
    const int hidden = cur_sel(id_hidden_layer);
    edit_.hidden_selection = hidden >= 0 && hidden < edit_.offered_count() ? hidden : -1;
    edit_.gap_text = text(id_gap).toStdU16String();
    // With neither radio button checked the arrangement counts as side by side.
    edit_.side_by_side = !checked(id_one_above_other);
    edit_.remove_bottom = checked(id_remove_bottom);
    edit_.remove_others = checked(id_remove_others);
}

void cf_ato_lay_conf_topbotdrl::OnRoleSelChange(int position) {
    const int id = combo_id(position);
    edit_.OnRoleSelChange(position, cur_sel(id));
    // Choosing the "no layer" item makes the selection -1, so this empties the combo instead of
    // leaving that item's text in it.
    qobject_cast<QComboBox*>(item(id))->setCurrentIndex(edit_.selection[static_cast<std::size_t>(position)]);
}

// Without the store, load() would put back the old gap text and options over what the user has
// typed.
void cf_ato_lay_conf_topbotdrl::OnAuto() {
    store();
    edit_.OnAuto();
    load();
}

// The object clears only the layer choices; the gap and the options stored here come back
// unchanged.
void cf_ato_lay_conf_topbotdrl::OnClear() {
    store();
    edit_.OnClear();
    load();
}

// The two problem cases return before done(), so the window stays open for another try.
void cf_ato_lay_conf_topbotdrl::OnConfirm() {
    store();
    const topbot_outcome outcome = edit_.OnConfirm();
    switch (outcome.problem) {
    case topbot_problem::bad_gap:
        ui::current_message_box().show(
            this, q(LookupText(lookup_, section, u"BAD_GAP", u"GAP must be a number of 0 or more")), windowTitle(),
            ui::box_buttons::ok);
        item(id_gap)->setFocus();
        return;
    case topbot_problem::layers_changed:
        ui::current_message_box().show(
            this,
            q(LookupText(lookup_, section, u"LAYERS_CHANGED",
                         u"The board's layers changed while this window was open. It now lists the current "
                         u"layers: check the roles and press OK again.")),
            windowTitle(), ui::box_buttons::ok);
        // The old item numbers mean nothing in the new layer list, so the object rereads it and
        // preselects afresh. The gap and the options survive, as store() has already saved them in
        // the object.
        edit_.rebuild();
        load();
        return;
    case topbot_problem::none: break;
    }
    // Closes directly: on_ok() would lead back into this method.
    done(ui::id_ok);
}

void cf_ato_lay_conf_topbotdrl::on_ok() { OnConfirm(); }

// Ids other than Auto and Clear, among them OK and Cancel, are left to the base.
void cf_ato_lay_conf_topbotdrl::on_command(int id) {
    if (id == id_auto) OnAuto();
    else if (id == id_clear) OnClear();
    else dlg_base::on_command(id);
}

void cf_ato_lay_conf_topbotdrl::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; skipping it keeps the roles the user has picked since the window was opened.
    if (!event->spontaneous()) OnAuto();
}
