/*
 * Edits the shared part display settings: which items show, their colours and whether the angle
 * shows. The constructor takes the ticks from the set and the angle from the settings store, and
 * gives the list one callback to read a row's colour and one to handle a click. A picked colour
 * goes straight into the set, while the ticks reach it only in OnBnClickedOk, which then saves.
 * The set and the store are borrowed and must outlive the dialog.
 */
#include "dialogs/parts/part_display.h"

#include <QCloseEvent>

#include "dialogs/layers/layer_color_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/select_color_dlg.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_Part_View_setting;

QWidget* make_list(QWidget* parent) { return new CLayerColorBox(dlg::row_height_px, parent); }

constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 120, 70}, 0, false, make_list},
    {dlg::id_show_angle, control_kind::check, "\xe6\x98\xbe\xe7\xa4\xba\xe8\xa7\x92\xe5\xba\xa6",
     dlu_rect{7, 82, 70, 10}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{40, 98, 47, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{80, 98, 47, 14}, 0, true},
};
constexpr ui::dialog_template part_display_template{
    dlg::template_id, "\xe5\x8e\x9f\xe4\xbb\xb6\xe6\x98\xbe\xe7\xa4\xba\xe8\xae\xbe\xe7\xbd\xae", {0, 0, 134, 119},
    rows};

constexpr int check_area_px = ui::check_list::check_area_px;

}  // namespace

// For a row at 0,0 that is 18 px high, with the 14 px check area, x from 15 to 30 and y from 1 to
// 16 hit.
bool PartSwatchHit(const QRect& row, QPoint p) {
    const int h = row.height();
    const int left = row.left(), top = row.top();
    return p.x() >= left + check_area_px + 1 && p.x() < left + check_area_px - 1 + h && p.y() >= top + 1 &&
           p.y() < top + h - 1;
}

CDialog_Part_View_setting::CDialog_Part_View_setting(links l, QWidget* parent)
    : dlg_base(part_display_template, parent), links_(std::move(l)) {
    TranslateDialogTextsBy(*this, u"CDialog_Part_View_setting", links_.lookup);
    CLayerColorBox& box = list();
    // The colour is read from the set at each call, so a repaint is enough to show a new one; a
    // row outside the items gives 0.
    box.set_links({[this](int row) {
                       return row >= 0 && row < part_display_items
                                  ? static_cast<uint32_t>(links_.set->colours[static_cast<std::size_t>(row)])
                                  : 0u;
                   },
                   [this](QPoint pos) { PickItemColor(pos); }});
    // The keys themselves name the rows, in every language.
    for (std::size_t i = 0; i < part_display_keys.size(); ++i) {
        box.addItem(QString::fromLatin1(part_display_keys[i]));
        box.set_checked(static_cast<int>(i), links_.set->show_flags[i] != 0);
    }
    set_checked(id_show_angle, links_.settings->GetInt(part_show_section, part_show_angle_key, 1) != 0);
}

CLayerColorBox& CDialog_Part_View_setting::list() const { return *qobject_cast<CLayerColorBox*>(item(id_list)); }

void CDialog_Part_View_setting::PickItemColor(QPoint pos) {
    CLayerColorBox& box = list();
    const int row = box.currentRow();
    if (row < 0 || row >= part_display_items) return;
    if (!PartSwatchHit(box.item_rect(row), pos)) return;
    // SelectColour takes a reference, so an empty table serves when no types are linked.
    static const layer_type_table no_types;
    // The click comes in viewport coordinates, but the picker is placed on the screen.
    const QPoint at = box.viewport()->mapToGlobal(pos) + picker_offset_from_pointer;
    const auto index = static_cast<std::size_t>(row);
    const std::optional<uint32_t> chosen =
        SelectColour(this, QStringLiteral("Select Color : "), at, static_cast<uint32_t>(links_.set->colours[index]),
                     links_.types ? *links_.types : no_types);
    // Without a choice the old colour stays.
    if (!chosen) return;
    links_.set->colours[index] = static_cast<int32_t>(*chosen);
    box.viewport()->repaint();
}

void CDialog_Part_View_setting::OnBnClickedOk() {
    CLayerColorBox& box = list();
    for (int i = 0; i < part_display_items; ++i)
        links_.set->show_flags[static_cast<std::size_t>(i)] = box.is_checked(i) ? 1 : 0;
    // The angle has its own slot in the flags, apart from the listed items.
    links_.set->show_flags[part_show_angle_flag] = checked(id_show_angle) ? 1 : 0;
    SavePartDisplaySettings(*links_.set, *links_.settings);
    done(ui::id_ok);
}

void CDialog_Part_View_setting::closeEvent(QCloseEvent* event) {
    // The close box saves as OK does; Esc alone leaves without saving.
    if (isVisible()) OnBnClickedOk();
    event->accept();
}
