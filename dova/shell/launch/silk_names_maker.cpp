/*
 * Registers the functions that build the two windows that read part names from silkscreen. Both
 * work on one silk_names_edit, made here at registration and not with a window, so a window closed
 * and made again finds the same state. The size window opens the character window through the
 * launchers and reads the layer rows from the main window's panel.
 */
#include "shell/launch/silk_names_maker.h"

#include <memory>
#include <vector>

#include "common/layer_para_ex.h"
#include "dialogs/parts/silk_names_dialogs.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/launched_windows.h"
#include "shell/startup/startup_rules.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

static_assert(CDialog_get_pn_from_silk::template_id == launched_template::silk_part_numbers);
static_assert(CDialog_get_pn_from_s_cnf::template_id == launched_template::char_templates);

void AddSilkNamesDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                         dialog_launchers& launchers, text_lookup lookup,
                         std::function<glyphscan_file_fn()> glyph_reader, std::filesystem::path user_files) {
    silk_names_links l;
    // Taken once at registration, since the links are built here and not in a maker. The core
    // table must exist by now and stay in place.
    l.core = &commands.tools().boardcore();
    l.work = [&window] { return window.Work(); };
    l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
    l.settings = &env;
    l.redraw_board = [&commands] { commands.tools().RedrawBoard(); };
    // New layers are registered first, and the layout comes last, after the repaint request and
    // the move of focus to the board.
    l.after_search = [&window] {
        window.RegisterNewLayers();
        window.update();
        window.FocusBoardView();
        window.LayoutAll();
    };
    // The points replace the tools' measure segments as a whole; an empty vector clears the marks.
    l.set_mark_lines = [&commands](std::vector<geo_point> points) { commands.tools().measure_segments = std::move(points); };
    l.glyph_reader = std::move(glyph_reader);
    // This and the next callback each keep their own copy of the path, since user_files is gone
    // when they run.
    l.pictures_folder = [user_files] { return TmpsFolder(user_files); };
    l.clear_pictures = [user_files] { ClearTmpsFolder(user_files); };
    // Each maker captures this pointer, so the recognition stays until both makers, and whatever
    // windows still hold it, are gone.
    auto edit = std::make_shared<silk_names_edit>(std::move(l));

    ui::dialogs().add_modeless(CDialog_get_pn_from_s_cnf::template_id, [edit, lookup](QWidget* parent) -> QWidget* {
        return new CDialog_get_pn_from_s_cnf(edit, lookup, parent);
    });
    ui::dialogs().add_modeless(CDialog_get_pn_from_silk::template_id, [edit, lookup, &window,
                                                                       &launchers](QWidget* parent) -> QWidget* {
        const auto layers = [&window] {
            std::vector<silk_layer_choice> out;
            const layer_panel& panel = window.LayerPanel();
            for (int row = 0; row < panel.count(); ++row) {
                const layer_para_ex* r = panel.record(row);
                // A row without a record is added with an empty name and as not visible, which
                // keeps the choice's index equal to the panel row.
                out.push_back({GbkToWide(r && r->name ? r->name : ""), r && r->visible != 0});
            }
            return out;
        };
        const auto show_characters = [&launchers] {
            // The launchers give the character window, or null, in which case nothing is shown.
            // The templates are filled before show(), so the window appears with the current ones.
            QWidget* w = launchers.char_templates();
            if (w == nullptr) return;
            CallWindowSlot(w, "FillTemplates");
            w->show();
        };
        return new CDialog_get_pn_from_silk(edit, layers, show_characters, lookup, parent);
    });
}

// Both makers go together, as each holds a share of the recognition.
void RemoveSilkNamesDialogs() {
    for (int id : {CDialog_get_pn_from_silk::template_id, CDialog_get_pn_from_s_cnf::template_id})
        ui::dialogs().add_modeless(id, {});
}
