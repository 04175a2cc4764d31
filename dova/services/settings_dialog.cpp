/*
 * Runs the settings dialog on a working copy of the settings. The first show fills the lists,
 * makes edit_ from settings_ and lets load() put it into the controls; store() reads them back,
 * and OK checks the numbers, applies edit_ to settings_ and saves. A picked colour bypasses the
 * copy and goes straight into the colour table of settings_. The lookup and the picture folder are
 * read at the first show, so they must be set before it.
 */
#include "services/settings_dialog.h"

#include <QComboBox>
#include <QPainter>

#include <array>
#include <optional>

#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/select_color_dlg.h"
#include "services/color_list_own.h"
#include "services/icon_combo.h"
#include "services/settings_files.h"
#include "services/shape_order_dialog.h"
#include "services/window_pos.h"
#include "dynlib/dynlib.h"
#include "ui/main_window.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_setting;

constexpr char16_t section[] = u"CDialog_setting";
constexpr char position_name[] = "CDialog_setting";

// The language combo: the language's picture, or its own name where the
// program folder holds no picture for it.
class language_combo : public CLargeIconComboBox_c {
public:
    using CLargeIconComboBox_c::CLargeIconComboBox_c;
    // Indexed by the item's number, in the same order as the language setting: 1 is simplified and
    // 2 traditional Chinese. init_dialog adds one item per entry, so a reordering would change
    // what a stored language means.
    static constexpr std::array<const char16_t*, 3> names{u"English", u"简体中文", u"繁體中文"};

    void draw_content(QPainter& painter, const QRect& item, const IconComboItem& data) const override {
        // Numbers outside names also go to the base class, which keeps the index below in range.
        if (!data.picture.isNull() || data.number < 0 || data.number >= static_cast<int>(names.size())) {
            CLargeIconComboBox_c::draw_content(painter, item, data);
            return;
        }
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(item.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromUtf16(names[static_cast<std::size_t>(data.number)]));
    }
};

// Editable, so that a grid outside the offered ones can be typed. For this box the text counts,
// not the index.
QWidget* make_grid_combo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    return combo;
}
QWidget* make_colour_list(QWidget* parent) { return new CColorListCtrlOwn(parent); }
QWidget* make_language_combo(QWidget* parent) { return new language_combo(parent); }

// Template order; the controls right of the colour group are hidden and the
// dialog is narrowed at its first show so they lie outside it.
constexpr ui::control_row rows[] = {
    {1, control_kind::push, "确定", dlu_rect{300, 226, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{363, 226, 50, 14}},
    {-1, control_kind::group_box, "单位", dlu_rect{7, 7, 120, 30}},
    {dlg::id_unit, control_kind::combo, "", dlu_rect{14, 17, 106, 14}},
    {-1, control_kind::group_box, "格栅", dlu_rect{7, 40, 120, 30}},
    {dlg::id_grid, control_kind::custom, "", dlu_rect{14, 50, 106, 14}, 0, false, make_grid_combo},
    {-1, control_kind::group_box, "鼠标形状", dlu_rect{7, 73, 120, 30}},
    {dlg::id_cursor, control_kind::combo, "", dlu_rect{14, 83, 106, 14}},
    {dlg::id_snap, control_kind::combo, "", dlu_rect{14, 116, 56, 14}},
    {dlg::id_snap_group, control_kind::group_box, "鼠标捕捉宽度(屏幕像素)", dlu_rect{7, 106, 120, 30}},
    {dlg::id_snap_shown, control_kind::check, "显示", dlu_rect{78, 117, 42, 12}},
    {dlg::id_colours, control_kind::custom, "", std::nullopt, 0, false, make_colour_list},
    {dlg::id_colour_group, control_kind::group_box, "颜色", dlu_rect{293, 7, 120, 212}},
    {dlg::id_language, control_kind::custom, "", dlu_rect{14, 150, 106, 15}, 0, false, make_language_combo},
    {-1, control_kind::group_box, "语言", dlu_rect{7, 139, 120, 34}},
    {dlg::id_corner, control_kind::combo, "", dlu_rect{437, 17, 86, 14}, 0, true},
    {-1, control_kind::group_box, "缩放角处理模式", dlu_rect{430, 7, 100, 30}, 0, true},
    {dlg::id_negative, control_kind::check, "编辑中心默认负片添加", dlu_rect{135, 10, 150, 12}},
    {dlg::id_split_dcodes, control_kind::check, "输出打散矩形D码", dlu_rect{135, 24, 150, 12}},
    {dlg::id_right_button, control_kind::edit, "", dlu_rect{228, 96, 50, 14}},
    {dlg::id_right_button_label, control_kind::static_text, "右键抖动忽略(像素)", dlu_rect{135, 98, 90, 10}},
    {dlg::id_text_to_gerber, control_kind::check, "保存txt文件到输出gbr目录", dlu_rect{135, 38, 150, 12}},
    {dlg::id_path_locked, control_kind::check, "输出路径锁定", dlu_rect{135, 52, 150, 12}},
    {dlg::id_show_tips, control_kind::check, "显示操作提示信息", dlu_rect{135, 66, 150, 12}},
    {dlg::id_single_operation, control_kind::check, "单次操作(移动复制旋转镜像)", dlu_rect{135, 80, 150, 12}},
    {dlg::id_lines_to_arc, control_kind::edit, "", dlu_rect{228, 114, 50, 14}},
    {dlg::id_lines_to_arc_label, control_kind::static_text, "节点优化精度", dlu_rect{135, 116, 90, 10}},
    {dlg::id_thickness, control_kind::edit, "", dlu_rect{228, 132, 36, 14}},
    {dlg::id_thickness_label, control_kind::static_text, "默认钢网厚", dlu_rect{135, 134, 90, 10}},
    {-1, control_kind::static_text, "mm", dlu_rect{268, 134, 16, 10}},
    {dlg::id_text_height, control_kind::edit, "", dlu_rect{228, 150, 36, 14}},
    {dlg::id_text_height_label, control_kind::static_text, "坐标文字高度", dlu_rect{135, 152, 90, 10}},
    {-1, control_kind::static_text, "mm", dlu_rect{268, 152, 16, 10}},
    {dlg::id_layer_types, control_kind::push, "层类型识别设置", dlu_rect{135, 172, 150, 14}},
    {dlg::id_shape_order, control_kind::push, "型图顺序设置", dlu_rect{135, 190, 150, 14}},
    {dlg::id_lmd_settings, control_kind::push, "LMD格式设置", dlu_rect{135, 208, 150, 14}},
    {1350, control_kind::radio, "仅正面", dlu_rect{437, 50, 80, 10}, 1, true},
    {1351, control_kind::radio, "正反面", dlu_rect{437, 63, 80, 10}, 1, true},
    {1352, control_kind::radio, "上次读入位置", dlu_rect{437, 93, 80, 10}, 2, true},
    {1353, control_kind::radio, "上次输出位置", dlu_rect{437, 106, 80, 10}, 2, true},
    {-1, control_kind::group_box, "层合并", dlu_rect{430, 40, 100, 40}, 0, true},
    {-1, control_kind::group_box, "gerber文件输出路径", dlu_rect{430, 83, 100, 40}, 0, true},
};
constexpr ui::dialog_template settings_template{dlg::template_id, "设置", {0, 0, 540, 248}, rows};

constexpr int colour_list_top_gap_px = 20;  // the group's title stays visible
constexpr int right_margin_px = 20;         // beyond the colour group

// The length is passed along because a string view need not end in a zero.
QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Gives null for a control that is not a QComboBox, and the callers use the result unchecked, so
// pass only ids of combo rows.
QComboBox* combo(const ui::dlg_base& d, int id) { return qobject_cast<QComboBox*>(d.item(id)); }

// The edit of a number field and the label that names it.
struct field_controls {
    int edit = 0;
    int label = 0;
};

// A new number field needs a case here as well, or on_ok would get 0 for both its edit and its
// label. on_ok asks only after ruling out none.
field_controls controls_of(settings_number_field field) {
    switch (field) {
    case settings_number_field::right_button: return {dlg::id_right_button, dlg::id_right_button_label};
    case settings_number_field::lines_to_arc: return {dlg::id_lines_to_arc, dlg::id_lines_to_arc_label};
    case settings_number_field::stencil_thickness: return {dlg::id_thickness, dlg::id_thickness_label};
    case settings_number_field::text_height: return {dlg::id_text_height, dlg::id_text_height_label};
    case settings_number_field::none: break;
    }
    return {};
}

}  // namespace

CDialog_setting::CDialog_setting(QWidget* parent) : CDialog_setting(MainSettings(), GetEnvIni(), parent) {}

CDialog_setting::CDialog_setting(main_settings& settings, CIni& env_ini, QWidget* parent)
    : dlg_base(settings_template, parent), settings_(settings), env_ini_(env_ini) {
    // activated is emitted for the user's choice but not for setCurrentIndex, so load() can select
    // the unit without setting off a conversion.
    connect(combo(*this, id_unit), &QComboBox::activated, this, [this](int index) { unit_chosen(index); });
}

CDialog_setting::~CDialog_setting() {
    // The pick function is shared by the whole list class and captures this, so it must not
    // outlive the dialog. This covers a dialog destroyed without passing end_dialog; one that was
    // never shown has set no function and leaves the current one alone.
    if (initialised_) CColorListCtrlOwn::set_color_pick({});
}

std::u16string CDialog_setting::text_of(std::u16string_view key, std::u16string_view def) const {
    return LookupText(lookup, section, key, def);
}

void CDialog_setting::showEvent(QShowEvent* event) {
    // Only the first show fills the controls; doing it again would add every list item twice. The
    // layout below is redone at each show.
    if (!initialised_) {
        initialised_ = true;
        init_dialog();
    }
    dlg_base::showEvent(event);
    // The colour list fills its group below the title; the dialog ends a
    // margin beyond the group, which leaves the hidden controls outside.
    const QRect group = item(id_colour_group)->geometry();
    auto* colours = static_cast<CColorListCtrlOwn*>(item(id_colours));
    // Only the top edge moves: a group at y 10 and 300 pixels high gives a list at y 30 and 280
    // high.
    colours->setGeometry(group.adjusted(0, colour_list_top_gap_px, 0, 0));
    colours->setColumnWidth(0, colours->viewport()->width());
    // A group at x 440 and 180 pixels wide makes the dialog 440 + 180 + 20 = 640 wide.
    resize(group.x() + group.width() + right_margin_px, height());
    if (const QWidget* main = ui::main_window()) {
        const QRect frame = frameGeometry();
        // Comes after the resize, so that the narrowed frame is what gets centred over the main
        // window.
        move(main->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

// Fills every list before load() runs at the end: load() selects by index, and an index set on an
// empty combo box is lost.
void CDialog_setting::init_dialog() {
    TranslateDialogTextsBy(*this, section, lookup);
    // The order is the numbering of edit_.unit, so 0 is Inch, 1 is mil and 2 is mm.
    for (const char* name : {"Inch", "mil", "mm"}) combo(*this, id_unit)->addItem(QString::fromLatin1(name));
    for (const char* name : {"little", "large"}) combo(*this, id_cursor)->addItem(QString::fromLatin1(name));
    // The combo shows pixel widths, while edit_.snap holds the index that snap_pixels_of turns
    // into one.
    for (int i = 0; i < 6; ++i) combo(*this, id_snap)->addItem(QString::number(snap_pixels_of(i)));
    for (const char* grid : {"0.100:0.100", "0.200:0.200", "1.000:1.000", "2.000:2.000", "5.000:5.000"})
        combo(*this, id_grid)->addItem(QString::fromLatin1(grid));

    auto* colours = static_cast<CColorListCtrlOwn*>(item(id_colours));
    colours->setColumnCount(1);
    colours->setHeaderLabels({QStringLiteral(" ")});
    // Row r stands for the colour entry env_color_first + r, which pick_colour relies on, so the
    // rows must stay in this order.
    for (int row = 0; row < colour_rows; ++row) {
        const std::string_view name = EnvColorName(row);
        colours->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(name.data(), name.size())}));
    }
    // Set for the list class as a whole and tied to this dialog; end_dialog and the destructor
    // take it away again.
    CColorListCtrlOwn::set_color_pick([this](CColorListCtrlOwn& list, QPoint pos) { pick_colour(list, pos); });

    // The pictures are looked for at every opening: they cost a file read.
    auto* languages = static_cast<language_combo*>(item(id_language));
    const std::filesystem::path folder = picture_folder.empty() ? dova::platform::program_folder() : picture_folder;
    for (int i = 0; i < static_cast<int>(language_combo::names.size()); ++i) {
        auto data = std::make_unique<IconComboItem>();
        data->number = i;
        // The file numbers start at 1: item 0 looks for language1.bmp. A file that cannot be
        // loaded leaves the picture null, and draw_content then writes the language's name.
        const std::filesystem::path file = folder / ("language" + std::to_string(i + 1) + ".bmp");
        data->picture.load(QString::fromStdString(file.string()));
        languages->add_item(std::move(data));
    }

    static constexpr const char* traditional[] = {"方形", "圓形", "斜接"};
    static constexpr const char* simplified[] = {"方形", "圆形", "斜接"};
    static constexpr const char* english[] = {"Square", "Round", "Miter"};
    // These names follow the stored language and not the lookup; a value other than 1 or 2 gives
    // English. They are chosen once per dialog, so a language picked in this one does not change
    // them.
    const char* const* corners =
        settings_.language == 2 ? traditional : settings_.language == 1 ? simplified : english;
    for (int i = 0; i < 3; ++i) combo(*this, id_corner)->addItem(QString::fromUtf8(corners[i]));

    // From here on the controls work on this copy, and settings_ gets its values only through
    // apply() in on_ok.
    edit_ = settings_edit::from(settings_);
    load();
}

void CDialog_setting::load() {
    combo(*this, id_unit)->setCurrentIndex(edit_.unit);
    combo(*this, id_cursor)->setCurrentIndex(edit_.cursor);
    combo(*this, id_snap)->setCurrentIndex(edit_.snap);
    set_checked(id_snap_shown, edit_.snap_shown);
    set_text(id_right_button, q(edit_.right_button_text));
    set_text(id_lines_to_arc, q(edit_.lines_to_arc_text));
    set_text(id_thickness, q(edit_.thickness_text));
    set_text(id_text_height, q(edit_.text_height_text));
    set_checked(id_single_operation, edit_.single_operation);
    set_checked(id_path_locked, edit_.output_path_locked);
    set_checked(id_negative, edit_.negative_in_edit_centre);
    set_checked(id_text_to_gerber, edit_.text_to_gerber_folder);
    set_checked(id_show_tips, edit_.show_tips);
    set_checked(id_split_dcodes, edit_.split_rectangle_dcodes);
    // The index goes first, because selecting an item can write that item's text into the edit. In
    // the other order the stored grid could be replaced by "0.100:0.100".
    combo(*this, id_grid)->setCurrentIndex(0);
    set_text(id_grid, q(edit_.grid_text));
    combo(*this, id_language)->setCurrentIndex(edit_.language);
    combo(*this, id_corner)->setCurrentIndex(edit_.corner);
}

// The unit is not read back here: edit_.unit is the unit the texts are
// shown in, which changes only through unit_chosen.
void CDialog_setting::store() {
    edit_.cursor = cur_sel(id_cursor);
    edit_.snap = cur_sel(id_snap);
    edit_.snap_shown = checked(id_snap_shown);
    edit_.right_button_text = text(id_right_button).toStdU16String();
    edit_.lines_to_arc_text = text(id_lines_to_arc).toStdU16String();
    edit_.thickness_text = text(id_thickness).toStdU16String();
    edit_.text_height_text = text(id_text_height).toStdU16String();
    edit_.single_operation = checked(id_single_operation);
    edit_.output_path_locked = checked(id_path_locked);
    edit_.negative_in_edit_centre = checked(id_negative);
    edit_.text_to_gerber_folder = checked(id_text_to_gerber);
    edit_.show_tips = checked(id_show_tips);
    edit_.split_rectangle_dcodes = checked(id_split_dcodes);
    // Read as text, so a typed grid that is not in the list is kept.
    edit_.grid_text = text(id_grid).toStdU16String();
    edit_.language = cur_sel(id_language);
    edit_.corner = cur_sel(id_corner);
}

// Stores first, so that what the user has typed since the last load is converted and not
// overwritten. edit_.unit still names the old unit at that point, which is the one the typed texts
// are in. Only the grid and the arc precision are shown anew: thickness and text height are
// labelled in mm, and the right-button distance is in pixels.
void CDialog_setting::unit_chosen(int unit) {
    store();
    edit_.change_unit(unit);
    set_text(id_grid, q(edit_.grid_text));
    set_text(id_lines_to_arc, q(edit_.lines_to_arc_text));
}

void CDialog_setting::pick_colour(CColorListCtrlOwn& list, QPoint pos) {
    const int row = list.hit_test(pos).row;
    // A click below the last row or outside the colour rows ends here, which also keeps the table
    // index below in range.
    if (row < 0 || row >= colour_rows) return;
    const int inset = CColorListCtrlOwn::swatch_inset_px;
    const QRect cell = list.cell_rect(row, 0);
    // The swatch is the cell's left part, shrunk by the inset. With an inset of 2, a cell at y 40
    // and 20 high gives a swatch at y 42 and 16 high.
    const QRect swatch(cell.left() + inset, cell.top() + inset, CColorListCtrlOwn::swatch_width_px,
                       cell.height() - 2 * inset);
    // A click on the colour's name beside the swatch does nothing.
    if (!swatch.contains(pos)) return;
    // A reference into settings_ and not into edit_: the chosen colour takes effect in memory at
    // once, and on_cancel does not put the old one back. The settings file gets it when on_ok
    // saves.
    auto& entry = settings_.EnvColorTable.entries[static_cast<std::size_t>(dova::env_color_first + row)];
    // The picker is placed in screen coordinates, while pos is relative to the list's viewport.
    const QPoint at = list.viewport()->mapToGlobal(pos) + picker_offset_from_pointer;
    const std::optional<uint32_t> chosen = SelectColour(&list, QStringLiteral("Select Color : "), at,
                                                        static_cast<uint32_t>(entry),
                                                        layer_types ? *layer_types : LayerTypeTable());
    // No value means the picker was left without a choice, and the entry keeps its colour.
    if (!chosen) return;
    // The table holds signed 32-bit values and the picker works with unsigned ones; the casts in
    // both directions keep the bits.
    entry = static_cast<int32_t>(*chosen);
    // The list items hold only names, so the view cannot notice a changed colour and has to be
    // told to repaint.
    list.viewport()->update();
}

// Opens the dialogs behind the three buttons. Two are run by template id through ui::dialogs();
// the shape order dialog is built here because it must be given thumbnails, a file and the lookup
// before it runs. Other ids go on to the base class.
void CDialog_setting::on_command(int id) {
    switch (id) {
    case id_layer_types: ui::dialogs().run(layer_types_template_id, text(id), this); return;
    case id_lmd_settings: ui::dialogs().run(lmd_settings_template_id, text(id), this); return;
    case id_shape_order: {
        // Without a source of thumbnails the dialog gets an empty list. It lives on the stack, so
        // the run below has to finish before this block is left.
        CDialog_sort_init_shape order(shape_thumbnails ? shape_thumbnails() : std::vector<QImage>{}, this);
        // An empty path leaves the dialog's own order file in place.
        if (!shape_order_file.empty()) order.order_file = shape_order_file;
        order.lookup = lookup;
        ui::current_modal_runner().run(order);
        return;
    }
    default: dlg_base::on_command(id);
    }
}

void CDialog_setting::on_ok() {
    store();
    // Covers a unit that was selected without activated being emitted. The conversion has to come
    // before the check and apply(), so that both see texts in the chosen unit.
    if (cur_sel(id_unit) != edit_.unit) unit_chosen(cur_sel(id_unit));
    // Stops at the first field that is not a number. Nothing has been applied or saved by then,
    // and the dialog stays open with the user's entries and the focus in that field.
    if (const settings_number_field bad = edit_.first_bad_number(); bad != settings_number_field::none) {
        const QString message = q(text_of(u"NOT_A_NUMBER", u"is not a number"));
        const field_controls field = controls_of(bad);
        // The field's label, as shown in the current language, goes in front, giving a text such
        // as "label: is not a number".
        ui::current_message_box().show(this, text(field.label) + QStringLiteral(": ") + message, windowTitle(),
                                       ui::box_buttons::ok);
        item(field.edit)->setFocus();
        return;
    }
    // Reached only when every number field has passed the check.
    edit_.apply(settings_);
    {
        // One rewrite of the settings file for the settings and the position.
        ini_batch batch(env_ini_);
        SaveMainSettings(settings_, env_ini_);
        // Saved while the window is still open, since end_dialog closes it.
        SaveWindowPos(*this, position_name, env_ini_);
    }
    end_dialog(1);
}

// Drops edit_ without applying it but still remembers where the window stood.
void CDialog_setting::on_cancel() {
    SaveWindowPos(*this, position_name, env_ini_);
    end_dialog(2);
}

// The common way out for OK (1) and Cancel (2). The pick function goes before done(), so that no
// colour list can call into a dialog that has closed.
void CDialog_setting::end_dialog(int result) {
    CColorListCtrlOwn::set_color_pick({});
    done(result);
}
