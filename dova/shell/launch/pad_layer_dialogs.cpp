/*
 * Registers modeless makers for the aperture viewer, three pad tidy dialogs and the large-pad
 * openings dialog. Each maker fills a links structure with the board, work handle and other values
 * as they stand at that moment, then hands it to the new dialog. Changes flow back through
 * callbacks: a tidy dialog's new layer restarts the undo history, while applied openings keep it.
 */
#include "shell/launch/pad_layer_dialogs.h"

#include "common/layer_para_ex.h"
#include "dialogs/pads/aperture_viewer.h"
#include "dialogs/pads/pad_openings.h"
#include "dialogs/pads/pad_tidy.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launchers ask for the dialogs by these ids.
static_assert(CDialog_get_alay_ares::template_id == launched_template::one_layer_pads);
static_assert(CDialog_get_2lay_ares::template_id == launched_template::two_layer_pads);
static_assert(CDialog_get_alay_ares_double::template_id == launched_template::expand_pads);
static_assert(CDialog_form_laybigpad_holes_expdrill::template_id == launched_template::large_pad_openings);
// The mode numbers are defined on both sides; a change on one side alone stops the build here.
static_assert(pad_tidy_edit::subtract_mode == two_layer_subtract_mode &&
              pad_tidy_edit::overlap_mode == two_layer_overlap_mode && pad_tidy_edit::expand_mode == expand_mode);

namespace {

// One maker serves the three tidy dialogs, which take the same links. Dialog must offer a
// template_id and a constructor from links, lookup and parent.
template <class Dialog>
void add_tidy(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
              const text_lookup& lookup) {
    ui::dialogs().add_modeless(Dialog::template_id, [&window, &commands, &settings, &env, lookup](QWidget* parent) -> QWidget* {
        pad_tidy_links l;
        l.core = &commands.tools().boardcore();
        l.work = window.Work();
        l.settings = &env;
        l.unit_factor = settings.DisplayUnitFactor;
        // The row selected when the dialog is made; a later selection in the layer list does not
        // change this value.
        l.selected_row = window.SelectedLayerRow();
        // The new layer cannot be undone: the history starts again.
        l.layer_added = [&window, &commands] {
            // The window learns of the layer first and the redraw comes last, after the history
            // has been reset.
            window.RegisterNewLayers();
            commands.HistoryReset();
            commands.tools().RedrawBoard();
        };
        return new Dialog(std::move(l), lookup, parent);
    });
}

}  // namespace

void AddPadLayerDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                        text_lookup lookup) {
    ui::dialogs().add_modeless(CDialog_Dcode_viewer::template_id, [&window, &commands, lookup](QWidget* parent) -> QWidget* {
        aperture_viewer_links l;
        l.core = &commands.tools().boardcore();
        l.work = window.Work();
        const layer_panel& panel = window.LayerPanel();
        // One name is pushed for each row, empty when the record or its name is null, so that
        // index and row stay equal. If row 1 of three has no name, the third name is still found
        // at index 2.
        for (int row = 0; row < panel.count(); ++row) {
            const layer_para_ex* r = panel.record(row);
            l.layer_names.push_back(GbkToWide(r && r->name ? r->name : ""));
        }
        // The D-code and layer last described by the tools are read once, as the viewer's starting
        // values.
        l.described_dcode = commands.tools().last_described_dcode;
        l.described_layer = commands.tools().last_described_layer;
        return new CDialog_Dcode_viewer(std::move(l), lookup, parent);
    });
    add_tidy<CDialog_get_alay_ares>(window, commands, settings, env, lookup);
    add_tidy<CDialog_get_2lay_ares>(window, commands, settings, env, lookup);
    add_tidy<CDialog_get_alay_ares_double>(window, commands, settings, env, lookup);
    ui::dialogs().add_modeless(CDialog_form_laybigpad_holes_expdrill::template_id,
                               [&window, &commands, &settings, &env, lookup](QWidget* parent) -> QWidget* {
                                   pad_openings_links l;
                                   l.core = &commands.tools().boardcore();
                                   l.work = window.Work();
                                   l.settings = &env;
                                   l.unit_factor = settings.DisplayUnitFactor;
                                   // Unlike layer_added above, this leaves the history alone and
                                   // refreshes the undo and redo items, then redraws the board.
                                   l.applied = [&window, &commands] {
                                       window.UpdateUndoRedoItems();
                                       commands.tools().RedrawBoard();
                                   };
                                   return new CDialog_form_laybigpad_holes_expdrill(std::move(l), lookup, parent);
                               });
}

void RemovePadLayerDialogs() {
    // The list must name every dialog registered above: a maker left out would stay behind with
    // its references to the window, dispatcher and settings.
    for (int id : {CDialog_Dcode_viewer::template_id, CDialog_get_alay_ares::template_id,
                   CDialog_get_2lay_ares::template_id, CDialog_get_alay_ares_double::template_id,
                   CDialog_form_laybigpad_holes_expdrill::template_id})
        ui::dialogs().add_modeless(id, {});
}
