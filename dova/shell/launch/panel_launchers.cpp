// The floating panels of other parts that the main window opens, the
// selected layer's type of the part view and the part shown on the board.
#include <QLineEdit>

#include <array>
#include <cstdio>
#include <optional>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"
#include "services/definition_files.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/window/floating_panels.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "shell/files/placement_import.h"
#include "shell/files/project_sections.h"
#include "shell/window/toolbar_toggle.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// The falling-blocks field: 120 mm by 220 mm from the origin [inches].
constexpr double game_width = 4.724409448818898;
constexpr double game_height = 8.661417322834646;
// _si_gets_2's code that rebuilds the part list and hands it out.
constexpr int32_t part_list_code = 1;
// Half the side of the square the view is centred on around a part [inches].
constexpr double part_view_half = 0.01;
// _selectdrawonexy's show and edit arrays: ten entries, -1 leaves each as it is.
constexpr std::size_t bom_flag_count = 10;
// The pad-align dialog's centre edits: other layers, then the XY layers.
constexpr int other_centre_x = 1234;
constexpr int other_centre_y = 1235;
constexpr int xy_centre_x = 1236;
constexpr int xy_centre_y = 1237;
constexpr int32_t xy_top_kind = 5;
constexpr int32_t xy_bottom_kind = 6;

void set_edit(QWidget& dialog, int id, double value) {
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("id_%1").arg(id))) {
        char text[64];
        std::snprintf(text, sizeof text, "%.5f", value);
        edit->setText(QString::fromLatin1(text));
    }
}

}  // namespace

void dialog_launchers::ShowFallingBlocksGame() {
    if (!game_) {
        game_ = ui::dialogs().modeless_new(launched_template::falling_blocks, QStringLiteral("Tetris"), &window_);
        if (!game_) return;
        PlaceAtUpperRight(*game_, window_);
    }
    game_->showNormal();
    window_.FocusBoardView();
    const double field[4] = {0.0, 0.0, game_width, game_height};
    commands_.tools().boardcore()._zoom_areas(work(), field);
    redraw_sequence();
}

void dialog_launchers::ShowPartNumbersFromSilk() {
    // The character templates window is made beside it, shown by its own part.
    once(char_templates_, launched_template::char_templates, QStringLiteral("Character templates"), &window_);
    if (QWidget* w = once(silk_part_numbers_, launched_template::silk_part_numbers,
                          QStringLiteral("Part numbers from silkscreen"), &window_))
        w->showNormal();
}

void dialog_launchers::SetCharTemplateSize(double width, double height) {
    if (silk_part_numbers_ && silk_part_numbers_->isVisible())
        CallWindowSlot(silk_part_numbers_, "SetCharSize", {width, height});
}

void dialog_launchers::ShowAddTextPanel() {
    QWidget* w = once(add_text_, add_text_template_id, QStringLiteral("Add Text"), nullptr);
    // The panel stands for its values: opening it makes them exist (its
    // maker fills them, or takes those a project brought).
    AddTextSettings().create();
    if (w == nullptr) return;
    window_.FloatingPanels().add_text = add_text_;
    PlaceAtLowerLeft(*w, window_);
    w->showNormal();
    PlaceFloatingPanels(window_, window_.FloatingPanels());
}

void dialog_launchers::SetSelectedLayerType(int32_t code) {
    layer_panel& panel = window_.LayerPanel();
    const int row = window_.SelectedLayerRow();
    if (row < 0 || row >= panel.count()) return;
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    void* const w = work();
    // A code is held by one layer at most: whoever holds it gives it up.
    for (int i = 0; i < panel.count(); ++i) {
        const layer_para_ex* r = panel.record(i);
        if (r == nullptr || r->kind != code) continue;
        layer_para_ex cleared = *r;
        cleared.kind = 0;
        core._setLayerParaEx(w, &cleared);
    }
    layer_para_ex chosen = *panel.record(row);
    chosen.kind = code;
    core._setLayerParaEx(w, &chosen);
    window_.RefillLayerList();
    redraw_sequence();
}

void dialog_launchers::ShowReferenceDesignatorList() {
    if (links_.xy_dialog_open ? links_.xy_dialog_open() : PendingPlacementLinks() != nullptr) return;
    QWidget* list = once(reference_designators_, launched_template::reference_designators,
                         QStringLiteral("Reference designators"), &window_);
    if (list == nullptr) return;
    void* records = nullptr;
    int32_t count = 0;
    commands_.tools().boardcore()._si_gets_2(work(), part_list_code, 0, 0, 0, 0, &records, &count);
    parts_ = count > 0 ? static_cast<const xy_record*>(records) : nullptr;
    part_count_ = parts_ != nullptr ? count : 0;
    if (part_count_ < 1) {
        // The window must not keep rows of a list boardcore has replaced.
        list->setProperty("part_list", QVariant::fromValue(static_cast<void*>(nullptr)));
        list->setProperty("part_count", 0);
        CallWindowSlot(list, "FillPartList");
        return;
    }
    list->setProperty("part_list", QVariant::fromValue(static_cast<void*>(const_cast<xy_record*>(parts_))));
    list->setProperty("part_count", part_count_);
    CallWindowSlot(list, "FillPartList");
    list->show();
}

void dialog_launchers::ShowPadAlignDialog() {
    QWidget* w = once(pad_align_, launched_template::pad_align, QStringLiteral("Align pads"), nullptr);
    if (w == nullptr) return;
    if (!w->isVisible()) w->show();
    CallWindowSlot(w, "FillLayerCombos");
}

void dialog_launchers::ShowPartInView(const xy_record* entry) {
    if (entry == nullptr) return;
    const bool bottom_part = entry->bottom == 1;
    if (bottom_part != window_.BottomSideView() && links_.find_button) {
        if (dova_instance_item* side = links_.find_button(part_side_command))
            commands_.DoCommand(ApplyToolbarToggleRules(*side, window_));
    }
    if (parts_ == nullptr || entry < parts_ || entry >= parts_ + part_count_) return;
    const int32_t index = static_cast<int32_t>(entry - parts_);
    std::array<int32_t, bom_flag_count> show;
    std::array<int32_t, bom_flag_count> edit;
    show.fill(-1);
    edit.fill(-1);
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    core._selectdrawonexy(work(), index, show.data(), edit.data());
    core._moveLPtoMiddle(work(), entry->x - part_view_half, entry->y - part_view_half, entry->x + part_view_half,
                         entry->y + part_view_half);
    window_.LayerPanel().ReloadLayerList();
    redraw_sequence();
}

void dialog_launchers::UpdatePadAlignCentres() {
    if (!pad_align_ || !pad_align_->isVisible()) return;
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    std::optional<std::array<double, 4>> other;
    std::optional<std::array<double, 4>> xy;
    const layer_panel& panel = window_.LayerPanel();
    for (int i = 0; i < panel.count(); ++i) {
        const layer_para_ex& r = *panel.record(i);
        if (r.visible == 0 || r.editable == 0 || r.selected_count <= 0) continue;
        std::array<double, 4> box{};
        if (!core._Layer_sellecGetRect(work(), box.data(), i)) continue;
        // The last such layer of each group decides its centre.
        (r.kind == xy_top_kind || r.kind == xy_bottom_kind ? xy : other) = box;
    }
    const main_settings fallback;
    const double factor = (links_.settings ? *links_.settings : fallback).DisplayUnitFactor;
    const auto show = [&](const std::optional<std::array<double, 4>>& box, int id_x, int id_y) {
        if (!box) return;
        set_edit(*pad_align_, id_x, ((*box)[0] + (*box)[2]) * 0.5 * factor);
        set_edit(*pad_align_, id_y, ((*box)[1] + (*box)[3]) * 0.5 * factor);
    };
    show(other, other_centre_x, other_centre_y);
    show(xy, xy_centre_x, xy_centre_y);
}
