/*
 * Two modal dialogs that collect line sizes, keep them in the settings and add the resulting lines
 * to the board. Each constructor loads its edit object and shows the inches in the display unit;
 * on_ok() converts the fields back, stores them, asks boardcore for an extent and passes the edit
 * object's lines to AddLines(). The geometry itself is made in the edit objects, which work in
 * inches throughout. Without settings the edit objects' own defaults are shown, and without
 * boardcore nothing is drawn.
 */
#include "dialogs/pads/corner_lines.h"

#include <QAbstractButton>

#include <cmath>

#include "services/number_edit.h"
#include "shell/window/unit_value.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using lines_dlg = CDialog_form_addsideline;
using rect_dlg = CDialog_form_addsideline_rec;

constexpr char16_t lines_section[] = u"CDialog_form_addsideline";
constexpr char16_t rect_section[] = u"CDialog_form_addsideline_rec";
// Ids of their own for the two labels that UpdateFieldStates() greys together with their fields;
// labels that are never looked up share -1.
constexpr int id_corner_label = -2, id_centre_label = -3;
enum radio_group : int { group_extent = 1 };

constexpr ui::control_row lines_rows[] = {
    {-1, control_kind::static_text, "线宽", dlu_rect{7, 9, 50, 8}},
    {lines_dlg::id_width, control_kind::custom, "", dlu_rect{60, 7, 60, 13}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "离板边距离", dlu_rect{7, 27, 50, 8}},
    {lines_dlg::id_distance, control_kind::custom, "", dlu_rect{60, 25, 60, 13}, 0, false, &cEdit_setx::make},
    {id_corner_label, control_kind::static_text, "角线长度", dlu_rect{7, 45, 50, 8}},
    {lines_dlg::id_corner_length, control_kind::custom, "", dlu_rect{60, 43, 60, 13}, 0, false, &cEdit_setx::make},
    {lines_dlg::id_corners, control_kind::check, "角线", dlu_rect{126, 44, 40, 10}},
    {id_centre_label, control_kind::static_text, "中线长度", dlu_rect{7, 63, 50, 8}},
    {lines_dlg::id_centre_length, control_kind::custom, "", dlu_rect{60, 61, 60, 13}, 0, false, &cEdit_setx::make},
    {lines_dlg::id_centres, control_kind::check, "中线", dlu_rect{126, 62, 40, 10}},
    {lines_dlg::id_visible_extent, control_kind::radio, "显示范围", dlu_rect{7, 82, 56, 10}, group_extent},
    {lines_dlg::id_selection_extent, control_kind::radio, "选择范围", dlu_rect{66, 82, 56, 10}, group_extent},
    {lines_dlg::id_frame_only, control_kind::check, "仅添加框", dlu_rect{126, 82, 50, 10}},
    {1, control_kind::push, "确定", dlu_rect{70, 100, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{126, 100, 50, 14}},
};
constexpr ui::dialog_template lines_template{lines_dlg::template_id, "添加角中线", {0, 0, 183, 121}, lines_rows};

// Both dialogs use the same id numbers with different meanings: 1088 is the distance in the first
// and the rectangle's width here. Code must take the ids from its own class.
constexpr ui::control_row rect_rows[] = {
    {-1, control_kind::static_text, "线宽", dlu_rect{7, 9, 50, 8}},
    {rect_dlg::id_width, control_kind::custom, "", dlu_rect{60, 7, 60, 13}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "宽度", dlu_rect{7, 27, 50, 8}},
    {rect_dlg::id_rect_width, control_kind::custom, "", dlu_rect{60, 25, 60, 13}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "高度", dlu_rect{7, 45, 50, 8}},
    {rect_dlg::id_rect_height, control_kind::custom, "", dlu_rect{60, 43, 60, 13}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "圆角半径", dlu_rect{7, 63, 50, 8}},
    {rect_dlg::id_radius, control_kind::custom, "", dlu_rect{60, 61, 60, 13}, 0, false, &cEdit_setx::make},
    {1, control_kind::push, "确定", dlu_rect{14, 82, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{70, 82, 50, 14}},
};
constexpr ui::dialog_template rect_template{rect_dlg::template_id, "添加角中线", {0, 0, 127, 103}, rect_rows};

// Multiplies before formatting: 0.002 inch with a factor of 25.4 is formatted from 0.0508.
QString shown(double inches, double f) { return QString::fromStdString(FormatUnitValue(inches * f, f)); }

// The box to draw around, in inches. It starts inverted at 1e200, which UsableExtent() rejects, so
// a missing boardcore counts as an empty extent.
geo_rect extent(const pad_tool_links& links, bool selection) {
    double box[4] = {1e200, 1e200, -1e200, -1e200};
    if (links.core == nullptr) return {box[0], box[1], box[2], box[3]};
    // The tests run left to right: the selection is queried just when asked for, and its box is
    // judged after the call has filled it. A failed call or an unusable box falls back to the
    // visible layers.
    if (!selection || !links.core->_EDIT_sellecGetRect(links.Work(), box) || !UsableExtent({box[0], box[1], box[2], box[3]}))
        links.core->_getPCBDrawLayRect(links.Work(), box);
    return {box[0], box[1], box[2], box[3]};
}

}  // namespace

CDialog_form_addsideline::CDialog_form_addsideline(pad_tool_links links, QWidget* parent)
    : dlg_base(lines_template, parent), links_(std::move(links)) {
    // From here on links_ is used, as the parameter has been moved from.
    TranslateDialogTextsBy(*this, lines_section, links_.lookup);
    if (links_.env) edit_.Load(*links_.env);
    const double f = links_.UnitFactor();
    set_text(id_width, shown(edit_.width, f));
    set_text(id_corner_length, shown(edit_.corner_length, f));
    set_text(id_distance, shown(edit_.distance, f));
    set_text(id_centre_length, shown(edit_.centre_length, f));
    set_checked(edit_.selection_extent ? id_selection_extent : id_visible_extent, true);
    set_checked(id_frame_only, edit_.frame_only);
    set_checked(id_corners, edit_.corners);
    set_checked(id_centres, edit_.centres);
    // clicked is not emitted by the set_checked() calls above, hence the direct call of
    // UpdateFieldStates() below for the loaded state.
    connect(static_cast<QAbstractButton*>(item(id_frame_only)), &QAbstractButton::clicked, this,
            [this] { UpdateFieldStates(); });
    UpdateFieldStates();
}

// A lone frame has no corner or centre strokes, so their lengths are greyed while it is chosen.
// Width and distance stay enabled because the frame uses both.
void CDialog_form_addsideline::UpdateFieldStates() {
    const bool lines = !checked(id_frame_only);
    // The int{} conversions give the list a single element type; enumerators mixed with int
    // constants would not deduce one.
    for (int id : {int{id_corner_length}, int{id_centre_length}, id_corner_label, id_centre_label}) item(id)->setEnabled(lines);
}

void CDialog_form_addsideline::showEvent(QShowEvent* event) {
    UpdateFieldStates();
    dlg_base::showEvent(event);
}

void CDialog_form_addsideline::on_ok() {
    const double f = links_.UnitFactor();
    edit_.width = GetWindowNumber(item(id_width)) / f;
    edit_.corner_length = GetWindowNumber(item(id_corner_length)) / f;
    edit_.distance = GetWindowNumber(item(id_distance)) / f;
    edit_.centre_length = GetWindowNumber(item(id_centre_length)) / f;
    edit_.selection_extent = checked(id_selection_extent);
    edit_.frame_only = checked(id_frame_only);
    edit_.corners = checked(id_corners);
    edit_.centres = checked(id_centres);
    // Stored before the extent is judged, so the typed values are kept even if nothing can be
    // drawn.
    if (links_.env) edit_.Store(*links_.env);
    const geo_rect e = extent(links_, edit_.selection_extent);
    // Checked here although Lines() makes the same test, since Lines() would just return an empty
    // list and the user would see no reason.
    if (!UsableExtent(e)) {
        ui::current_message_box().show(
            this,
            QString::fromStdU16String(links_.Text(lines_section, u"EMPTY",
                                                  u"Nothing is selected and no layer is shown: no lines are drawn.")),
            windowTitle(), ui::box_buttons::ok);
    } else {
        AddLines(links_, edit_.Lines(e));
    }
    done(ui::id_ok);
}

// Same sequence as the other dialog, with no switches to restore and no fields to grey.
CDialog_form_addsideline_rec::CDialog_form_addsideline_rec(pad_tool_links links, QWidget* parent)
    : dlg_base(rect_template, parent), links_(std::move(links)) {
    TranslateDialogTextsBy(*this, rect_section, links_.lookup);
    if (links_.env) edit_.Load(*links_.env);
    const double f = links_.UnitFactor();
    set_text(id_width, shown(edit_.width, f));
    set_text(id_rect_width, shown(edit_.rect_width, f));
    set_text(id_rect_height, shown(edit_.rect_height, f));
    set_text(id_radius, shown(edit_.radius, f));
}

// Signs are dropped before storing, so a typed -2 is used and saved as 2.
void CDialog_form_addsideline_rec::on_ok() {
    const double f = links_.UnitFactor();
    edit_.width = std::fabs(GetWindowNumber(item(id_width)) / f);
    edit_.rect_width = std::fabs(GetWindowNumber(item(id_rect_width)) / f);
    edit_.rect_height = std::fabs(GetWindowNumber(item(id_rect_height)) / f);
    edit_.radius = std::fabs(GetWindowNumber(item(id_radius)) / f);
    if (links_.env) edit_.Store(*links_.env);
    const geo_rect e = extent(links_, false);
    // The middle of the visible layers' box: x from 0 to 4 and y from 1 to 3 give (2, 2). The
    // selection is not considered.
    const geo_point centre = UsableExtent(e) ? geo_point{(e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2} : geo_point{0, 0};
    AddLines(links_, {edit_.Outline(centre)});
    done(ui::id_ok);
}
