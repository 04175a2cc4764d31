#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/lmd_jobs.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/bom_match_rules.h"
#include "services/definition_files.h"
#include "services/image_pack.h"
#include "services/main_settings.h"
#include "services/part_display_settings.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "shell/startup/application.h"
#include "shell/startup/dova_start.h"
#include "shell/startup/start_memory.h"
#include "ui/font_config.h"
#include "ui/font_database_preload.h"

int main(int argc, char** argv) {
    UseLargePagesForTheHeap();
    InstallFatalSignalHandlers();
    // Read while the application object, the settings and the window are made.
    const ui::font_config_preload fonts;
    // Before anything reads a setting: a user's first start takes the
    // shipped defaults into the user's own folder.
    const std::filesystem::path user_files = dova::platform::user_files_folder();
    dova::platform::seed_user_files_folder(dova::platform::program_folder(), user_files);
    CdovaApp app(argc, argv);
    // Made while the settings are read and the window is built.
    const ui::font_database_preload font_database(fonts.ready());

    // Files named on the command line are found against the start folder,
    // before the working folder becomes the program folder.
    std::error_code ec;
    const std::filesystem::path start_folder = std::filesystem::current_path(ec);
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::filesystem::path program = dova::platform::program_folder();
    std::filesystem::current_path(program, ec);

    startup_context context{
        .program = program,
        .user_files = user_files,
        .records = DefinitionRecords(),
        .shortcuts = GetShortcutTables(),
        .settings = MainSettings(),
        .files = process_settings_files(),
        .layer_type_ini = GetLayerTypeIni(),
        .layer_types = LayerTypeTable(),
        .locale_name = system_locale_name(),
        .picture = [](const char* name) { return LoadPackImage(name); },
        .open_files = {},  // opened as queued files
        // The command families register here as they land; until then only
        // the frame's own commands and the tools run, and the menus grey the
        // others.
        .add_command_handlers = {},
        .end_process = {},
        .load_bom_match_database = [] { LoadBomMatchDatabase(); },
        .list_lmd_jobs = [] { ListLmdJobs(); },
        .load_part_display_settings = [] { LoadPartDisplaySettings(); },
    };
    start_result started = StartDova(context, arguments, start_folder);
    if (!started.session) return started.exit_code;
    // By then the start has drawn its first board; from then on the heap
    // gives memory back as usual.
    QTimer::singleShot(std::chrono::seconds(10), &RelaxHeapAfterStart);
    const int exit_code = app.exec();
    return EndDova(std::move(started.session), exit_code);
}
