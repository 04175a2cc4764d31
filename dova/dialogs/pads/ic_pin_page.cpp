/*
 * Builds the edit centre's page for merged shapes, pin sizes, bridges and library saving, and
 * joins its controls to edit_, which holds the values and does the computing. Field edits, combo
 * changes and buttons each pick an operation of edit_ and hand it to run; store copies the
 * controls into edit_ and load writes the results back. paintEvent draws the current shape from
 * the same state. The constructor fills the combos before connecting them, then opens the logic
 * and loads once. IcPinPageMaker makes the page for the multiple tab only.
 */
#include "dialogs/pads/ic_pin_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <memory>
#include <utility>

#include "dialogs/pads/shape_library_names.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "services/gbk_text.h"
#include "services/icon_combo.h"
#include "services/number_edit.h"
#include "services/search_combo.h"
#include "services/small_dialogs.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
namespace P = ic_pin_page;

// The section under which the lookup finds this page's translated texts.
constexpr char16_t section[] = u"CDialog_editor_a2";

// The page table names these makers for its custom controls. The constructor casts the shape list
// to CSmallIconComboBox and load casts the library list to cs_combobox, both without a check, so
// the types made here must stay those or derive from them.
QWidget* make_shape_list(QWidget* parent) { return new CLargeIconComboBox(parent); }
QWidget* make_number(QWidget* parent) { return cEdit_setx::make(parent); }
QWidget* make_library_list(QWidget* parent) { return new cs_combobox(parent); }

// The three row macros take the y of the field line, so a label and its field are given the same
// number. LABEL moves its text down by 2 to sit level with the 11 high field: y 61 puts the field
// at 61 and the label at 63.
#define NUMBER(id, x, y, w) {id, control_kind::custom, "", dlu_rect{x, y, w, 11}, 0, false, make_number}
#define LABEL(id, text, x, y, w) {id, control_kind::static_text, text, dlu_rect{x, (y) + 2, w, 8}}
#define COMBO(id, x, y, w) {id, control_kind::combo, "", dlu_rect{x, y, w, 11}}

// The page's controls in template order. A combo's rectangle is its
// closed height: Qt draws the list at its own size.
constexpr ui::control_row page_rows[] = {
    {-1, control_kind::group_box, "\xe5\x90\x88\xe5\xb9\xb6\xe5\x8f\x98\xe5\xbd\xa2", dlu_rect{2, 0, 224, 53}},  // 合并变形
    {P::id_shape, control_kind::custom, "", dlu_rect{6, 8, 56, 14}, 0, false, make_shape_list},
    {P::id_shape_name, control_kind::static_text, "", dlu_rect{6, 32, 56, 8}},
    LABEL(P::id_w_label, "W", 124, 8, 8), NUMBER(P::id_w, 132, 8, 40),
    LABEL(P::id_h_label, "H", 124, 19, 8), NUMBER(P::id_h, 132, 19, 40),
    LABEL(P::id_r_label, "R", 124, 30, 8), NUMBER(P::id_r, 132, 30, 40),
    LABEL(P::id_x_label, "x", 176, 8, 8), COMBO(P::id_x, 184, 8, 38),
    LABEL(P::id_y_label, "y", 176, 19, 8), COMBO(P::id_y, 184, 19, 38),
    {P::id_add, control_kind::push, "\xe6\xb7\xbb\xe5\x8a\xa0", dlu_rect{6, 41, 40, 11}},  // 添加
    {P::id_turn, control_kind::push, "\xe5\x80\x92\xe8\xa7\x92\xe4\xbd\x8d\xe7\xbd\xae", dlu_rect{48, 41, 44, 11}},  // 倒角位置
    {P::id_confirm, control_kind::push, "\xe7\xa1\xae\xe8\xae\xa4\xe4\xbf\xae\xe6\x94\xb9", dlu_rect{94, 41, 44, 11}},  // 确认修改
    {P::id_to_rectangle, control_kind::push, "\xe8\xbd\xac\xe7\x9f\xa9\xe5\xbd\xa2", dlu_rect{140, 41, 40, 11}},  // 转矩形
    {P::id_to_oval, control_kind::push, "\xe8\xbd\xac\xe6\xa4\xad\xe5\x9c\x86", dlu_rect{182, 41, 40, 11}},  // 转椭圆
    {-1, control_kind::group_box, "IC\xe5\xbc\x95\xe8\x84\x9a\xe5\xb0\xba\xe5\xaf\xb8\xe4\xbf\xae\xe6\x94\xb9",
     dlu_rect{2, 53, 224, 19}},  // IC引脚尺寸修改
    LABEL(P::id_front_label, "\xe5\x89\x8d", 6, 61, 16), NUMBER(P::id_front, 24, 61, 32),           // 前
    LABEL(P::id_back_label, "\xe5\x90\x8e", 60, 61, 16), NUMBER(P::id_back, 78, 61, 32),            // 后
    LABEL(P::id_width_label, "\xe5\xae\xbd\xe5\xba\xa6", 114, 61, 20), NUMBER(P::id_width, 136, 61, 32),  // 宽度
    {P::id_pin_ok, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{188, 61, 34, 11}},  // 确定
    {-1, control_kind::group_box, "\xe6\x9e\xb6\xe6\xa1\xa5", dlu_rect{2, 72, 224, 40}},  // 架桥
    {P::id_piece_size, control_kind::static_text, "", dlu_rect{6, 102, 120, 8}},
    LABEL(P::id_gap_head, "\xe9\x97\xb4\xe6\x96\xad\xe5\xb0\xba\xe5\xaf\xb8", 6, 80, 34),  // 间断尺寸
    LABEL(P::id_gap_x_label, "X", 42, 80, 6), NUMBER(P::id_gap_x, 50, 80, 28),
    LABEL(P::id_gap_y_label, "Y", 82, 80, 6), NUMBER(P::id_gap_y, 90, 80, 28),
    LABEL(P::id_ratio_label, "\xe9\x9d\xa2\xe7\xa7\xaf\xe6\xaf\x94", 122, 80, 30),  // 面积比
    {P::id_ratio, control_kind::edit, "", dlu_rect{154, 80, 30, 11}},
    {P::id_ratio_done, control_kind::edit, "", dlu_rect{188, 80, 34, 11}},
    LABEL(P::id_count_label, "\xe9\x97\xb4\xe6\x96\xad\xe6\x95\xb0\xe9\x87\x8f", 6, 91, 34),  // 间断数量
    COMBO(P::id_count_x, 42, 91, 30), COMBO(P::id_count_y, 74, 91, 30),
    LABEL(P::id_angle_label, "\xe6\x9e\xb6\xe6\xa1\xa5\xe8\xa7\x92\xe5\xba\xa6", 108, 91, 34),  // 架桥角度
    COMBO(P::id_angle, 144, 91, 40),
    {P::id_bridge_ok, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{188, 91, 34, 11}},  // 确定
    {-1, control_kind::group_box, "\xe9\x81\xbf\xe5\xad\x94\xe6\x9e\xb6\xe6\xa1\xa5", dlu_rect{2, 112, 224, 30}},  // 避孔架桥
    LABEL(P::id_inner_length_label, "\xe5\x86\x85\xe9\x95\xbf", 6, 120, 30), NUMBER(P::id_inner_length, 38, 120, 34),  // 内长
    LABEL(P::id_inner_width_label, "\xe5\x86\x85\xe5\xae\xbd", 76, 120, 30), NUMBER(P::id_inner_width, 108, 120, 34),  // 内宽
    LABEL(P::id_bridge_width_label, "\xe6\xa1\xa5\xe5\xae\xbd", 146, 120, 34), NUMBER(P::id_bridge_width, 182, 120, 40),  // 桥宽
    LABEL(P::id_hole_count_label, "\xe6\xa1\xa5\xe6\x95\xb0", 6, 131, 30),  // 桥数
    COMBO(P::id_hole_count, 38, 131, 34),
    LABEL(P::id_hole_angle_label, "R", 98, 131, 8),
    COMBO(P::id_hole_angle, 108, 131, 40),
    {P::id_hole_ok, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{188, 131, 34, 11}},  // 确定
    {P::id_library_group, control_kind::group_box, "\xe5\x85\x83\xe4\xbb\xb6\xe5\xa4\x96\xe5\xbd\xa2\xe5\xba\x93 ",
     dlu_rect{2, 142, 224, 30}},  // 元件外形库 (with its blank)
    LABEL(P::id_library_label, "\xe5\xba\x93\xe5\x90\x8d\xe7\xa7\xb0", 6, 150, 34),  // 库名称
    {P::id_library, control_kind::custom, "", dlu_rect{42, 150, 90, 11}, 0, false, make_library_list},
    {P::id_new_library, control_kind::push, "New Library", dlu_rect{136, 150, 50, 11}},
    LABEL(P::id_shape_name_label, "\xe5\xa4\x96\xe5\xbd\xa2\xe5\x90\x8d\xe7\xa7\xb0", 6, 161, 34),  // 外形名称
    {P::id_shape_name_edit, control_kind::edit, "", dlu_rect{42, 161, 90, 11}},
    {P::id_save, control_kind::push, "\xe4\xbf\x9d\xe5\xad\x98\xe5\x88\xb0\xe5\xba\x93", dlu_rect{136, 161, 50, 11}},  // 保存到库
    // Made hidden and shown by no code: their handlers stay.
    {-1, control_kind::group_box, "\xe5\xb1\x82\xe6\x9b\xbf\xe6\x8d\xa2", dlu_rect{2, 0, 10, 10}, 0, true},  // 层替换
    {P::id_layer, control_kind::combo, "", dlu_rect{2, 0, 10, 11}, 0, true},
    {P::id_layer_replace, control_kind::push, "\xe6\x9b\xbf\xe6\x8d\xa2", dlu_rect{2, 0, 10, 10}, 0, true},  // 替换
    {P::id_swap, control_kind::push, "<-\r\n  |\r\n<-", dlu_rect{170, 61, 16, 11}, 0, true},
    {P::id_to_circle, control_kind::push, "\xe8\xbd\xac\xe5\x9c\x86\xe5\xbd\xa2", dlu_rect{2, 0, 10, 10}, 0, true},  // 转圆形
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{0, 0, 10, 10}, 0, true},  // 确定
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{0, 0, 10, 10}, 0, true},  // 取消
};
#undef NUMBER
#undef LABEL
#undef COMBO
constexpr ui::dialog_template page_template{CDialog_editor_a2::template_id, "", {0, 0, 228, 180}, page_rows};

// The picture's place: right of the shape list, inside the shape group.
constexpr dlu_rect picture_place{64, 8, 56, 31};

// These lists are only suggestions: fill makes their combos editable, so the handlers must expect
// typed text that is not among the items.
constexpr const char* ratio_items[] = {"1 / 3", "1 / 4", "1 / 5", "1 / 2"};
constexpr const char* count_items[] = {"1", "2", "3", "4", "5"};
constexpr const char* angle_items[] = {"auto", "0", "45", "30", "60"};

// The rows each shape letter shows: W; H with R; x; y.
constexpr int shape_rows[4][4] = {{P::id_w_label, P::id_w, 0, 0},
                                  {P::id_h_label, P::id_h, P::id_r_label, P::id_r},
                                  {P::id_x_label, P::id_x, 0, 0},
                                  {P::id_y_label, P::id_y, 0, 0}};

// Gives null when the control is not a combo box. The callers use the result unchecked, so pass
// only the ids of combos.
QComboBox* combo(const ui::dlg_base& d, int id) { return qobject_cast<QComboBox*>(d.item(id)); }
// Gives the text as UTF-8; store converts the x and y fields to GBK instead.
std::string field(const ui::dlg_base& d, int id) { return d.text(id).toStdString(); }
QString wide(const std::u16string& s) { return QString::fromStdU16String(s); }

// The initial text goes into the edit field and need not be one of the items. The constructor
// calls this before it connects the combos, so filling them runs none of the page's handlers.
void fill(QComboBox* c, std::span<const char* const> items, const char* initial) {
    c->setEditable(true);
    for (const char* i : items) c->addItem(QString::fromLatin1(i));
    c->setCurrentText(QString::fromLatin1(initial));
}

}  // namespace

// Hooks the caller left empty get their defaults here, before edit_ is built; hooks already given
// are kept. The live and oriented defaults hold centre by reference, so centre must outlive the
// page. The text hooks copy lookup, because the reference passed in may end with the constructor
// call.
CDialog_editor_a2::CDialog_editor_a2(pad_page_links page, ic_pin_page_links links, const edit_centre_edit& centre,
                                     const text_lookup& lookup, QWidget* parent)
    : edit_centre_page(page_template, centre, parent), edit_([&] {
          if (!page.live) page.live = [&centre] { return centre.EditPagesLive(); };
          if (!page.oriented) page.oriented = [&centre] { return centre.oriented(); };
          if (!page.repaint) page.repaint = [this] { repaint(); };
          return std::move(page);
      }(), [&] {
          if (!links.text)
              links.text = [lookup](std::u16string_view s, std::u16string_view key, std::u16string_view def) {
                  return LookupText(lookup, s, key, def);
              };
          if (!links.ask_text)
              links.ask_text = [this, lookup](const std::u16string& caption, const std::u16string& initial)
                  -> std::optional<std::u16string> {
                  CDialog_GetA_String ask(this);
                  ask.lookup = lookup;
                  ask.caption = caption;
                  ask.prompt = u"";
                  ask.initial_text = initial;
                  // Any ending other than OK gives no value, so the caller can tell a cancelled
                  // question from an empty text that was confirmed.
                  if (ui::current_modal_runner().run(ask) != ui::id_ok) return std::nullopt;
                  return ask.result;
              };
          if (!links.check_library_name)
              links.check_library_name = [this](std::u16string_view name) { return CheckLibraryNameOrTell(this, name); };
          if (!links.ask_yes_no)
              links.ask_yes_no = [this](const std::u16string& text, const std::u16string& caption) {
                  // Only Yes counts as consent; No or closing the box gives false.
                  return ui::current_message_box().show(this, wide(text), wide(caption), ui::box_buttons::yes_no) ==
                         ui::id_yes;
              };
          return std::move(links);
      }()) {
    TranslateDialogTextsBy(*this, section, lookup);
    fill(combo(*this, P::id_x), ratio_items, "1 / 3");
    fill(combo(*this, P::id_y), ratio_items, "1 / 3");
    fill(combo(*this, P::id_count_x), count_items, "2");
    fill(combo(*this, P::id_count_y), count_items, "2");
    fill(combo(*this, P::id_angle), angle_items, "auto");
    fill(combo(*this, P::id_hole_count), count_items, "4");
    fill(combo(*this, P::id_hole_angle), angle_items, "auto");
    // A result field: load writes it and store does not read it back.
    item(P::id_ratio_done)->setEnabled(false);
    // The shape list: the standard shapes' pictures, the kept one chosen.
    auto* shape_list = static_cast<CSmallIconComboBox*>(item(P::id_shape));
    // Rows are added in table order, so a row of the list is also the index of its shape in the
    // table. Without a table the list stays empty.
    if (const StandardShapeTable* shapes = edit_.shapes())
        for (const StandardShape& s : shapes->entries) {
            auto data = std::make_unique<IconComboItem>();
            data->picture = StandardShapePicture(s);
            shape_list->add_item(std::move(data));
        }
    const int kept = edit_.kept_shape();
    // A kept index past the end selects nothing: with 12 shapes a kept 15 becomes -1, and with an
    // empty list a kept 0 does too. The index is then read back from the list, so edit_ starts
    // with the row that is really chosen.
    shape_list->setCurrentIndex(kept < shape_list->count() ? kept : -1);
    edit_.shape_index = shape_list->currentIndex();
    // activated comes only from the user's choice, so load can set the row without running
    // OnShapeSelected again. The combos connected below use currentTextChanged, which code can set
    // off as well; load does not write to them.
    connect(shape_list, &QComboBox::activated, this, [this] { run([this] { edit_.OnShapeSelected(); }); });
    // Typed text and chosen items of the combos run their handlers; the
    // live flag is the logic's to check.
    for (int id : {P::id_x, P::id_y})
        connect(combo(*this, id), &QComboBox::currentTextChanged, this,
                [this] { run([this] { edit_.OnShapeSelected(); }); });
    for (int id : {P::id_count_x, P::id_count_y, P::id_angle})
        connect(combo(*this, id), &QComboBox::currentTextChanged, this,
                [this] { run([this] { edit_.FitBridgesToAreaRatio(); }); });
    for (int id : {P::id_hole_count, P::id_hole_angle})
        connect(combo(*this, id), &QComboBox::currentTextChanged, this,
                [this] { run([this] { edit_.PreviewHoleBridges(); }); });
    // Open works on edit_ as it stands, with the shape index already set above, and load then puts
    // the outcome into the controls. Both come last because load needs the filled lists.
    edit_.Open();
    load();
}

// Horizontal and vertical dialog units have different pixel sizes, so x and w go through one
// conversion and y and h through the other.
QRect CDialog_editor_a2::picture_rect() const {
    return {ui::dlu_to_px_x(picture_place.x), ui::dlu_to_px_y(picture_place.y), ui::dlu_to_px_x(picture_place.w),
            ui::dlu_to_px_y(picture_place.h)};
}

// Takes over what the user can enter or choose. The finished ratio and the piece size are left out
// because they are results that load shows. A new input field must be added here, or edit_ keeps
// working with its old value.
void CDialog_editor_a2::store() {
    ic_pin_page_edit& e = edit_;
    e.shape_index = cur_sel(P::id_shape);
    e.w = field(*this, P::id_w), e.h = field(*this, P::id_h), e.r = field(*this, P::id_r);
    // These two are kept as GBK bytes while the other narrow fields are UTF-8. Plain ASCII such as
    // "1 / 3" comes out the same either way; only other characters differ.
    e.x = WideToGbk(text(P::id_x).toStdU16String());
    e.y = WideToGbk(text(P::id_y).toStdU16String());
    e.front = field(*this, P::id_front), e.back = field(*this, P::id_back), e.pin_width = field(*this, P::id_width);
    e.gap_x = field(*this, P::id_gap_x), e.gap_y = field(*this, P::id_gap_y), e.ratio = field(*this, P::id_ratio);
    e.count_x = field(*this, P::id_count_x), e.count_y = field(*this, P::id_count_y);
    e.bridge_angle = field(*this, P::id_angle);
    e.inner_length = field(*this, P::id_inner_length), e.inner_width = field(*this, P::id_inner_width);
    e.bridge_width = field(*this, P::id_bridge_width);
    e.hole_count = field(*this, P::id_hole_count), e.hole_angle = field(*this, P::id_hole_angle);
    e.library_text = text(P::id_library).toStdU16String();
    // Typing in an editable combo can leave its index on the item chosen before. With "A" chosen
    // and the text changed to "AB" the index still names "A", so the text is compared below and
    // the selection becomes -1.
    e.library_selected = cur_sel(P::id_library);
    // A typed name that differs from the chosen item is no item.
    if (e.library_selected >= 0 && combo(*this, P::id_library)->itemText(e.library_selected) != text(P::id_library))
        e.library_selected = -1;
    e.shape_name = text(P::id_shape_name_edit).toStdU16String();
    e.layer_selected = cur_sel(P::id_layer);
}

// Shows the state of edit_ in the controls. loading_ is set from the first write to the last, so a
// return added in between would have to reset it. Gaps, counts, angles, x, y, the wanted ratio,
// pin width, inner length and bridge width are not written, so a change made to them in edit_
// would not appear here.
void CDialog_editor_a2::load() {
    loading_ = true;
    const ic_pin_page_edit& e = edit_;
    QComboBox* list = combo(*this, P::id_shape);
    if (list->currentIndex() != e.shape_index) list->setCurrentIndex(e.shape_index);
    // Row i of shape_rows goes with rows_shown[i], and a 0 only pads the row. When rows_shown[1]
    // is false, for example, the labels and fields of both H and R are hidden.
    for (std::size_t i = 0; i < 4; ++i)
        for (int id : shape_rows[i])
            if (id != 0) item(id)->setVisible(e.rows_shown[i]);
    // Writes only a text that differs. Setting the same text again would move the cursor in the
    // field the user is typing in and raise needless change events.
    const auto put = [this](int id, const std::string& value) {
        if (field(*this, id) != value) set_text(id, QString::fromStdString(value));
    };
    put(P::id_w, e.w), put(P::id_h, e.h), put(P::id_r, e.r);
    put(P::id_front, e.front), put(P::id_back, e.back);
    put(P::id_inner_width, e.inner_width);
    put(P::id_ratio_done, e.ratio_done);
    put(P::id_piece_size, e.piece_size);
    auto* libraries = static_cast<cs_combobox*>(item(P::id_library));
    QStringList names;
    for (const std::u16string& n : e.library_items) names.push_back(wide(n));
    // The items are replaced only when the names changed. A refill upsets the selection and the
    // edit text, so both are set again afterwards.
    if (libraries->own_items() != names) {
        libraries->ResetItems();
        libraries->addItems(names);
    }
    // The index goes first because choosing an item also sets the edit text. A typed name that is
    // no item, with library_selected at -1, would be lost if the text were written before the
    // index.
    libraries->setCurrentIndex(e.library_selected);
    if (libraries->currentText() != wide(e.library_text)) libraries->setEditText(wide(e.library_text));
    if (text(P::id_shape_name_edit) != wide(e.shape_name)) set_text(P::id_shape_name_edit, wide(e.shape_name));
    // Without a live shape the name is cleared. paintEvent makes the same test, so name and
    // picture appear and vanish together.
    const StandardShape* shape = e.shape_live ? e.current_shape() : nullptr;
    set_text(P::id_shape_name, shape ? wide(shape->flag_text) : QString());
    loading_ = false;
    // Queues a repaint, so that paintEvent draws the picture from the state just loaded.
    update();
}

// The base class takes the values first; of them only the centre and the shape row are handed to
// edit_.
void CDialog_editor_a2::ShowMeasuredValues(const edit_values& values) {
    edit_centre_page::ShowMeasuredValues(values);
    run([this, &values] { edit_.ShowMeasured(values.centre, values.shape_row); });
}

// Showing the page computes the shape as if it had just been chosen in the list. Refresh takes the
// same path, so a refill of the objects and a tab change give the same result.
void CDialog_editor_a2::Activated() {
    run([this] { edit_.OnShapeSelected(); });
}
void CDialog_editor_a2::Refresh() { Activated(); }
void CDialog_editor_a2::Apply() {
    run([this] { edit_.ConfirmEdit(); });
}
// The index goes to SelectLibraryItem and not to the shape list, whatever the method's name
// suggests.
void CDialog_editor_a2::SelectShapeItem(int index) {
    run([this, index] { edit_.SelectLibraryItem(index); });
}
void CDialog_editor_a2::FillLibraryList() {
    run([this] { edit_.FillLibraryList(); });
}
void CDialog_editor_a2::SaveToLibrary() {
    run([this] { edit_.SaveToLibrary(); });
}

// Each group of fields leads to the operation that recomputes its own preview, and nothing is
// confirmed here. The combos of the same groups reach these operations through the connections
// made in the constructor. Other controls, such as the shape name, are only read by store.
void CDialog_editor_a2::OnFieldEdited(int control) {
    switch (control) {
    case P::id_w:
    case P::id_h:
    case P::id_r: run([this] { edit_.OnShapeValueChanged(); }); break;
    case P::id_front:
    case P::id_back:
    case P::id_width: run([this] { edit_.PreviewPinSize(); }); break;
    case P::id_gap_x:
    case P::id_gap_y:
    case P::id_ratio: run([this] { edit_.FitBridgesToAreaRatio(); }); break;
    // The inner length has an operation of its own. Of the hole group's inputs load writes back
    // only the inner width, so that is the one this operation can change visibly.
    case P::id_inner_length: run([this] { edit_.OnInnerLengthChanged(); }); break;
    case P::id_inner_width:
    case P::id_bridge_width: run([this] { edit_.PreviewHoleBridges(); }); break;
    default: break;
    }
}

// The page's buttons. ConfirmEdit is shared by the general confirm button and the three group
// buttons, so each group button first runs the preview of its own group.
void CDialog_editor_a2::on_command(int id) {
    switch (id) {
    case P::id_turn: run([this] { edit_.TurnShape(); }); break;
    case P::id_confirm: run([this] { edit_.ConfirmEdit(); }); break;
    case P::id_add: run([this] { edit_.AddShape(); }); break;
    case P::id_to_rectangle: run([this] { edit_.ConvertPins(pin_to_rectangle); }); break;
    case P::id_to_oval: run([this] { edit_.ConvertPins(pin_to_oval); }); break;
    case P::id_to_circle: run([this] { edit_.ConvertPins(pin_to_circle); }); break;
    case P::id_swap: run([this] { edit_.SwapPinEnds(); }); break;
    case P::id_pin_ok:
        // The preview comes first so that the confirmed result rests on the pin fields and not on
        // whatever another group previewed last. Both steps share one run, so nothing is stored or
        // loaded by this handler between them.
        run([this] {
            edit_.PreviewPinSize();
            edit_.ConfirmEdit();
        });
        break;
    case P::id_bridge_ok:
        // The same step that an edit of the gap fields runs, repeated here so that the button
        // works even when no field was touched since another preview.
        run([this] {
            edit_.FitBridgesToAreaRatio();
            edit_.ConfirmEdit();
        });
        break;
    case P::id_hole_ok:
        // Preview and confirm keep the same order as for the pin and bridge buttons.
        run([this] {
            edit_.PreviewHoleBridges();
            edit_.ConfirmEdit();
        });
        break;
    case P::id_layer_replace: run([this] { edit_.LayerReplace(); }); break;
    case P::id_new_library: run([this] { edit_.NewLibrary(); }); break;
    case P::id_save: run([this] { edit_.SaveToLibrary(); }); break;
    default: break;  // 1 and 2 do nothing: Enter never ends the page
    }
}

// The base class paints first, or its drawing could cover the picture. The painter is made only
// after that, since a widget can have just one active painter at a time.
void CDialog_editor_a2::paintEvent(QPaintEvent* event) {
    edit_centre_page::paintEvent(event);
    const StandardShape* shape = edit_.shape_live ? edit_.current_shape() : nullptr;
    if (shape == nullptr) return;
    QPainter painter(this);
    // The window colour is passed along so that the picture matches the page around it, also when
    // the palette changes.
    PaintStandardShapeInto(painter, *shape, picture_rect(), palette().color(QPalette::Window));
}

// The returned function keeps its own copies of the links and the lookup, so it can outlive the
// caller's. Each page is built from fresh copies of them, which leaves the kept ones whole for the
// next call; moving them into the page would empty them.
edit_page_maker IcPinPageMaker(pad_page_links page, ic_pin_page_links links, text_lookup lookup) {
    return [page = std::move(page), links = std::move(links), lookup = std::move(lookup)](
               int tab, const edit_centre_edit& centre, QWidget* parent) -> QWidget* {
        // Null tells the caller that this maker has no page for the tab.
        if (tab != pad_page_multiple) return nullptr;
        // The parent owns the new page; with a null parent the caller has to delete it.
        return new CDialog_editor_a2(page, links, centre, lookup, parent);
    };
}
