/*
 * Registers the function that builds the print dialog and fills its links. Most links are
 * callbacks that ask the main window, dispatcher or settings at the time of use, while the page
 * frames are shared by address. The two printer functions come from the caller, with defaults from
 * printer_source.
 */
#include "shell/launch/print_dialog_maker.h"

#include "dialogs/checks/print_setting.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/project_slots.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

void AddPrintDialog(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                    text_lookup lookup, std::function<std::string()> project_path, printer_source printers) {
    ui::dialogs().add_modeless(print_dialog_template_id, [&window, &commands, &settings, &env, lookup, project_path,
                                                          printers](QWidget* parent) -> QWidget* {
        print_dialog_links l;
        l.core = &commands.tools().boardcore();
        l.work = [&window] { return window.Work(); };
        l.settings = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        l.project_path = project_path;
        // Worked out from the path at each call, so it follows a change of project. Without a path
        // function it is the title of an empty path.
        l.project_title = [project_path] { return GetProjectFileTitle(project_path ? project_path() : std::string()); };
        l.frames = &window.PrintFrameStore().frames;
        l.redraw = [&window, &commands] {
            commands.tools().Redraw();
            window.SyncLayerList();
        };
        // Copied, not moved, since the maker may run again.
        l.default_printer = printers.default_printer;
        l.choose_printer = printers.choose_printer;
        return new CDialog_print_setting(std::move(l), lookup, parent);
    });
}

void RemovePrintDialog() { ui::dialogs().add_modeless(print_dialog_template_id, {}); }
