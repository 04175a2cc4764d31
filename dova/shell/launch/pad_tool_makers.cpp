/*
 * Gives the pad tool dialogs one common set of links to the main window and registers their
 * makers. WindowPadToolLinks builds the set first; AddPadToolDialogs then hands it to every maker,
 * and each dialog is made from the maker's copy. Most links are callables, so dialogs that stay
 * open see the current board, unit and selection.
 */
#include "shell/launch/pad_tool_makers.h"

#include "common/layer_para_ex.h"
#include "dialogs/pads/array_copy.h"
#include "dialogs/pads/corner_lines.h"
#include "dialogs/pads/cut_segments.h"
#include "dialogs/pads/pad_align.h"
#include "dialogs/pads/pad_shape_change.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// The links are captured by value, so each maker has its own copy and does not depend on the
// argument's lifetime. Dialog needs a template_id and a constructor from links and parent.
template <class Dialog>
void add_modeless(const pad_tool_links& links) {
    ui::dialogs().add_modeless(Dialog::template_id, [links](QWidget* parent) -> QWidget* {
        return new Dialog(links, parent);
    });
}

}  // namespace

pad_tool_links WindowPadToolLinks(CdovaDlg& window, command_dispatcher& commands, const main_settings& settings,
                                  CIni* env, text_lookup lookup) {
    pad_tool_links l;
    dova::tools::tool_manager& tools = commands.tools();
    l.core = &tools.boardcore();
    l.work = [&window] { return window.Work(); };
    l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
    // Kept as the pointer given, so the settings store must live as long as the links are used.
    l.env = env;
    l.lookup = std::move(lookup);
    l.redraw_board = [&tools] { tools.RedrawBoard(); };
    // Beyond the board redraw, this asks Qt to repaint the main window; update() merely schedules
    // that paint and returns.
    l.redraw_all = [&tools, &window] {
        tools.RedrawBoard();
        window.update();
    };
    l.update_undo_redo = [&window] { window.UpdateUndoRedoItems(); };
    l.current_layer = [&window] { return window.SelectedLayerRow(); };
    l.make_layers_of_empty_board = [&tools] { tools.MakeLayersOfEmptyBoard(); };
    l.layers = [&window] {
        std::vector<pad_tool_links::layer_row> rows;
        layer_panel& panel = window.LayerPanel();
        for (int i = 0; i < panel.count(); ++i) {
            const layer_para_ex* r = panel.record(i);
            // A null record still gives a row, with an empty name and kind 0, so that the index in
            // rows remains the panel's row. Names are copied into strings, so the result does not
            // depend on the records staying alive.
            rows.push_back({r && r->name ? std::string(r->name) : std::string(), r ? r->kind : 0});
        }
        return rows;
    };
    l.key_up = [&window](int vk, bool ctrl, bool shift) { window.Keys().HandleKeyUp(vk, ctrl, shift); };
    return l;
}

void AddPadToolDialogs(pad_tool_links links) {
    add_modeless<CChangeTo_padtooro>(links);
    add_modeless<CDialog_CopyArrary>(links);
    add_modeless<DialogXyPadAline>(links);
    add_modeless<C_Dialog_jieduan_linepad>(links);
    add_modeless<C_dialog_jieduan_liness>(links);
    // The launchers build these two, run them modally and destroy them.
    add_modeless<CDialog_form_addsideline>(links);
    add_modeless<CDialog_form_addsideline_rec>(links);
}

void RemovePadToolDialogs() {
    // These seven ids must match the makers added above, or a maker would outlast its links.
    for (int id : {CChangeTo_padtooro::template_id, CDialog_CopyArrary::template_id, DialogXyPadAline::template_id,
                   C_Dialog_jieduan_linepad::template_id, C_dialog_jieduan_liness::template_id,
                   CDialog_form_addsideline::template_id, CDialog_form_addsideline_rec::template_id})
        ui::dialogs().add_modeless(id, {});
}
