/*
 * Lays out the page for a pair of pads and passes its events to a two_pad_page_edit, which holds
 * the values and does the work. Handlers go through run, so the controls are read into edit_
 * before the work and the results shown after it. Because showing results changes controls,
 * loading_ is up during load() and the change handlers ignore what arrives then. The shape picture
 * is not a control: paintEvent draws it over the page from the current shape.
 */
#include "dialogs/pads/two_pad_page.h"

#include <QAbstractButton>
#include <QPainter>

#include <utility>

#include "dialogs/pads/shape_page_controls.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "services/icon_combo.h"
#include "services/gbk_text.h"
#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
namespace T = two_pad_page;

// The key under which the page's texts are looked up for translation.
constexpr char16_t section[] = u"CDialog_editor_2PAD";

// Factories for the rows of kind custom. The new widget belongs to the parent it is given, so
// nothing here deletes it.
QWidget* make_shape_list(QWidget* parent) { return new CLargeIconComboBox(parent); }
QWidget* make_number(QWidget* parent) { return cEdit_setx::make(parent); }

// Tells the two radio pairs apart: stretch and move share one number, one side and three sides the
// other, so a choice in one pair is independent of the other.
enum group : int { no_group = 0, gap_group = 1, side_group = 2 };

// The page's controls in template order.
constexpr ui::control_row page_rows[] = {
    {-1, control_kind::group_box, "\xe5\x8f\x98\xe5\xbd\xa2", dlu_rect{2, 0, 224, 80}},  // 变形
    {T::id_shape, control_kind::custom, "", dlu_rect{6, 10, 64, 120}, 0, false, make_shape_list},
    {T::id_shape_name, control_kind::static_text, "", dlu_rect{6, 32, 64, 18}},
    {T::id_x_label, control_kind::static_text, "x", dlu_rect{156, 11, 8, 8}},
    {T::id_x, control_kind::combo, "", dlu_rect{166, 9, 56, 60}},
    {T::id_y_label, control_kind::static_text, "y", dlu_rect{156, 24, 8, 8}},
    {T::id_y, control_kind::combo, "", dlu_rect{166, 22, 56, 60}},
    {T::id_a_label, control_kind::static_text, "a", dlu_rect{156, 37, 8, 8}},
    {T::id_a, control_kind::combo, "", dlu_rect{166, 35, 56, 60}},
    {T::id_b_label, control_kind::static_text, "b", dlu_rect{156, 50, 8, 8}},
    {T::id_b, control_kind::combo, "", dlu_rect{166, 48, 56, 60}},
    {T::id_crop, control_kind::push, "\xe5\x8e\x9f\xe5\xbd\xa2\xe8\xa3\x81\xe5\x89\xaa", dlu_rect{6, 63, 60, 13}},   // 原形裁剪
    {T::id_apply, control_kind::push, "\xe7\xa1\xae\xe8\xae\xa4\xe4\xbf\xae\xe6\x94\xb9", dlu_rect{162, 63, 60, 13}},  // 确认修改
    {-1, control_kind::group_box, "\xe5\xb0\xba\xe5\xaf\xb8", dlu_rect{2, 82, 224, 92}},  // 尺寸
    {T::id_inner_label, control_kind::static_text, "\xe5\x86\x85\xe8\xbe\xb9\xe8\xb7\x9d", dlu_rect{8, 95, 36, 8}},  // 内边距
    {T::id_inner, control_kind::custom, "", dlu_rect{46, 93, 50, 12}, 0, false, make_number},
    {T::id_outer_label, control_kind::static_text, "\xe5\xa4\x96\xe8\xbe\xb9", dlu_rect{8, 113, 36, 8}},  // 外边
    {T::id_outer, control_kind::custom, "", dlu_rect{46, 111, 50, 12}, 0, false, make_number},
    {T::id_side_label, control_kind::static_text, "\xe4\xbe\xa7\xe8\xbe\xb9", dlu_rect{8, 131, 36, 8}},  // 侧边
    {T::id_side, control_kind::custom, "", dlu_rect{46, 129, 50, 12}, 0, false, make_number},
    {T::id_stretch, control_kind::radio, "\xe6\x8b\x89\xe4\xbc\xb8", dlu_rect{110, 94, 54, 10}, gap_group},  // 拉伸
    {T::id_move, control_kind::radio, "\xe7\xa7\xbb\xe5\x8a\xa8", dlu_rect{166, 94, 56, 10}, gap_group},     // 移动
    {-1, control_kind::group_box, "", dlu_rect{106, 106, 116, 26}},
    {T::id_one_side, control_kind::radio, "\xe5\x8d\x95\xe8\xbe\xb9", dlu_rect{110, 116, 54, 10}, side_group},     // 单边
    {T::id_three_sides, control_kind::radio, "\xe4\xb8\x89\xe8\xbe\xb9", dlu_rect{166, 116, 56, 10}, side_group},  // 三边
    {T::id_size_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{174, 154, 48, 14}},               // 确定
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{0, 0, 10, 10}, 0, true},  // 确定
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{0, 0, 10, 10}, 0, true},  // 取消
};
constexpr ui::dialog_template page_template{CDialog_editor_2PAD::template_id, "", {0, 0, 228, 180}, page_rows};

// Both arrays run in the order x, y, a, b, the same as parameters and rows_shown in
// two_pad_page_edit. store() and load() match them by index alone, so a change of order has to be
// made in all four.
constexpr int parameter_ids[] = {T::id_x, T::id_y, T::id_a, T::id_b};
constexpr int parameter_labels[] = {T::id_x_label, T::id_y_label, T::id_a_label, T::id_b_label};

}  // namespace

CDialog_editor_2PAD::CDialog_editor_2PAD(pad_page_links links, const edit_centre_edit& centre,
                                         const text_lookup& lookup, QWidget* parent)
    : edit_centre_page(page_template, centre, parent), edit_([&] {
          // Empty links are filled before edit_ takes them over, since it keeps its own copy from
          // then on. The lambdas hold centre by reference, so centre must outlive the page.
          if (!links.live) links.live = [&centre] { return centre.EditPagesLive(); };
          if (!links.oriented) links.oriented = [&centre] { return centre.oriented(); };
          if (!links.repaint) links.repaint = [this] { repaint(); };
          return std::move(links);
      }()) {
    TranslateDialogTextsBy(*this, section, lookup);
    // These match the starting values of edit_, where three_sides is false and stretch is true.
    set_checked(T::id_one_side, true);
    set_checked(T::id_stretch, true);
    // The clicked signal comes from a user's click and not from setChecked, so setting a radio in
    // code starts no preview.
    for (int id : {T::id_stretch, T::id_move, T::id_one_side, T::id_three_sides})
        connect(qobject_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this,
                [this] { run([this] { edit_.PreviewSpacing(); }); });
    // The shape kept from the last run; a chosen shape or ratio, or typed
    // text, fits the shape again.
    SetUpShapeControls(*this, T::id_shape, parameter_ids, edit_.shapes(), edit_.kept_shape(),
                       [this] { ShapeChanged(); });
    // Shows the state of edit_ for the first time. rows_shown starts all false, so the parameter
    // rows stay hidden until a shape has been fitted.
    load();
}

QRect CDialog_editor_2PAD::picture_rect() const { return ShapePicturePlace(); }

// Copies the texts unparsed; edit_ turns them into numbers when it needs them. fields_live is not
// a control's state and is left alone.
void CDialog_editor_2PAD::store() {
    edit_.shape_index = cur_sel(T::id_shape);
    for (std::size_t i = 0; i < 4; ++i) edit_.parameters[i] = WideToGbk(text(parameter_ids[i]).toStdU16String());
    edit_.inner = text(T::id_inner).toStdString();
    edit_.outer = text(T::id_outer).toStdString();
    edit_.side = text(T::id_side).toStdString();
    edit_.stretch = checked(T::id_stretch);
    edit_.three_sides = checked(T::id_three_sides);
}

void CDialog_editor_2PAD::load() {
    // Writing the inner field below can raise a change event. Without this flag that event would
    // reach OnFieldEdited and start another run from inside this one.
    loading_ = true;
    for (std::size_t i = 0; i < 4; ++i) {
        item(parameter_ids[i])->setVisible(edit_.rows_shown[i]);
        item(parameter_labels[i])->setVisible(edit_.rows_shown[i]);
    }
    // After store() the two texts differ only if a handler changed the value, so a field the user
    // is typing in is not rewritten under the cursor.
    if (text(T::id_inner).toStdString() != edit_.inner) set_text(T::id_inner, QString::fromStdString(edit_.inner));
    item(T::id_side)->setEnabled(edit_.side_enabled);
    const StandardShape* shape = edit_.current_shape();
    // Without a current shape the name is cleared, so no description of an earlier choice remains.
    set_text(T::id_shape_name, shape ? QString::fromStdU16String(shape->flag_text) : QString());
    loading_ = false;
    // Schedules a paint, so the picture follows the shape just chosen.
    update();
}

void CDialog_editor_2PAD::ShapeChanged() {
    // Changes that load() itself causes must not fit the shape again.
    if (loading_) return;
    run([this] { edit_.OnShapeChanged(); });
}

void CDialog_editor_2PAD::SetFieldText(int control, const std::string& text) {
    if (control != T::id_inner) return edit_centre_page::SetFieldText(control, text);
    // Written with the page's own fields-live flag down: no preview.
    run([this, &text] { edit_.ShowSpacingText(text); });
}

// Coming to the page and refreshing it both count as a shape change, so the shape is fitted again
// with the values now in the controls.
void CDialog_editor_2PAD::Activated() { ShapeChanged(); }
void CDialog_editor_2PAD::Refresh() { ShapeChanged(); }
void CDialog_editor_2PAD::ReadShapeParameters() { store(); }

void CDialog_editor_2PAD::ApplyToSelection(int32_t op) {
    run([this, op] { edit_.ApplyToSelection(op); });
}

void CDialog_editor_2PAD::OnFieldEdited(int control) {
    // Either flag blocks the preview: loading_ covers texts written by load(), fields_live covers
    // texts set by edit_.
    if (loading_ || !edit_.fields_live) return;
    if (control == T::id_inner || control == T::id_outer || control == T::id_side)
        run([this] { edit_.SizeChanged(); });
}

void CDialog_editor_2PAD::on_command(int id) {
    switch (id) {
    // Unlike the two buttons below, this one previews the spacing before handing the result to the
    // board.
    case T::id_size_apply: run([this] { edit_.ApplySpacing(); }); break;
    case T::id_apply: ApplyToSelection(netobj_replace); break;
    case T::id_crop: ApplyToSelection(netobj_crop); break;
    default: break;  // 1 and 2 are not used
    }
}

void CDialog_editor_2PAD::paintEvent(QPaintEvent* event) {
    // The base paints first so that the picture lies on top of the page's background.
    edit_centre_page::paintEvent(event);
    const StandardShape* shape = edit_.current_shape();
    if (shape == nullptr) return;
    QPainter painter(this);
    PaintStandardShapeInto(painter, *shape, picture_rect(), palette().color(QPalette::Window));
}
