/*
 * Keeps at most one input dialog and opens it from a command whose handler builds its links anew
 * on each run. The guarded pointer is shared by showing, lookup and removal, and turns null by
 * itself when the dialog is destroyed elsewhere, for example by its parent.
 */
#include "shell/files/gerber_input_command.h"

#include <QPointer>

#include "dialogs/layers/folder_memory.h"
#include "services/library_bindings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

namespace {

// The one input dialog; its parent owns it.
QPointer<InputGbrFormat>& the_dialog() {
    static QPointer<InputGbrFormat> dialog;
    return dialog;
}

}  // namespace

InputGbrFormat* ShowGerberInputDialog(QWidget* parent, InputGbrFormat::links links, bool edit_centre_open) {
    // Tested before the delete, so a refusal leaves an open dialog and its list alone.
    if (edit_centre_open) return nullptr;
    QPointer<InputGbrFormat>& dialog = the_dialog();
    delete dialog.data();
    dialog = new InputGbrFormat(std::move(links), parent);
    dialog->show();
    return dialog;
}

InputGbrFormat* GerberInputDialog() { return the_dialog(); }

void AddGerberInputCommand(command_dispatcher& commands, CdovaDlg& window, dova::tools::tool_manager& tools,
                           const LibraryBindings& bindings, const layer_type_table& types, text_lookup lookup) {
    CdovaDlg* const main = &window;
    process_folder_memory().set_board(&bindings.boardcore(), [main] { return main->Work(); });
    // lookup is moved into the handler and copied from there on each run, so the command can be
    // given again.
    commands.add_handler(import_gerber_drill_command, [main, tools = &tools, bindings = &bindings, types = &types,
                                                       lookup = std::move(lookup)](int32_t) {
        InputGbrFormat::links links;
        links.core = &bindings->boardcore();
        links.work = [main] { return main->Work(); };
        links.outside = &bindings->outside();
        links.types = types;
        links.folders = &process_folder_memory();
        links.refresh_after_layer_change = [main] { main->RefreshAfterLayerChange(); };
        links.lookup = lookup;
        ShowGerberInputDialog(main, std::move(links), tools->edit_centre_open);
        return command_end::update;
    });
}

void RemoveGerberInputCommand() {
    // An empty function takes the place of the one that captured the window's pointer.
    process_folder_memory().set_board(nullptr, {});
    delete the_dialog().data();
}
