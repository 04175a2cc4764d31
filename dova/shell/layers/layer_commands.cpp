/*
 * Binds command numbers to the layer panel's moves, removal, visibility and edit switches, and to
 * the project slots. Handlers hold references to the dispatcher, the panel or the slot links, and
 * each answers command_end::update. For moves and removal the panel acts first; the history and
 * the refresh come after it, so the screen is drawn from the new layer order.
 */
#include "shell/layers/layer_commands.h"

#include <functional>

#include "shell/commands/command_dispatcher.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "shell/files/project_slots.h"

namespace {

constexpr int32_t layer_move_up = 60069;
constexpr int32_t layer_move_down = 60070;
constexpr int32_t layer_remove = 60071;
constexpr int32_t layer_show_all = 60072;
constexpr int32_t layer_show_selected = 60073;
constexpr int32_t layer_edit_all = 60074;
constexpr int32_t layer_move_last = 60083;
constexpr int32_t layer_move_first = 60084;
constexpr int slot_count = 5;

}  // namespace

void AddLayerPanelCommands(command_dispatcher& commands, CdovaDlg& window, project_slot_links& projects) {
    layer_panel& panel = window.LayerPanel();
    // Reordering drops the edit history.
    auto reordering = [&commands](std::function<void()> body) {
        // The action is moved into the handler, so the command owns it. The panel's moves report
        // nothing back, so the reset and the refresh also follow a move that was refused.
        return [&commands, body = std::move(body)](int32_t) {
            body();
            commands.HistoryReset();
            commands.FullRefresh();
            return command_end::update;
        };
    };
    commands.add_handler(layer_move_up, reordering([&panel] { panel.MoveLayerUpDown(true); }));
    commands.add_handler(layer_move_down, reordering([&panel] { panel.MoveLayerUpDown(false); }));
    commands.add_handler(layer_move_first, reordering([&panel] { panel.MoveLayerToEnd(true); }));
    commands.add_handler(layer_move_last, reordering([&panel] { panel.MoveLayerToEnd(false); }));
    // A removal the library keeps as an undo step of its own leaves the
    // history: its steps hold the layers themselves, not their rows.
    commands.add_handler(layer_remove, [&commands, &panel](int32_t) {
        panel.RemoveSelectedLayer();
        if (!panel.RemovalIsAnUndoStep()) commands.HistoryReset();
        commands.FullRefresh();
        return command_end::update;
    });
    commands.add_handler(layer_show_all, [&commands, &panel](int32_t) {
        panel.ShowAllLayers();
        commands.FullRefresh();
        return command_end::update;
    });
    commands.add_handler(layer_show_selected, [&commands, &panel](int32_t) {
        panel.ShowOnlySelectedLayer();
        commands.FullRefresh();
        return command_end::update;
    });
    // Needs no FullRefresh of its own: the panel clears the selection and reloads its list itself.
    commands.add_handler(layer_edit_all, [&panel](int32_t) {
        panel.ToggleAllLayersEditable();
        return command_end::update;
    });
    // The index is captured by value: slot 0 answers first_slot_command and slot 4 answers
    // first_slot_command + 4.
    for (int i = 0; i < slot_count; ++i)
        commands.add_handler(first_slot_command + i, [&projects, i](int32_t) {
            SwitchProjectSlot(projects, i);
            return command_end::update;
        });
}
