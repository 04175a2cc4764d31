/*
 * Registers the functions that build the component list and the reference designator list, each
 * under its template id. No window is made at registration: a function runs when its window is
 * asked for, and gives it callbacks that read the main window, dispatcher, settings and launchers
 * at the moment of use. A change of display unit or of the launchers' part list is therefore
 * picked up by a window that is already open.
 */
#include "shell/launch/part_list_makers.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "common/layer_para_ex.h"
#include "dialogs/parts/designator_list.h"
#include "dialogs/parts/part_list_dialog.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/panel_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launchers ask for the windows by these ids.
static_assert(CDialog_get_pn_list::template_id == launched_template::part_list);
static_assert(CDialog_pns_v_f::template_id == launched_template::reference_designators);

namespace {

// The array window arranges the board's parts in this mode.
constexpr int array_target_parts = 1;

// The designator list's sort direction: one for the whole run, whichever
// window sorts.
designator_sort_state& process_sort_state() {
    // Made at the first call and kept to the end of the run, so the direction outlives the windows
    // it is given to.
    static designator_sort_state state;
    return state;
}

}  // namespace

void AddPartListDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                        dialog_launchers& launchers, text_lookup lookup) {
    ui::dialogs().add_modeless(CDialog_get_pn_list::template_id, [&window, &commands, &settings, &env,
                                                                   lookup](QWidget* parent) -> QWidget* {
        part_list_links l;
        l.core = &commands.tools().boardcore();
        l.work = [&window] { return window.Work(); };
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        l.settings = &env;
        l.redraw_board = [&commands] { commands.tools().RedrawBoard(); };
        l.show_part_layout = [&window, lookup] {
            // The array window is reached through the same registry and only by id, so its class
            // need not be known here.
            QWidget* array = ui::dialogs().modeless(
                panel_dialog::array_copy,
                QString::fromStdU16String(LookupText(lookup, u"CDialog_CopyArrary", u"Caption", u"Array Copy")),
                &window);
            // Without an array window the request is dropped quietly.
            if (array == nullptr) return;
            // The mode is set first, then the fields are refreshed, then the window is shown, so
            // that it does not appear with the fields of an earlier mode.
            array->setProperty("target_mode", array_target_parts);
            CallWindowSlot(array, "RefreshModeFields");
            array->show();
        };
        const auto layer_names = [&window] {
            std::vector<std::u16string> names;
            const layer_panel& panel = window.LayerPanel();
            for (int row = 0; row < panel.count(); ++row) {
                const layer_para_ex* r = panel.record(row);
                // A row without a record or a name still adds an empty string. Rows A, unnamed, C
                // give three entries, so index 2 still means panel row 2.
                names.push_back(GbkToWide(r && r->name ? r->name : ""));
            }
            return names;
        };
        return new CDialog_get_pn_list(std::move(l), layer_names, lookup, parent);
    });

    ui::dialogs().add_modeless(CDialog_pns_v_f::template_id, [&window, &settings, &launchers,
                                                               lookup](QWidget* parent) -> QWidget* {
        // A row's part, from the list the launchers handed over last.
        const auto show_part = [&launchers](int32_t part) {
            // The list and its count are read at each call, not when the window is made. With 5
            // parts, 0 to 4 pass; -1 and 5 do nothing.
            if (launchers.part_list() != nullptr && part >= 0 && part < launchers.part_count())
                launchers.ShowPartInView(launchers.part_list() + part);
        };
        auto* d = new CDialog_pns_v_f(process_sort_state(), show_part,
                                      [&settings] { return settings.DisplayUnitFactor; }, lookup, parent);
        d->home_key_up = [&window] {
            // Posted rather than sent, so the main window handles the key after control is back in
            // the event loop. Qt's queue owns the event and deletes it, which is why it is made
            // with new and not freed here.
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
        };
        return d;
    });
}

void RemovePartListDialogs() {
    for (int id : {CDialog_get_pn_list::template_id, CDialog_pns_v_f::template_id}) ui::dialogs().add_modeless(id, {});
}
