/*
 * Runs modal dialogs for removing, renaming, copying to and extracting into layers, and applies
 * what the user chose. The handlers share one layer_edit_state, which gives them the window, the
 * dispatcher and the working list of names. Layer names come from the panel's records and changes
 * go through boardcore's export table. The list, the drawing or the undo items are brought up to
 * date afterwards, as each command needs.
 */
#include "shell/layers/layer_edit_commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_picker.h"
#include "dialogs/layers/layer_rename.h"
#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/remove_layers.h"
#include "services/gbk_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/layers/layer_name_cut.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

constexpr int32_t remove_layers_command = 30003;
constexpr int32_t rename_layers_command = 30005;
constexpr int32_t copy_to_layer_command = 50006;
constexpr int32_t extract_pads_command = 81009;
constexpr int several_rows_choice = 2;  // any value but 1

// What the handlers share; kept alive by them.
struct layer_edit_state {
    CdovaDlg& window;
    command_dispatcher& commands;
    const layer_type_table* types;
    text_lookup texts;
    // The working names of the rename dialog, in layer order.
    std::vector<std::string> LayerRenameList;

    const BoardcoreExportTable& core() const { return commands.tools().boardcore(); }
    void* work() const { return window.Work(); }
    layer_panel& panel() const { return window.LayerPanel(); }
    dova::tools::tool_manager& tools() const { return commands.tools(); }

    // Copies the texts, with an empty string for a null name, so a dialog's list does not depend
    // on records that may be reloaded meanwhile.
    std::vector<std::string> layer_names() const {
        std::vector<std::string> out;
        for (const layer_para_ex& r : panel().records()) out.emplace_back(r.name ? r.name : "");
        return out;
    }
    // Boardcore's selection and the tools' own count are cleared together; clearing one alone
    // would leave them disagreeing about what is selected.
    void clear_selection() const {
        core()._EDIT_sellectClear(work());
        tools().selected_count = 0;
        tools().ReloadEditCentreObjects();
    }
};

void ShowRemoveLayersDialog(layer_edit_state& s) {
    // The form gets a pointer to this flag, and the flag rather than the dialog's result decides
    // whether anything is refreshed.
    bool removed = false;
    CRemoveLayerForm::board_access board;
    board.object_count = [&s](int layer) { return s.core()._getLayerObjNum(s.work(), layer, nullptr); };
    // Uses the same helper as the panel's own removal, so both become an undo step where the
    // library offers one.
    board.remove_layer = [&s](int layer) { RemoveLayerAsUserStep(s.core(), s.work(), layer); };
    CRemoveLayerForm form(s.layer_names(), &removed, std::move(board), &s.window);
    form.lookup = s.texts;
    ui::current_modal_runner().run(form);
    if (!removed) return;
    // Wanted here for its reload. With 8 layers registered and 6 left, its colouring loop from 8
    // up to 6 does not run, and the mark of registered layers drops to 6.
    s.window.RegisterNewLayers();
    s.tools().RedrawBoard();
    s.window.UpdateUndoRedoItems();
}

// The callbacks refer to s and to the panel, so they may be used only while both exist;
// RenameLayers destroys the dialog that holds them before it returns.
LayerNamesChange2::links rename_links(layer_edit_state& s) {
    layer_panel& panel = s.panel();
    LayerNamesChange2::links l;
    l.layer_count = [&panel] { return panel.count(); };
    l.record = [&panel](int layer) { return panel.record(layer); };
    l.selected_row = [&panel] { return panel.selected_row(); };
    l.set_selected_row = [&panel](int row) { panel.set_selected_row(row); };
    l.set_cur_layer = [&s](int layer) { s.core()._setCurLayer(s.work(), layer); };
    l.get_layer_draw = [&s](int layer) { return s.core()._getLayerDraw(s.work(), layer) ? 1 : 0; };
    // Changes the panel's record and boardcore's flag together, because RenameLayers later sets
    // the ticks from the records.
    l.set_layer_draw = [&s, &panel](int layer, int on) {
        panel.set_record_visible(layer, on);
        s.core()._setLayerDraw(s.work(), layer, on);
    };
    l.redraw_board = [&s] { s.tools().RedrawBoard(); };
    return l;
}

// The renamed layers after OK: each name cut to the longest the board keeps
// and retyped when its name says which layer it is; the list rows follow.
void ApplyLayerNames(layer_edit_state& s) {
    layer_panel& panel = s.panel();
    CLayerListViewBox& list = *s.window.layer_list();
    // Stops at the shorter of the two lists, so every j below is valid both as a name and as a
    // record.
    const int n = std::min(static_cast<int>(s.LayerRenameList.size()), panel.count());
    for (int j = 0; j < n; ++j) {
        std::string& name = s.LayerRenameList[static_cast<std::size_t>(j)];
        // The cut name goes back into the working list because record.name points into that
        // string, which must stay unchanged until _setLayerParaEx returns.
        name = CutLayerName(name);
        // A copy, so the panel's own record keeps pointing at the panel's text until RenameLayers
        // reloads the records.
        layer_para_ex record = *panel.record(j);
        record.name = name.c_str();
        int32_t colour = static_cast<int32_t>(record.colour);
        const int32_t kind = s.types ? RecognizeLayerType(*s.types, name, &colour, nullptr)
                                     : RecognizeLayerType(name, &colour, nullptr);
        // With kind 0 the name says nothing about the layer: its kind and both colours stay,
        // whatever the local colour holds.
        if (kind != 0) {
            record.kind = kind;
            record.colour = static_cast<uint32_t>(colour);
            record.colour2 = static_cast<uint32_t>(colour);
        }
        s.core()._setLayerParaEx(s.work(), &record);
        if (j < list.count()) {
            list.item(j)->setText(QString::fromStdU16String(GbkToWide(name)));
            list.set_checked(j, record.visible != 0);
        }
    }
}

void RenameLayers(layer_edit_state& s) {
    // Comes before the test for an empty panel, so the selection is dropped even when there is
    // nothing to rename.
    s.clear_selection();
    s.LayerRenameList.clear();
    layer_panel& panel = s.panel();
    if (panel.count() == 0) return;
    s.LayerRenameList = s.layer_names();
    std::fputs("st\n", stdout);
    int result = ui::id_cancel;
    {
        // The block ends the dialog's life before the names are applied, so its callbacks are gone
        // by then.
        LayerNamesChange2 dialog(s.LayerRenameList, rename_links(s), &s.window);
        dialog.lookup = s.texts;
        result = ui::current_modal_runner().run(dialog);
    }
    s.core()._EDIT_sellectClear(s.work());
    if (result == ui::id_ok) {
        ApplyLayerNames(s);
    } else {
        // Without OK the working names are dropped and the ticks are set again from the records,
        // which followed each visibility change made through the dialog's links.
        s.LayerRenameList.clear();
        CLayerListViewBox& list = *s.window.layer_list();
        for (int i = 0; i < panel.count() && i < list.count(); ++i) list.set_checked(i, panel.record(i)->visible != 0);
    }
    CLayerListViewBox& list = *s.window.layer_list();
    // Setting the row to itself hands it to the list widget again; a row that no longer exists
    // becomes -1.
    panel.set_selected_row(panel.selected_row());
    list.viewport()->repaint();
    // Needed because ApplyLayerNames sent copies to boardcore: until this reload the panel's
    // records still hold the old names and kinds.
    panel.ReloadLayerRecords();
    // Renamed layers keep their colours: none of them counts as new.
    panel.set_first_unregistered(panel.count());
    s.tools().Redraw();
    s.window.SyncLayerList();
    list.viewport()->repaint();
    s.window.LayoutPanels();
}

void CopySelectionToLayer(layer_edit_state& s) {
    const std::vector<std::string> names = s.layer_names();
    // Taken before the dialog and not updated, so inside the loop it stays the number of old
    // layers and marks the row of the new one.
    const int count = static_cast<int>(names.size());
    int chosen = -1;
    std::vector<int> checks;
    {
        CSelectALayer dialog(names, &chosen, &s.window);
        dialog.lookup = s.texts;
        dialog.m_nChoiceMode = several_rows_choice;
        dialog.current_layer_row = s.panel().selected_row();
        if (ui::current_modal_runner().run(dialog) != ui::id_ok) return;
        checks = dialog.m_rowChecks;
    }
    // The rows are the layers, then the one new layer; nothing lies beyond.
    for (int i = 0; i < static_cast<int>(checks.size()) && i <= count; ++i) {
        if (checks[static_cast<std::size_t>(i)] == 0) continue;
        if (i == count) {
            // The number is one below the layer count: 8 layers give "Layer_7", and an empty board
            // gives "Layer_1".
            const std::string name = "Layer_" + std::to_string(count > 0 ? count - 1 : 1);
            s.core()._addLayer(s.work(), name.c_str(), 0);
            s.window.RegisterNewLayers();
        }
        // The operation takes the layer index as a double in the first element. With 8 old layers
        // the new one is addressed as 8.0, which relies on _addLayer appending it at the end.
        const double target[2] = {static_cast<double>(i), 0.0};
        s.core()._EDIT_sellecDO(s.work(), copy_selection_to_layer_op, target, 0.0);
        s.tools().RedrawBoard();
        s.window.UpdateUndoRedoItems();
    }
}

void ExtractPadsToLayer(layer_edit_state& s) {
    int chosen = -1;
    {
        CSelectALayer dialog(s.layer_names(), &chosen, &s.window);
        dialog.lookup = s.texts;
        dialog.current_layer_row = s.panel().selected_row();
        if (ui::current_modal_runner().run(dialog) != ui::id_ok) return;
    }
    // An OK without a chosen row leaves the initial -1, and the board stays untouched.
    if (chosen < 0) return;
    s.core()._d_select_netobj_s(s.work(), chosen, nullptr, extract_pads_to_layer_op, nullptr, 0, 0, 0, 0);
    s.window.RegisterNewLayers();
    // The earlier history is dropped after an extraction, unlike after a copy, which only updates
    // the undo items.
    s.commands.HistoryReset();
    s.tools().RedrawBoard();
}

}  // namespace

void AddLayerEditCommands(command_dispatcher& commands, CdovaDlg& window, const layer_type_table* types,
                          text_lookup texts) {
    // Each handler copies this shared pointer, so the state lives until the last of them is gone.
    // The window and the dispatcher inside it are plain references.
    auto state = std::make_shared<layer_edit_state>(layer_edit_state{window, commands, types, std::move(texts), {}});
    const auto add = [&commands, &state](int32_t id, void (*body)(layer_edit_state&)) {
        commands.add_handler(id, [state, body](int32_t) {
            body(*state);
            return command_end::update;
        });
    };
    add(remove_layers_command, ShowRemoveLayersDialog);
    add(rename_layers_command, RenameLayers);
    add(copy_to_layer_command, CopySelectionToLayer);
    add(extract_pads_command, ExtractPadsToLayer);
}
