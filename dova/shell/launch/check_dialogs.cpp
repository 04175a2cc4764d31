/*
 * Registers makers for the board checking windows and hands them the board, settings and window
 * refreshes they work with. Four of them share one set of links and one template; pad extraction
 * and the pad list have links of their own, with callbacks into the window and the dispatcher. The
 * makers hold references and build the links only when a window is asked for, so a window starts
 * from the state of that moment. Removal must therefore come before the window, dispatcher or
 * settings go.
 */
#include "shell/launch/check_dialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "dialogs/checks/aperture_check.h"
#include "dialogs/checks/clearance_checks.h"
#include "dialogs/checks/pad_extraction.h"
#include "dialogs/checks/pad_info_list.h"
#include "dialogs/checks/selection_clearance.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launchers ask for the dialogs by these ids.
static_assert(cform_auto_get_pads::template_id == launched_template::pad_extraction);
// A differing id stops the build here; otherwise the launcher would ask for a template that has no
// maker.
static_assert(cform_checkdis_fun::template_id == launched_template::clearance_check);
static_assert(c_safe_check_selected_objs::template_id == launched_template::safety_check);
static_assert(CDialog_pads_info_readylay::template_id == launched_template::ready_pads_info);

namespace {

// Positions in EnvColorTable.entries, read by links_of; a change in the table's order has to be
// followed here.
constexpr int find_p_index = 5;  // of the program's colours
constexpr int find_s_index = 6;

// Takes the unit factor and the two colours as plain values. A change in the settings reaches a
// check window when it is next made, not while it is open.
check_links links_of(CdovaDlg& window, command_dispatcher& commands, const main_settings& settings, CIni& env) {
    check_links l;
    l.core = &commands.tools().boardcore();
    l.work = window.Work();
    l.settings = &env;
    l.unit_factor = settings.DisplayUnitFactor;
    l.find_p_colour = static_cast<uint32_t>(settings.EnvColorTable.entries[find_p_index]);
    l.find_s_colour = static_cast<uint32_t>(settings.EnvColorTable.entries[find_s_index]);
    return l;
}

// Works for a dialog class that has a template_id and a constructor taking the check links, the
// lookup and the parent.
template <class Dialog>
void add_check(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
               const text_lookup& lookup) {
    // The references lead to the caller's objects and stay good after this function returns; the
    // lookup is copied into the maker.
    ui::dialogs().add_modeless(Dialog::template_id, [&window, &commands, &settings, &env, lookup](QWidget* parent) {
        return static_cast<QWidget*>(new Dialog(links_of(window, commands, settings, env), lookup, parent));
    });
}

}  // namespace

void AddCheckDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                     text_lookup lookup) {
    add_check<cform_checkdis_fun>(window, commands, settings, env, lookup);
    add_check<cform_checkdis_fun_all>(window, commands, settings, env, lookup);
    add_check<cform_check_pad_stile>(window, commands, settings, env, lookup);
    add_check<c_safe_check_selected_objs>(window, commands, settings, env, lookup);

    ui::dialogs().add_modeless(cform_auto_get_pads::template_id, [&window, &commands, &settings, &env,
                                                                   lookup](QWidget* parent) -> QWidget* {
        pad_extraction_links l;
        l.core = &commands.tools().boardcore();
        // The board is fixed when the window is made, while the unit factor below is a function
        // and follows the settings.
        l.work = window.Work();
        l.settings = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        // The title is translated once, when the window is made; "getpads" is the text used when
        // the table has none.
        l.progress_title = LookupText(lookup, u"cform_auto_get_pads", u"getpads", u"getpads");
        l.progress_shown = [](const std::u16string& title) {
            // The window is shown first and titled second.
            ShowProgressWindow();
            SetProgressTitle(title.c_str());
        };
        l.progress_reset = [] { ResetProgress(); };
        l.layers_added = [&window] { window.RefreshAfterLayerChange(); };
        // Lets the extraction move the selection in the main window's layer panel.
        l.select_layer_row = [&window](int32_t row) { window.LayerPanel().set_selected_row(row); };
        // The found pads cannot be undone: the history starts again.
        l.extraction_done = [&window, &commands] {
            // The layer list is brought up to date before the history is reset, and the board is
            // drawn last so that it shows the final state.
            window.SyncLayerList();
            window.RefillLayerList();
            commands.HistoryReset();
            commands.tools().RedrawBoard();
        };
        return new cform_auto_get_pads(std::move(l), lookup, parent);
    });

    ui::dialogs().add_modeless(CDialog_pads_info_readylay::template_id, [&window, &commands, &settings,
                                                                          lookup](QWidget* parent) -> QWidget* {
        pad_info_links l;
        l.core = &commands.tools().boardcore();
        l.work = window.Work();
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        // A pointer into the settings, not a copy: the window works on the program's own thickness
        // value, so the settings must outlive it.
        l.thickness_mm = &settings.g_gangwang_houdu_mm;
        l.redraw = [&commands] { commands.tools().RedrawBoard(); };
        auto* d = new CDialog_pads_info_readylay(std::move(l), lookup, parent);
        // Passes a release of the Home key on to the main window as if it had happened there. The
        // event is posted, so it is handled later from the event loop, and Qt deletes it after
        // delivery; it must therefore be made with new.
        d->home_key_up = [&window] {
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
        };
        return d;
    });
}

void RemoveCheckDialogs() {
    // Holds the same six ids that AddCheckDialogs registers. A maker added there has to be listed
    // here too, or it would keep its references after the window is gone.
    for (int id : {cform_auto_get_pads::template_id, cform_checkdis_fun::template_id,
                   cform_checkdis_fun_all::template_id, cform_check_pad_stile::template_id,
                   c_safe_check_selected_objs::template_id, CDialog_pads_info_readylay::template_id})
        ui::dialogs().add_modeless(id, {});
}
