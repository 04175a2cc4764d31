/*
 * Builds the pad tab's window from a table of control rows and ties it to edit_, a pad_page_edit
 * that holds the values and does the work. Clicks, a chosen shape and typed text pass through
 * run(), so a handler in edit_ works on fresh field values and its results are shown afterwards.
 * Writing those results can raise the same signals as the user's input, and loading_ keeps them
 * from starting another handler. Painting reads edit_ directly and not the controls.
 */
#include "dialogs/pads/pad_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <memory>
#include <utility>

#include "dialogs/pads/chamfer_page.h"
#include "dialogs/pads/shape_page_controls.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "dialogs/pads/two_pad_page.h"
#include "services/gbk_text.h"
#include "services/icon_combo.h"
#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
namespace P = pad_page;

constexpr char16_t section[] = u"CDialog_editor_a1";

QWidget* make_shape_list(QWidget* parent) { return new CLargeIconComboBox(parent); }
QWidget* make_number(QWidget* parent) { return cEdit_setx::make(parent); }

enum group : int { no_group = 0, mode_group = 1, direction_group = 2, arrow_group = 3 };

// The page's controls in template order.
constexpr ui::control_row page_rows[] = {
    {-1, control_kind::group_box, "\xe5\x8f\x98\xe5\xbd\xa2", dlu_rect{2, 0, 224, 78}},  // 变形
    {P::id_shape, control_kind::custom, "", dlu_rect{6, 10, 64, 120}, 0, false, make_shape_list},
    {P::id_shape_name, control_kind::static_text, "", dlu_rect{6, 32, 64, 18}},
    {P::id_x_label, control_kind::static_text, "x", dlu_rect{156, 11, 8, 8}},
    {P::id_x, control_kind::combo, "", dlu_rect{166, 9, 56, 60}},
    {P::id_y_label, control_kind::static_text, "y", dlu_rect{156, 24, 8, 8}},
    {P::id_y, control_kind::combo, "", dlu_rect{166, 22, 56, 60}},
    {P::id_a_label, control_kind::static_text, "a", dlu_rect{156, 37, 8, 8}},
    {P::id_a, control_kind::combo, "", dlu_rect{166, 35, 56, 60}},
    {P::id_b_label, control_kind::static_text, "b", dlu_rect{156, 50, 8, 8}},
    {P::id_b, control_kind::combo, "", dlu_rect{166, 48, 56, 60}},
    {P::id_add, control_kind::push, "\xe6\xb7\xbb\xe5\x8a\xa0", dlu_rect{6, 62, 52, 13}},                    // 添加
    {P::id_chamfer, control_kind::push, "\xe5\x80\x92\xe8\xa7\x92\xe4\xbd\x8d\xe7\xbd\xae", dlu_rect{62, 62, 52, 13}},  // 倒角位置
    {P::id_crop, control_kind::push, "\xe8\xa3\x81\xe5\x89\xaa", dlu_rect{118, 62, 52, 13}},                   // 裁剪
    {P::id_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{174, 62, 48, 13}},                  // 确定
    {-1, control_kind::group_box, "\xe5\xb0\xba\xe5\xaf\xb8\xe4\xbf\xae\xe6\x94\xb9", dlu_rect{2, 79, 224, 62}},  // 尺寸修改
    {P::id_area, control_kind::radio, "% \xe9\x9d\xa2\xe7\xa7\xaf", dlu_rect{6, 88, 44, 10}, mode_group},      // % 面积
    {P::id_length, control_kind::radio, "% \xe9\x95\xbf\xe5\xba\xa6", dlu_rect{52, 88, 44, 10}, mode_group},   // % 长度
    {P::id_value, control_kind::radio, "\xe5\x85\xb7\xe4\xbd\x93\xe5\x80\xbc", dlu_rect{98, 88, 44, 10}, mode_group},  // 具体值
    {P::id_all, control_kind::radio, "\xe6\x89\x80\xe6\x9c\x89\xe6\x96\xb9\xe5\x90\x91", dlu_rect{6, 99, 44, 10},
     direction_group},  // 所有方向
    {P::id_width_height, control_kind::radio, "W , H", dlu_rect{52, 99, 44, 10}, direction_group},
    {P::id_each_side, control_kind::radio, "+W,-W, +H,-H", dlu_rect{98, 99, 70, 10}, direction_group},
    {P::id_v1, control_kind::custom, "", dlu_rect{28, 110, 28, 12}, 0, false, make_number},
    {P::id_v2, control_kind::custom, "", dlu_rect{82, 110, 28, 12}, 0, false, make_number},
    {P::id_v3, control_kind::custom, "", dlu_rect{136, 110, 28, 12}, 0, false, make_number},
    {P::id_v4, control_kind::custom, "", dlu_rect{190, 110, 28, 12}, 0, false, make_number},
    {P::id_l1, control_kind::static_text, "+W", dlu_rect{6, 112, 22, 8}},
    {P::id_l2, control_kind::static_text, "-W", dlu_rect{60, 112, 22, 8}},
    {P::id_l3, control_kind::static_text, "+H", dlu_rect{114, 112, 22, 8}},
    {P::id_l4, control_kind::static_text, "-H", dlu_rect{168, 112, 22, 8}},
    {P::id_swap12, control_kind::push, "\xe2\x86\x92\n\xe2\x86\x90", dlu_rect{28, 124, 28, 15}},                  // → ←
    {P::id_swap34, control_kind::push, "\xe2\x86\x92\n\xe2\x86\x90", dlu_rect{136, 124, 28, 15}},                 // → ←
    {P::id_swap_wh, control_kind::push, "\xe2\x86\x93\n\xe2\x86\x95\n\xe2\x86\x91", dlu_rect{82, 124, 28, 15}},  // ↓ ↕ ↑
    {P::id_resize_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{174, 125, 48, 13}},             // 确定
    {-1, control_kind::static_text, "\xe7\xbc\xa9\xe6\x94\xbe", dlu_rect{4, 146, 18, 8}},                        // 缩放
    {P::id_scale, control_kind::custom, "", dlu_rect{22, 144, 32, 12}, 0, false, make_number},
    {P::id_scale_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{56, 144, 26, 12}},              // 确定
    {-1, control_kind::static_text, "\xe5\x85\xb7\xe4\xbd\x93\xe5\x80\xbc:", dlu_rect{86, 146, 26, 8}},          // 具体值:
    {P::id_w_label, control_kind::static_text, "W", dlu_rect{112, 146, 6, 8}},
    {P::id_width, control_kind::custom, "", dlu_rect{118, 144, 32, 12}, 0, false, make_number},
    {P::id_h_label, control_kind::static_text, "H", dlu_rect{152, 146, 6, 8}},
    {P::id_height, control_kind::custom, "", dlu_rect{158, 144, 32, 12}, 0, false, make_number},
    {P::id_size_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{192, 144, 30, 12}},              // 确定
    {P::id_move, control_kind::radio, "\xe7\xa7\xbb\xe5\x8a\xa8", dlu_rect{4, 159, 32, 10}, arrow_group},        // 移动
    {P::id_stretch, control_kind::radio, "\xe6\x8b\x89\xe4\xbc\xb8", dlu_rect{36, 159, 32, 10}, arrow_group},    // 拉伸
    {P::id_copy, control_kind::radio, "\xe5\xa4\x8d\xe5\x88\xb6", dlu_rect{68, 159, 32, 10}, arrow_group},       // 复制
    {P::id_percent, control_kind::radio, "%", dlu_rect{100, 159, 20, 10}, arrow_group},
    {P::id_step, control_kind::edit, "", dlu_rect{122, 158, 28, 12}},
    {P::id_up, control_kind::push, "^", dlu_rect{152, 158, 17, 12}},
    {P::id_right, control_kind::push, ">", dlu_rect{170, 158, 17, 12}},
    {P::id_left, control_kind::push, "<", dlu_rect{188, 158, 17, 12}},
    {P::id_down, control_kind::push, "V", dlu_rect{206, 158, 17, 12}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{0, 0, 10, 10}, 0, true},  // 确定
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{0, 0, 10, 10}, 0, true},  // 取消
    {-1, control_kind::static_text, "\xe7\xa7\xbb\xe5\x8a\xa8:", dlu_rect{0, 0, 10, 10}, 0, true},  // 移动:
};
constexpr ui::dialog_template page_template{CDialog_editor_a1::template_id, "", {0, 0, 228, 172}, page_rows};


// The position here is the index into edit_.parameters and edit_.rows_shown, and parameter_labels
// must keep the same order, since load() shows or hides label and combo by one index.
constexpr int parameter_ids[] = {P::id_x, P::id_y, P::id_a, P::id_b};
constexpr int parameter_labels[] = {P::id_x_label, P::id_y_label, P::id_a_label, P::id_b_label};
constexpr int value_ids[] = {P::id_v1, P::id_v2, P::id_v3, P::id_v4};
constexpr int label_ids[] = {P::id_l1, P::id_l2, P::id_l3, P::id_l4};
// Same order as size_controls::swaps: index 0 exchanges the first two values, 1 the last two, 2
// the first pair with the second.
constexpr int swap_ids[] = {P::id_swap12, P::id_swap34, P::id_swap_wh};
constexpr int mode_ids[] = {P::id_area, P::id_length, P::id_value};          // resize modes 1 to 3
constexpr int direction_ids[] = {P::id_all, P::id_width_height, P::id_each_side};  // directions 1 to 3
constexpr std::pair<int, arrow_mode> arrow_modes[] = {
    {P::id_move, arrow_mode::move}, {P::id_stretch, arrow_mode::stretch}, {P::id_copy, arrow_mode::copy},
    {P::id_percent, arrow_mode::percent}};
constexpr std::pair<int, arrow> arrow_buttons[] = {
    {P::id_up, arrow::up}, {P::id_down, arrow::down}, {P::id_left, arrow::left}, {P::id_right, arrow::right}};

QComboBox* combo(const ui::dlg_base& d, int id) { return qobject_cast<QComboBox*>(d.item(id)); }

std::string field(const ui::dlg_base& d, int id) { return d.text(id).toStdString(); }

}  // namespace

// links arrives by value, so the gaps filled here stay in this page's copy. They are filled inside
// the initializer of edit_ because pad_page_edit takes its links once, at construction, and has no
// way to change them later.
CDialog_editor_a1::CDialog_editor_a1(pad_page_links links, const edit_centre_edit& centre, const text_lookup& lookup,
                                     QWidget* parent)
    : edit_centre_page(page_template, centre, parent), edit_([&] {
          // centre is captured by reference here and in the next line, so the edit centre has to
          // outlive the page.
          if (!links.live) links.live = [&centre] { return centre.EditPagesLive(); };
          if (!links.oriented) links.oriented = [&centre] { return centre.oriented(); };
          if (!links.text)
              links.text = [lookup](std::u16string_view key, std::u16string_view def) {
                  return LookupText(lookup, section, key, def);
              };
          // repaint() paints at once instead of queueing as update() does. The call comes from
          // within a handler, before load(), which works because paintEvent() takes the shape from
          // edit_.
          if (!links.repaint) links.repaint = [this] { repaint(); };
          return std::move(links);
      }()) {
    // Has to come before the loop below, which reads the exchange captions back and would
    // otherwise lay out the untranslated text.
    TranslateDialogTextsBy(*this, section, lookup);
    set_checked(P::id_area, true);
    set_checked(P::id_all, true);
    // load() never writes the arrow radios, so this check is what makes the buttons agree with
    // edit_'s starting mode; store() then keeps edit_.arrows in step.
    set_checked(P::id_move, true);
    // The exchange buttons' captions laid out again.
    for (int id : swap_ids) {
        const QString caption = text(id);
        // A Qt button ignores a text equal to the one it has, so the caption is emptied first to
        // make the second call count.
        set_text(id, QString());
        set_text(id, caption);
    }
    // clicked() answers the user only. load() sets these radios from code, which raises toggled()
    // but not clicked(), so UpdateSizeControls() is not started again by its own result. The arrow
    // radios need no handler, as store() reads them at the next arrow press.
    for (int id : {P::id_area, P::id_length, P::id_value, P::id_all, P::id_width_height, P::id_each_side})
        connect(qobject_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this,
                [this] { run([this] { edit_.UpdateSizeControls(); }); });
    // The shape kept from the last run (the first one by default); a chosen
    // shape or ratio, or typed text, fits the shape again.
    SetUpShapeControls(*this, P::id_shape, parameter_ids, edit_.shapes(), edit_.kept_shape(),
                       [this] { ShapeChanged(); });
    // The resize fields for the checked mode; no preview runs while the
    // edit centre is not live yet.
    run([this] { edit_.UpdateSizeControls(); });
}

void CDialog_editor_a1::ShapeChanged() {
    // load() may move the shape list, and its change signal ends up here; without this test a
    // load() could run the handler and load again.
    if (loading_) return;
    run([this] { edit_.OnShapeChanged(); });
}

QRect CDialog_editor_a1::picture_rect() const { return ShapePicturePlace(); }

void CDialog_editor_a1::store() {
    edit_.shape_index = cur_sel(P::id_shape);
    for (std::size_t i = 0; i < 4; ++i) {
        edit_.parameters[i] = WideToGbk(text(parameter_ids[i]).toStdU16String());
        edit_.resize_values[i] = field(*this, value_ids[i]);
    }
    // Both sets count from 1: with the second radio of a set checked, k is 1 and the mode becomes
    // 2. If no radio of a set is checked, edit_ keeps its former value.
    for (int k = 0; k < 3; ++k) {
        if (checked(mode_ids[k])) edit_.resize_mode = k + 1;
        if (checked(direction_ids[k])) edit_.resize_direction = k + 1;
    }
    edit_.scale = field(*this, P::id_scale);
    edit_.width = field(*this, P::id_width);
    edit_.height = field(*this, P::id_height);
    edit_.step = field(*this, P::id_step);
    for (const auto& [id, mode] : arrow_modes)
        if (checked(id)) edit_.arrows = mode;
}

// Shows the state of edit_ after a handler. The handler may have changed what the user set, for
// instance moved the shape, forced the direction or swapped values, so the controls are written as
// well as enabled and labelled.
void CDialog_editor_a1::load() {
    loading_ = true;
    QComboBox* list = combo(*this, P::id_shape);
    if (list->currentIndex() != edit_.shape_index) list->setCurrentIndex(edit_.shape_index);
    for (std::size_t i = 0; i < 4; ++i) {
        const bool shown = edit_.rows_shown[i];
        item(parameter_ids[i])->setVisible(shown);
        item(parameter_labels[i])->setVisible(shown);
        // Exchange() is a case where the strings differ. A field that already agrees is left
        // alone, so typing is not disturbed by the load() that follows a preview.
        if (text(value_ids[i]).toStdString() != edit_.resize_values[i])
            set_text(value_ids[i], QString::fromStdString(edit_.resize_values[i]));
        item(value_ids[i])->setEnabled(edit_.controls.values[i]);
        item(label_ids[i])->setEnabled(edit_.controls.values[i]);
        set_text(label_ids[i], QString::fromStdU16String(edit_.controls.labels[i]));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        item(swap_ids[i])->setEnabled(edit_.controls.swaps[i]);
        item(direction_ids[i])->setEnabled(edit_.controls.directions[i]);
        set_checked(mode_ids[i], edit_.resize_mode == static_cast<int32_t>(i) + 1);
        // UpdateSizeControls() can set the direction back to 1 in area mode; the comparison with i
        // + 1 then moves the check to id_all.
        set_checked(direction_ids[i], edit_.resize_direction == static_cast<int32_t>(i) + 1);
    }
    const StandardShape* shape = edit_.show_shape ? edit_.current_shape() : nullptr;
    set_text(P::id_shape_name, shape ? QString::fromStdU16String(shape->flag_text) : QString());
    loading_ = false;
    update();
}

// Takes over the shape row of newly measured objects. ObjectsChanged() runs after store(), so its
// row replaces the one read from the list, and load() then moves the list under loading_. The
// shape is therefore shown as selected without being fitted to the objects.
void CDialog_editor_a1::ShowMeasuredValues(const edit_values& values) {
    edit_centre_page::ShowMeasuredValues(values);
    run([this, &values] { edit_.ObjectsChanged(values.single_shape_row); });
}

// Coming back to the tab and refreshing both fit the selected shape again with the present fields;
// OnShapeChanged() does nothing while the edit centre is not live.
void CDialog_editor_a1::Activated() { ShapeChanged(); }
void CDialog_editor_a1::Refresh() { ShapeChanged(); }
void CDialog_editor_a1::Apply() {
    run([this] { edit_.ApplyToBoard(); });
}

// Shows the effect of a typed number at once, on the edit set and the view; the board gets it with
// the matching apply button. The step field is left to the default case, as its text matters only
// when an arrow is pressed.
void CDialog_editor_a1::OnFieldEdited(int control) {
    if (loading_) return;
    switch (control) {
    case P::id_v1:
    case P::id_v2:
    case P::id_v3:
    case P::id_v4: run([this] { edit_.PreviewResize(); }); break;
    case P::id_scale: run([this] { edit_.PreviewScale(); }); break;
    case P::id_width:
    case P::id_height: run([this] { edit_.PreviewSize(); }); break;
    default: break;
    }
}

void CDialog_editor_a1::on_command(int id) {
    for (const auto& [button, which] : arrow_buttons)
        if (id == button) return run([this, which] { edit_.Arrow(which); });
    switch (id) {
    case P::id_add: run([this] { edit_.Add(); }); break;
    case P::id_chamfer: run([this] { edit_.NextChamferPosition(); }); break;
    case P::id_crop: run([this] { edit_.Crop(); }); break;
    case P::id_apply: run([this] { edit_.ApplyToBoard(); }); break;
    case P::id_resize_apply: run([this] { edit_.ApplyResize(); }); break;
    case P::id_scale_apply: run([this] { edit_.ApplyScale(); }); break;
    case P::id_size_apply: run([this] { edit_.ApplySize(); }); break;
    case P::id_swap12:
    case P::id_swap34:
    case P::id_swap_wh: run([this, id] { edit_.Exchange(id); }); break;
    default: break;  // 1 and 2 are not used
    }
}

// The base class paints first and the picture goes on top. The painter is opened after that call
// because Qt allows one active painter on a widget at a time.
void CDialog_editor_a1::paintEvent(QPaintEvent* event) {
    edit_centre_page::paintEvent(event);
    const StandardShape* shape = edit_.current_shape();
    if (!edit_.show_shape || shape == nullptr) return;
    QPainter painter(this);
    PaintStandardShapeInto(painter, *shape, picture_rect(), palette().color(QPalette::Window));
}

// The returned function keeps links and lookup for as long as it lives and can be called for
// several tabs. Its copy of links is const, so the defaults one page fills in cannot reach
// another, while the objects and cuts behind the pointers are shared.
edit_page_maker PadPageMaker(pad_page_links links, text_lookup lookup) {
    return [links = std::move(links), lookup = std::move(lookup)](int tab, const edit_centre_edit& centre,
                                                                   QWidget* parent) -> QWidget* {
        if (tab == pad_page_chamfer) return new CDialog_editor_a4(links, centre, lookup, parent);
        if (tab == pad_page_two_pads) return new CDialog_editor_2PAD(links, centre, lookup, parent);
        if (tab != pad_page_single) return nullptr;
        return new CDialog_editor_a1(links, centre, lookup, parent);
    };
}
