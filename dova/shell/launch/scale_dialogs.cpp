/*
 * Registers the DXF unit dialog and the layer resize dialog over one set of links.
 * WindowScaleDialogLinks builds that set from the main window, and AddScaleDialogs takes it, or
 * another with some callbacks left empty, and shares it between both makers. Each maker turns the
 * callbacks into plain values just before its dialog is built, so a dialog works with the state of
 * that moment.
 */
#include "shell/launch/scale_dialogs.h"

#include <memory>

#include "dialogs/layers/dxf_unit.h"
#include "dialogs/layers/layer_resize.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/dxf_open.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The read step and the launcher ask for the dialogs by these ids.
static_assert(C_Dialog_dxf_set_unit::template_id == dxf_unit_template_id);
static_assert(C_Dialog_zoom_layer::template_id == launched_template::layer_pad_resize);

scale_dialog_links WindowScaleDialogLinks(CdovaDlg& window, command_dispatcher& commands, main_settings& settings,
                                          CIni& env, text_lookup lookup) {
    scale_dialog_links l;
    l.core = &commands.tools().boardcore();
    l.work = [&window] { return window.Work(); };
    l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
    l.settings = &env;
    l.lookup = std::move(lookup);
    l.selected_row = [&window] { return window.SelectedLayerRow(); };
    l.layers_read_again = [&window, &commands](int32_t first) {
        // The layers are tidied before the panel is told where the unregistered ones start and the
        // window refreshes, so the refresh works on the tidied layers.
        TidyDxfLayers(commands.tools().boardcore(), window.Work(), first);
        window.LayerPanel().set_first_unregistered(first);
        window.RefreshAfterLayerChange();
    };
    l.layer_added = [&window, &commands] {
        // The new layer is registered first, so that the redraws and the layer list that follow
        // already know it. The history is reset before them.
        window.RegisterNewLayers();
        commands.HistoryReset();
        commands.BoardRedraw();
        commands.tools().Redraw();
        window.SyncLayerList();
    };
    return l;
}

void AddScaleDialogs(scale_dialog_links links) {
    // Both makers hold this set, so it lives until the last of them is removed. It is const
    // because neither may change what the other reads.
    const auto l = std::make_shared<const scale_dialog_links>(std::move(links));
    ui::dialogs().add(C_Dialog_dxf_set_unit::template_id, [l](QWidget* parent) -> int {
        // Read when the dialog runs, so it describes the latest DXF read and not the time of
        // registration.
        const dxf_unit_state& state = DxfUnitState();
        dxf_unit_links d;
        d.core = l->core;
        d.work = l->work ? l->work() : nullptr;
        // Layers count from 0, so the count before the read is the index of the first new layer:
        // with 3 layers before, the new ones start at 3.
        d.first_new_layer = state.layer_count_before;
        d.just_read = state.just_read;
        // Without a callback the factor is 25.4, millimetres for each inch: 2 inches show as 50.8.
        d.unit_factor = l->unit_factor ? l->unit_factor() : 25.4;
        d.layers_read_again = l->layers_read_again;
        // This dialog lives on the stack. It is run to its end here and destroyed on return, and
        // the maker gives back its result instead of a window.
        C_Dialog_dxf_set_unit dialog(std::move(d), l->lookup, parent);
        return ui::current_modal_runner().run(dialog);
    });
    ui::dialogs().add_modeless(C_Dialog_zoom_layer::template_id, [l](QWidget* parent) -> QWidget* {
        layer_resize_links d;
        d.core = l->core;
        d.work = l->work ? l->work() : nullptr;
        d.settings = l->settings;
        d.unit_factor = l->unit_factor ? l->unit_factor() : 25.4;
        // The row is taken once, at making; -1 is no row and stands in when there is no callback.
        d.selected_row = l->selected_row ? l->selected_row() : -1;
        d.layer_added = l->layer_added;
        return new C_Dialog_zoom_layer(std::move(d), l->lookup, parent);
    });
}

void RemoveScaleDialogs() {
    ui::dialogs().add(C_Dialog_dxf_set_unit::template_id, {});
    ui::dialogs().add_modeless(C_Dialog_zoom_layer::template_id, {});
}
