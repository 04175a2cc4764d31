/*
 * Registers the function that builds the replace-by-name dialog. The shape library list is made
 * once at registration and shared by the dialogs made later, while the other links point at or ask
 * the window, tools, settings and edit centre. Removal registers an empty function, which lets go
 * of the old one.
 */
#include "shell/launch/replace_by_name_maker.h"

#include <memory>

#include "dialogs/layers/replace_by_name.h"
#include "dialogs/pads/shape_library_names.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/edit_centre.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launcher asks for the dialog by this id.
static_assert(CSelect_Aname_form::template_id == launched_template::select_by_name);

void AddReplaceByNameDialog(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& centre,
                            main_settings& settings, CIni& env, std::filesystem::path libraries_folder,
                            text_lookup lookup) {
    // One list for the program, read again at every fill.
    auto libraries = std::make_shared<ShapeLibraryList>(std::move(libraries_folder), LocaleLibraryCollation());
    ui::dialogs().add_modeless(CSelect_Aname_form::template_id, [&window, &commands, &centre, &settings, &env,
                                                                 libraries, lookup](QWidget* parent) -> QWidget* {
        // A reference to the dispatcher's own tool manager. The callbacks below capture it and run
        // after this function has returned, so they rely on that object staying in place.
        dova::tools::tool_manager& tools = commands.tools();
        replace_by_name_links l;
        l.core = &tools.boardcore();
        l.work = [&window] { return window.Work(); };
        l.settings = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        // The dialog gets a plain pointer. The shared pointer held by the maker keeps the list
        // alive, so the maker must stay registered while a dialog is open.
        l.libraries = libraries.get();
        l.preview = &centre.objects();
        l.repaint = [&window, &tools] {
            tools.Redraw();
            window.SyncLayerList();
        };
        l.update_undo_redo = [&window] { window.UpdateUndoRedoItems(); };
        // Unlike repaint, this starts with the dispatcher's BoardRedraw, then does the same two
        // steps.
        l.redraw_board = [&window, &commands, &tools] {
            commands.BoardRedraw();
            tools.Redraw();
            window.SyncLayerList();
        };
        return new CSelect_Aname_form(std::move(l), lookup, parent);
    });
}

void RemoveReplaceByNameDialog() { ui::dialogs().add_modeless(CSelect_Aname_form::template_id, {}); }
