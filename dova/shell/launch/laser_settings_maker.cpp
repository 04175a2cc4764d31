/*
 * Registers a maker that builds the laser output settings dialog on the stack, gives it fresh
 * links at each opening and runs it through the current modal runner, whose answer goes back to
 * the caller.
 */
#include "shell/launch/laser_settings_maker.h"

#include "dialogs/checks/laser_settings.h"
#include "dialogs/layers/lmd_jobs.h"
#include "services/main_settings.h"
#include "services/settings_dialog.h"
#include "shell/output/export_commands.h"
#include "ui/seams.h"

static_assert(c_dialog_lmd_config_exp::template_id == laser_output_template_id);
static_assert(c_dialog_lmd_config_exp::template_id == CDialog_setting::lmd_settings_template_id);

void AddLaserSettingsDialog(CIni& settings, const main_settings& main, std::filesystem::path user_files,
                            text_lookup lookup) {
    ui::dialogs().add(c_dialog_lmd_config_exp::template_id, [&settings, &main, user_files = std::move(user_files),
                                                             lookup = std::move(lookup)](QWidget* parent) -> int {
        laser_settings_links l;
        l.settings = &settings;
        // A callable, so the dialog gets the unit in force when it asks.
        l.unit_factor = [&main] { return main.DisplayUnitFactor; };
        l.user_files = user_files;
        l.jobs = &LmdJobList();
        // This must precede the next line, which moves l away.
        ListLmdJobs(*l.jobs, user_files);
        c_dialog_lmd_config_exp dialog(std::move(l), lookup, parent);
        return ui::current_modal_runner().run(dialog);
    });
}

// An empty maker takes the id, so the captured references are no longer reached through it.
void RemoveLaserSettingsDialog() { ui::dialogs().add(c_dialog_lmd_config_exp::template_id, {}); }
