/*
 * Lets the user turn the selected pads into another shape through a modal dialog. Start() reads
 * the launcher's properties once and builds the pad_shape_change_edit; until then RefreshFields(),
 * OnMergeClicked() and on_ok() return at once. Widget changes go through RefreshFields() into
 * edit_, whose Shown() then decides which controls are visible. OK collects the keep boxes and the
 * typed numbers, has edit_ build the request and passes it to boardcore. Both OK and Cancel store
 * the window position that Start() restores.
 */
#include "dialogs/pads/pad_shape_change.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVariant>

#include "services/number_edit.h"
#include "services/window_pos.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CChangeTo_padtooro;

constexpr char16_t section[] = u"CChangeTo_padtooro";
constexpr char window_name[] = "CChangeTo_padtooro";
enum radio_group : int { group_shape = 1 };

// The number fields come from cEdit_setx::make, and the constructor casts W, H and R to QLineEdit
// without a check, so a replacement control must still derive from QLineEdit.
constexpr ui::control_row rows[] = {
    {dlg::id_round, control_kind::radio, "圆形", dlu_rect{12, 10, 40, 10}, group_shape},
    {dlg::id_rectangle, control_kind::radio, "矩形", dlu_rect{56, 10, 40, 10}, group_shape},
    {dlg::id_oblong, control_kind::radio, "椭圆", dlu_rect{100, 10, 40, 10}, group_shape},
    {dlg::id_oval, control_kind::radio, "拟椭圆", dlu_rect{144, 10, 44, 10}, group_shape},
    {dlg::id_w_label, control_kind::static_text, "W", dlu_rect{12, 30, 12, 8}},
    {dlg::id_w, control_kind::custom, "", dlu_rect{28, 28, 70, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_h_label, control_kind::static_text, "H", dlu_rect{12, 48, 12, 8}},
    {dlg::id_h, control_kind::custom, "", dlu_rect{28, 46, 70, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_r_label, control_kind::static_text, "R", dlu_rect{12, 66, 12, 8}},
    {dlg::id_r, control_kind::custom, "", dlu_rect{28, 64, 70, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_corner_label, control_kind::static_text, "宽度", dlu_rect{12, 84, 24, 8}},
    {dlg::id_corner, control_kind::custom, "", dlu_rect{40, 82, 58, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_keep_w, control_kind::check, "保留", dlu_rect{104, 29, 40, 10}},
    {dlg::id_keep_h, control_kind::check, "保留", dlu_rect{104, 47, 40, 10}},
    {dlg::id_keep_r, control_kind::check, "保留", dlu_rect{104, 65, 40, 10}},
    {dlg::id_merge, control_kind::check, "合并", dlu_rect{150, 29, 40, 10}},
    {dlg::id_find_all, control_kind::check, "FindAll", dlu_rect{150, 47, 40, 10}, 0, true},
    {1, control_kind::push, "确定", dlu_rect{84, 104, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{140, 104, 50, 14}},
};
constexpr ui::dialog_template shape_template{dlg::template_id, "PAD调整", {0, 0, 198, 124}, rows};

// The order matters: index + 1 is the shape number. id_oblong at index 2 is shape 3; Start() looks
// up shape - 1 and RefreshFields() converts back.
constexpr int shape_radios[] = {dlg::id_round, dlg::id_rectangle, dlg::id_oblong, dlg::id_oval};

void save_pos(const QWidget& w, const pad_tool_links& links) {
    if (links.env) SaveWindowPos(w, window_name, *links.env);
}

}  // namespace

CChangeTo_padtooro::CChangeTo_padtooro(pad_tool_links links, QWidget* parent)
    : dlg_base(shape_template, parent), links_(std::move(links)) {
    // Uses the member, since the links argument has already been moved from.
    TranslateDialogTextsBy(*this, section, links_.lookup);
    // clicked is emitted for the user's clicks and not by setChecked, so Start() has to call
    // RefreshFields() itself after checking the boxes.
    for (int id : shape_radios)
        connect(static_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this, [this] { RefreshFields(); });
    connect(static_cast<QAbstractButton*>(item(id_keep_r)), &QAbstractButton::clicked, this, [this] { RefreshFields(); });
    connect(static_cast<QAbstractButton*>(item(id_merge)), &QAbstractButton::clicked, this, [this] { OnMergeClicked(); });
    // textChanged also fires when load_texts() writes a field. The nested RefreshFields() ends
    // there because it writes no texts.
    for (int id : {id_w, id_h, id_r})
        connect(static_cast<QLineEdit*>(item(id)), &QLineEdit::textChanged, this, [this] { RefreshFields(); });
}

// A second call returns at the guard, so showing the dialog again keeps what was typed. A property
// that was not set reads as 0 or null: kind 0 selects the oval, count 0 hides the merge and keep
// boxes, and a null block gives zero sizes.
void CChangeTo_padtooro::Start() {
    if (edit_) return;
    const int32_t kind = property("target_kind").toInt();
    const int32_t count = property("pad_count").toInt();
    const void* block = property("result_block").value<void*>();
    // The summary is copied out of the block here, so the block is not read again later.
    edit_.emplace(kind, count, ReadPadChangeSummary(block), links_.UnitFactor());
    // The index stays within 0 to 3 because the edit's constructor turns an unknown shape into the
    // oval.
    set_checked(shape_radios[edit_->shape - 1], true);
    set_checked(id_find_all, edit_->find_all);
    load_texts();
    RefreshFields();
    if (links_.env) RestoreWindowPos(*this, window_name, *links_.env);
}

void CChangeTo_padtooro::showEvent(QShowEvent* event) {
    Start();
    dlg_base::showEvent(event);
}

void CChangeTo_padtooro::load_texts() {
    set_text(id_w, QString::fromStdString(edit_->width_text));
    set_text(id_h, QString::fromStdString(edit_->height_text));
    set_text(id_r, QString::fromStdString(edit_->angle_text));
}

// Takes the shape and merge state from the widgets before asking Shown(), which depends on both.
// The keep boxes are not read here but in on_ok().
void CChangeTo_padtooro::RefreshFields() {
    if (!edit_) return;
    for (std::size_t k = 0; k < std::size(shape_radios); ++k)
        if (checked(shape_radios[k])) edit_->shape = static_cast<int32_t>(k) + 1;
    edit_->merge = checked(id_merge);
    const pad_shape_change_edit::shown_fields s = edit_->Shown();
    const auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids) item(id)->setVisible(on);
    };
    show({id_merge}, s.merge);
    show({id_keep_w}, s.keep_width);
    show({id_keep_h}, s.keep_height);
    show({id_keep_r}, s.keep_angle);
    show({id_h, id_h_label}, s.height);
    show({id_r, id_r_label}, s.angle);
    show({id_corner, id_corner_label}, s.corner);
}

// SetMerge() replaces the W, H and R texts in either direction, so values typed before the click
// are overwritten.
void CChangeTo_padtooro::OnMergeClicked() {
    if (!edit_) return;
    edit_->SetMerge(checked(id_merge));
    load_texts();
    RefreshFields();
}

void CChangeTo_padtooro::on_ok() {
    if (!edit_) return;
    RefreshFields();
    edit_->keep_angle = checked(id_keep_r);
    edit_->keep_width = checked(id_keep_w);
    edit_->keep_height = checked(id_keep_h);
    edit_->find_all = checked(id_find_all);
    pad_change_request request = edit_->Request(GetWindowNumber(item(id_w)), GetWindowNumber(item(id_h)),
                                                 GetWindowNumber(item(id_r)), GetWindowNumber(item(id_corner)));
    // The request is a local, so its address is good only during this call. Without a core nothing
    // is sent, yet the dialog still closes with OK.
    if (links_.core) links_.core->_dova_pad_changeto(links_.Work(), 0, 1, &request);
    save_pos(*this, links_);
    done(ui::id_ok);
}

void CChangeTo_padtooro::on_cancel() {
    save_pos(*this, links_);
    done(ui::id_cancel);
}
