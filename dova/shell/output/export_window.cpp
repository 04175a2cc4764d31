/*
 * Binds the export links to the running main window. Board, layer records and focus are fetched
 * through callbacks at the moment of use, so a command sees the current state and not a copy taken
 * here.
 */
#include "dialogs/layers/folder_memory.h"
#include "shell/output/export_commands.h"
#include "shell/window/main_window.h"

export_links WindowExportLinks(CdovaDlg& window, const BoardcoreExportTable& core, const main_settings& settings,
                               CIni& env_ini, text_lookup lookup, std::function<std::string()> project_path) {
    // The callbacks copy this pointer, so the window must outlive the returned links.
    CdovaDlg* const main = &window;
    export_links l;
    l.core = &core;
    l.work = [main] { return main->Work(); };
    l.main = &settings;
    l.settings = &env_ini;
    l.folders = &process_folder_memory();
    l.parent = main;
    l.lookup = std::move(lookup);
    l.project_path = std::move(project_path);
    l.layer_count = [main] { return static_cast<int32_t>(main->LayerPanel().count()); };
    l.layer_item_count = [main](int32_t row) {
        const layer_para_ex* record = main->LayerPanel().record(row);
        return record ? record->item_count : 0;
    };
    l.layer_name = [main](int32_t row) {
        const layer_para_ex* record = main->LayerPanel().record(row);
        // A missing record or a null name becomes "", since std::string must not be built from a
        // null pointer.
        return std::string(record && record->name ? record->name : "");
    };
    l.focus_board_view = [main] { main->FocusBoardView(); };
    l.refresh_layer_panel = [main] { main->RegisterNewLayers(); };
    return l;
}
