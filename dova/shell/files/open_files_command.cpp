/*
 * Connects the main window, the bound libraries and the settings to the file reading code.
 * WindowImportLinks packs the window's board, layer panel and view into callbacks, and
 * AddOpenFilesCommands shares those links between the automatic import command and one opener for
 * queued files. Drops and the returned opener take the same path, which ends by telling the view's
 * report that the files are read.
 */
#include "shell/files/open_files_command.h"

#include "dialogs/layers/folder_memory.h"
#include "services/library_bindings.h"
#include "ui/seams.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "shell/files/open_files.h"
#include "shell/view/view_report.h"

import_links WindowImportLinks(CdovaDlg& window, const LibraryBindings& bindings, const layer_type_table& types,
                               text_lookup lookup, const std::filesystem::path& user_files) {
    // The callbacks keep this pointer and ask the window anew at each call, so the work and the
    // layer count are current, and the window must outlive the links.
    CdovaDlg* const main = &window;
    import_links l;
    l.core = &bindings.boardcore();
    l.work = [main] { return main->Work(); };
    l.outside = &bindings.outside();
    l.types = &types;
    l.folders = &process_folder_memory();
    l.layer_count = [main] { return static_cast<int32_t>(main->LayerPanel().count()); };
    l.default_project = user_files / default_project_name;
    l.set_recolour_new_layers = [main](bool on) { main->LayerPanel().recolour_new_layers = on; };
    l.refresh_layer_panel = [main] { main->RegisterNewLayers(); };
    l.register_new_layers = [main] { main->RegisterNewLayers(); };
    // The fitted board was painted as it was drawn: the view paints again
    // with the next paint it has waiting, not a second time at once.
    l.repaint_view = [main] {
        if (CImageView* view = main->board_view()) view->update();
    };
    l.lookup = std::move(lookup);
    l.main_window = main;
    return l;
}

queued_files_opener AddOpenFilesCommands(command_dispatcher& commands, CdovaDlg& window, import_links links,
                                         const import_route_table& routes, CIni& env_ini) {
    // The links are copied into the handler, but the routes are held by address: routes set after
    // this call still count, and the table must stay where it is.
    commands.add_handler(import_auto_command, [links, routes = &routes](int32_t) {
        ImportFilesAuto(links, *routes);
        return command_end::update;
    });
    queued_files_opener open = [links, commands = &commands, ini = &env_ini, main = &window,
                                routes = &routes](const std::vector<std::u16string>& files) {
        queued_file_links q;
        q.do_command = [commands](int32_t id) { commands->DoCommand(id); };
        q.store_read_folder = [ini](const std::string& folder) { SetReadGerberPath(*ini, folder); };
        // links is the opener's own copy; the reference holds because q lives only for this one
        // call.
        q.import_files = [&links, routes](const std::vector<import_file>& f) { ImportFileList(f, links, routes); };
        q.report_unreadable = [main](const std::vector<std::u16string>& files) {
            QString text = QStringLiteral("Not read: a pipe or device, not a file.");
            for (const std::u16string& f : files) text += QLatin1Char('\n') + QString::fromStdU16String(f);
            ui::current_message_box().show(main, text, QStringLiteral("Open"), ui::box_buttons::ok);
        };
        OpenQueuedFiles(files, q);
        // The test hooks' picture is the first paint after the files.
        if (CImageView* view = main->board_view(); view != nullptr && view->report() != nullptr) {
            // Told before update(), so that the paint asked for next counts as the one after the
            // files.
            view->report()->FilesRead();
            view->update();
        }
    };
    window.SetDropHandler(open);
    return open;
}
