#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/image_pack.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "services/processor_count.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/recent_projects.h"
#include "shell/startup.h"
#include "shell/startup_rules.h"
#include "ui/main_window.h"

namespace {

int32_t primary_screen_side() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 0;
    const QSize s = screen->size();
    return std::max(s.width(), s.height());
}

}  // namespace

int main(int argc, char** argv) {
    InstallFatalSignalHandlers();
    CdovaApp app(argc, argv);

    // Files named on the command line are found against the start folder,
    // before the working folder becomes the program folder.
    std::error_code ec;
    const std::filesystem::path start_folder = std::filesystem::current_path(ec);
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::vector<std::filesystem::path> queued = QueueCommandLineFiles(arguments, start_folder);
    for (const auto& p : queued) std::printf("cmd line: %s\n", p.string().c_str());

    const std::filesystem::path program = dova::platform::program_folder();
    std::filesystem::current_path(program, ec);

    // What must be ready before the main window exists.
    LoadToolbarAndMenuDefinitions();
    const int32_t side = primary_screen_side();
    // One rasterpaint takes every canvas size; the variant is only reported.
    std::printf("rasterpaint size variant: %d\n", RasterpaintSizeVariant(side));
    GetShortcutTables().LoadUserShortcutFile(dova::platform::user_files_folder() / "usershortkey.so");
    main_settings& settings = MainSettings();
    const int processors = GetProcessorCount();
    std::printf("CPU:%d\r\n", processors);
    LoadMainSettings();
    settings.EnvColorTable.entries.at(100) = processors;
    settings.gm_VIEW_SHAPEHEIGHT = CapPanelWidth(settings.gm_VIEW_SHAPEHEIGHT, side);

    LibraryBindings bindings(WideToGbk(program.u16string()));
    boardcore_host_values host;
    host.pads_layer_name = settings.PADS_layname;
    host.ready_pads_layer_name = settings.Ready_layname;
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary(host);
    if (!ReportBindingFailure(bound, nullptr)) return 1;
    const BoardcoreExportTable& core = bindings.boardcore();
    RemoveScratchFiles(program);
    RemoveScratchFiles(dova::platform::user_files_folder());
    const QColor window_colour = QGuiApplication::palette().color(QPalette::Window);
    settings.MAINBCOLORR = window_colour.red();
    settings.MAINBCOLORG = window_colour.green();
    settings.MAINBCOLORB = window_colour.blue();

    // The main window.
    CdovaDlg dlg({&core, settings.gm_VIEW_SHAPEHEIGHT});
    ui::set_main_window(&dlg);
    const pixel_rect normal = FirstWindowGeometry({side == 0 ? 800 : QGuiApplication::primaryScreen()->size().width(),
                                                   side == 0 ? 600 : QGuiApplication::primaryScreen()->size().height()});
    dlg.setGeometry(normal.x, normal.y, normal.width, normal.height);
    recent_project_list recent(GetEnvIni());
    recent.UpdateRecentProjects("");
    dlg.BuildMenusAndToolbars(DefinitionRecords(), GetLanguageTable(), recent,
                              [](const char* name) { return LoadPackImage(name); });
    project_slots projects;
    SetUpMainWindowBoard(core, dlg, settings.pol_ofset_type, side, settings.EnvColorTable, projects);
    CheckViewSizeChange(GetEnvIni(), dlg.ViewSize().width, dlg.ViewSize().height);
    dlg.SetUnitText(QString::fromLatin1(UnitSettingText(settings.UNIT)));
    dlg.SetCloseQuestion([&] { return AskSaveOnExit(core, dlg.Work(), &dlg, GetLanguageTable(), {}); });
    // Opening files lands with the file commands; until then they are listed.
    OpenQueuedFilesLater(dlg, queued, [](const std::vector<std::filesystem::path>& files) {
        for (const auto& f : files) std::printf("queued: %s\n", f.string().c_str());
    });
    dlg.SetFirstShowHandler([&] { RestoreViewTips(GetEnvIni(), DefinitionRecords(), [&](int32_t id) { dlg.OnCommand(id); }); });
    dlg.showMaximized();
    const int code = app.exec();
    ui::set_main_window(nullptr);
    return code;
}
