/*
 * Supplies the dialog factory with three modeless makers and ties each dialog to the board, the
 * settings and the main window through a links structure. The two dialogs that build layers get
 * the board and other values as they stand when made, and report back through the callback from
 * after_layer_build. The go-to-XY bar gets callables instead, which ask the window and the tool
 * manager anew at each use and feed its points to the tools as mouse events.
 */
#include "shell/launch/layer_build_makers.h"

#include "dialogs/layers/goto_xy.h"
#include "dialogs/layers/layer_merge.h"
#include "dialogs/layers/topbot_layout.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/panel_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launchers ask for the dialogs by these ids.
static_assert(cf_ato_lay_conf_topbotdrl::template_id == panel_dialog::top_bottom);
static_assert(Cmearagepcblayers::template_id == panel_dialog::merge_layers);
// Two launch ids lead to the merge dialog, so both must equal its template for the one maker below
// to serve them.
static_assert(Cmearagepcblayers::template_id == launched_template::layer_merge);
static_assert(cf_getgotoxy::template_id == panel_dialog::goto_xy);
static_assert(cf_getgotoxy::id_x == panel_dialog::goto_xy_first_field);

namespace {

// After layers were built from others: the history reset (the steps before
// name layers that are gone or renumbered), new layers coloured by name from
// the pad layers on, registered, fitted and redrawn.
std::function<void()> after_layer_build(CdovaDlg& window, command_dispatcher& commands) {
    // The callback outlives this function, but its captures refer to the caller's window and
    // dispatcher, not to locals.
    return [&window, &commands] {
        commands.HistoryReset();
        layer_panel& panel = window.LayerPanel();
        // The panel's flags and first unregistered row are set ahead of the refresh, so that they
        // are in place when it runs.
        panel.recolour_new_layers = true;
        panel.colour_by_type = false;
        panel.set_first_unregistered(2);
        window.RefreshAfterLayerChange();
    };
}

}  // namespace

void AddLayerBuildDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                          const layer_type_table& types, text_lookup lookup) {
    ui::dialogs().add_modeless(cf_ato_lay_conf_topbotdrl::template_id,
                               [&window, &commands, &settings, &env, &types, lookup](QWidget* parent) -> QWidget* {
                                   topbot_layout_links l;
                                   l.core = &commands.tools().boardcore();
                                   // Work and the unit factor are read once, here: a display unit
                                   // changed later does not reach a dialog already made.
                                   l.work = window.Work();
                                   l.settings = &env;
                                   l.unit_factor = settings.DisplayUnitFactor;
                                   l.types = &types;
                                   l.layout_built = after_layer_build(window, commands);
                                   // The links are built per dialog and moved into it, while
                                   // lookup stays in the maker, which can therefore run again.
                                   return new cf_ato_lay_conf_topbotdrl(std::move(l), lookup, parent);
                               });
    ui::dialogs().add_modeless(Cmearagepcblayers::template_id,
                               [&window, &commands, &types, lookup](QWidget* parent) -> QWidget* {
                                   layer_merge_links l;
                                   l.core = &commands.tools().boardcore();
                                   l.work = window.Work();
                                   l.types = &types;
                                   l.merged = after_layer_build(window, commands);
                                   return new Cmearagepcblayers(std::move(l), lookup, parent);
                               });
    ui::dialogs().add_modeless(cf_getgotoxy::template_id, [&window, &commands, &settings, &env,
                                                           lookup](QWidget* parent) -> QWidget* {
        // The lambdas below capture this reference and run long after the maker has returned, so
        // the tool manager must outlive the bar.
        dova::tools::tool_manager& tools = commands.tools();
        goto_xy_links l;
        l.core = &tools.boardcore();
        l.work = [&window] { return window.Work(); };
        l.settings = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        // The bar reads and writes the tool manager's own last snap point, so a point set on
        // either side is the one the other finds next.
        l.last_point = [&tools] { return tools.last_snap_point; };
        l.set_last_point = [&tools](geo_point p) { tools.last_snap_point = p; };
        l.to_device = [&tools](geo_point p, int32_t& x, int32_t& y) {
            const dova::tools::device_point d = tools.to_device(p);
            x = d.x, y = d.y;
        };
        l.move_cursor = [&window](int32_t x, int32_t y) { window.MoveCursorToViewPoint({x, y}); };
        l.redraw_board = [&window, &commands] {
            // Without a board view, or before it is ready, the request is dropped, not kept for
            // later.
            if (window.board_view() != nullptr && window.board_view()->view_ready) commands.BoardRedraw();
        };
        l.redraw_tools = [&tools] { tools.Redraw(); };
        l.sync_layers = [&window] { window.SyncLayerList(); };
        // The tools receive the bar's point as a mouse move, in device and board coordinates
        // together, with both trailing flags false.
        l.mouse_move = [&tools](int32_t x, int32_t y, geo_point p) { tools.OnMouseMove({x, y}, p, false, false); };
        l.button_up = [&tools](int32_t x, int32_t y, geo_point p) {
            // The tool is looked up at the moment of the call, so the one then current gets the
            // button release, even if the bar was opened under another.
            tools.current().OnLButtonUp({x, y}, p, false, false);
        };
        return new cf_getgotoxy(std::move(l), lookup, parent);
    });
}

void RemoveLayerBuildDialogs() {
    // These calls concern the makers. A dialog still open keeps its own links, so what they refer
    // to must outlive it as well.
    ui::dialogs().add_modeless(cf_ato_lay_conf_topbotdrl::template_id, {});
    ui::dialogs().add_modeless(Cmearagepcblayers::template_id, {});
    ui::dialogs().add_modeless(cf_getgotoxy::template_id, {});
}
