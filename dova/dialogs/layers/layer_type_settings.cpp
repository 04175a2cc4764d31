/*
 * Shows the layer-type table as a checkable list with edit boxes and colour swatches, and writes
 * it to its file on closing. List row r stands for table row r throughout. Texts and colours go
 * through edit_ into the caller's table as soon as they are saved or picked, whereas check marks
 * stay in the list until SaveAndClose collects them. Texts change between code page 936 and Qt's
 * UTF-16 at this boundary.
 */
#include "dialogs/layers/layer_type_settings.h"

#include <QListWidget>

#include <vector>

#include "dialogs/layers/layer_type_color_box.h"
#include "dialogs/layers/select_color_dlg.h"
#include "services/gbk_text.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = C_Dialog_get_lay_type_strs;

constexpr char16_t section[] = u"C_Dialog_get_lay_type_strs";
constexpr int row_height_px = 18;

// list() casts the control back to this class and dereferences the result unchecked, so id_list
// must keep being made here.
QWidget* make_list(QWidget* parent) { return new CxLayerColorBox(row_height_px, parent); }

// The two check boxes and Cancel are there but never shown; Esc and the
// close box still reach the Cancel command.
constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text, "显示颜色    层类型                          匹配符号                      仿真色",
     dlu_rect{10, 9, 326, 8}},
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 22, 218, 221}, 0, false, make_list},
    {dlg::id_short_name, control_kind::edit, "", dlu_rect{229, 21, 108, 14}},
    {dlg::id_patterns, control_kind::edit_multi, "", dlu_rect{228, 38, 121, 167}},
    {dlg::id_save_row, control_kind::push, "<<保存", dlu_rect{228, 210, 50, 14}},
    {dlg::id_automatch, control_kind::check, "读文件自动识别类型", dlu_rect{237, 229, 101, 10}, 0, true},
    {dlg::id_show_type_name, control_kind::check, "层名显示类型简称", dlu_rect{7, 250, 101, 10}, 0, true},
    {2, control_kind::push, "取消", dlu_rect{212, 247, 50, 14}, 0, true},
    {1, control_kind::push, "确定", dlu_rect{296, 247, 50, 14}},
};
constexpr ui::dialog_template layer_types_template{dlg::template_id, "层类型识别设置", {0, 0, 350, 266}, rows};

QString q(const std::string& gbk) { return QString::fromStdU16String(GbkToWide(gbk)); }
std::string gbk(const QString& s) { return WideToGbk(s.toStdU16String()); }

}  // namespace

C_Dialog_get_lay_type_strs::C_Dialog_get_lay_type_strs(layer_type_table& table, CIni& ini, QWidget* parent)
    : dlg_base(layer_types_template, parent), table_(table), ini_(ini), edit_(table) {
    CxLayerColorBox& box = list();
    CxLayerColorBox::links l;
    // Reads the live table at each paint, so a colour change needs just a repaint and no copy in
    // the list. The row check keeps edit_.row(), which throws when out of range, from being
    // reached with a bad row.
    l.colour = [this](int row, layer_type_swatch which) -> std::optional<uint32_t> {
        if (!edit_.has_row(row)) return std::nullopt;
        const LayerTypeEntry& e = edit_.row(row);
        return static_cast<uint32_t>(which == layer_type_swatch::colour ? e.colour : e.second_colour);
    };
    l.left_up = [this](QPoint pos) { PickLayerTypeColour(pos); };
    box.set_links(std::move(l));
    connect(&box, &CxLayerColorBox::user_selection, this, [this](int) { OnTypeSelChange(); });
}

CxLayerColorBox& C_Dialog_get_lay_type_strs::list() const { return *qobject_cast<CxLayerColorBox*>(item(id_list)); }

int C_Dialog_get_lay_type_strs::selected_row() const {
    const CxLayerColorBox& l = list();
    const QListWidgetItem* current = l.currentItem();
    // A Qt list can have a current item that is not selected, so the current row alone would not
    // do.
    return current && current->isSelected() ? l.currentRow() : -1;
}

void C_Dialog_get_lay_type_strs::showEvent(QShowEvent* event) {
    // The set-up waits for the first show, so a lookup assigned after construction is used for the
    // texts. The flag keeps a later show from adding all rows a second time.
    if (!initialised_) {
        initialised_ = true;
        init_dialog();
    }
    dlg_base::showEvent(event);
}

void C_Dialog_get_lay_type_strs::init_dialog() {
    TranslateDialogTextsBy(*this, section, lookup);
    CxLayerColorBox& l = list();
    // Keeps the list's signals from reaching their handlers while the rows and check marks are
    // filled in.
    const QSignalBlocker quiet(&l);
    for (int r = 0; r < edit_.row_count(); ++r) {
        l.addItem(q(LayerTypeRowText(edit_.row(r))));
        l.set_checked(r, edit_.row(r).draw != 0);
    }
    // Read, never stored: opening the dialog writes nothing.
    set_checked(id_automatch, LayerTypeSwitch(ini_, "AUTOMATCH"));
    // Shown from the file but not handed to Save, so closing the dialog leaves this switch as
    // stored.
    set_checked(id_show_type_name, LayerTypeSwitch(ini_, "SHOWTYPENAME"));
    // No row selected: both edit boxes stay empty.
}

// Without a valid selection the boxes keep their text. Otherwise both are overwritten, so text
// typed but not stored with the save button is lost when another row is chosen.
void C_Dialog_get_lay_type_strs::OnTypeSelChange() {
    const int r = selected_row();
    if (!edit_.has_row(r)) return;
    set_text(id_patterns, q(AliasListToLines(edit_.row(r).alias_list)));
    set_text(id_short_name, q(edit_.row(r).short_name));
}

void C_Dialog_get_lay_type_strs::OnSaveRow() {
    const QString short_name = text(id_short_name);
    const int r = selected_row();
    if (!edit_.has_row(r)) return;
    // Changes the table in memory; the file follows on closing. For the board-material row just
    // the short name is taken, and the pattern box is not reset to match.
    edit_.SaveRow(r, gbk(short_name), gbk(text(id_patterns)));
    // The row keeps the check mark it shows: a toggle since the dialog
    // opened is the user's and is written on close.
    show_row_text(r);
}

void C_Dialog_get_lay_type_strs::show_row_text(int row) {
    CxLayerColorBox& l = list();
    if (QListWidgetItem* it = l.item(row)) it->setText(q(LayerTypeRowText(edit_.row(row))));
    l.viewport()->repaint();
}

// Only the selected row is tested, so a release over another row's swatch finds nothing.
void C_Dialog_get_lay_type_strs::PickLayerTypeColour(QPoint pos) {
    const int r = selected_row();
    if (!edit_.has_row(r)) return;
    CxLayerColorBox& l = list();
    const std::optional<layer_type_swatch> which = l.SwatchAt(r, pos);
    if (!which) return;
    const bool second = *which == layer_type_swatch::second_colour;
    const LayerTypeEntry& e = edit_.row(r);
    // pos is relative to the viewport while the picker is placed on the screen, so it is mapped
    // first and then shifted by the offset.
    const QPoint at = l.viewport()->mapToGlobal(pos) + picker_offset_from_pointer;
    const std::optional<uint32_t> chosen = SelectColour(this, QStringLiteral("Select Color : "), at,
                                                        static_cast<uint32_t>(second ? e.second_colour : e.colour),
                                                        table_);
    // No colour chosen leaves the table untouched.
    if (!chosen) return;
    // The same flag that chose the starting colour picks the field written, so the result lands on
    // the swatch that was clicked.
    edit_.SetColour(r, second, static_cast<int32_t>(*chosen));
    l.viewport()->repaint();
}

void C_Dialog_get_lay_type_strs::SaveAndClose() {
    std::vector<bool> draws;
    const CxLayerColorBox& l = list();
    // One entry per table row, in row order, because Save matches them by index.
    for (int r = 0; r < edit_.row_count(); ++r) draws.push_back(l.is_checked(r));
    if (!edit_.Save(ini_, draws, checked(id_automatch), lookup)) {
        // The edits stay in effect for this run; the user learns that the
        // next start will not have them.
        const QString message = QString::fromStdU16String(LookupText(
            lookup, section, u"SAVE_FAILED", u"The layer types could not be saved in"));
        ui::current_message_box().show(this, message + QLatin1Char(' ') + QString::fromStdString(ini_.Path().string()),
                                       windowTitle(), ui::box_buttons::ok);
    }
    // Reached after a failed write too, so the failure is reported but does not hold the dialog
    // open. The result is id_ok for cancelling as well.
    done(ui::id_ok);
}

void C_Dialog_get_lay_type_strs::on_command(int id) {
    if (id == id_save_row) {
        OnSaveRow();
        return;
    }
    // Every id but the save button's is left to the base class.
    dlg_base::on_command(id);
}

void C_Dialog_get_lay_type_strs::on_ok() { SaveAndClose(); }

// Esc, the close box and the hidden Cancel save like OK: there is no way
// to leave the dialog without writing the table.
void C_Dialog_get_lay_type_strs::on_cancel() { SaveAndClose(); }
