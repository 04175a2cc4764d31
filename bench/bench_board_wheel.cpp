// A wheel step on the board view to the painted frame, with the real
// libraries: the whole start of the program in this process (offscreen,
// maximised window on a screen sized so that the view is 1916 x 1076, the
// figure's size) with the largest fixture board plus a
// generated layer of 1e5 flashes on its command line; each step zooms in or
// out at the view's centre, and boardcore draws every layer again before the
// frame is composed and painted. Beside it, gerbv's PNG export of the same
// files at the view's size (reading, rendering and writing: what a picture
// of the board costs with it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QWheelEvent>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "process/process.h"
#include "services/image_pack.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "fixture_boards.h"
#include "shell/startup/dova_start.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "wheel_steps.h"

namespace fs = std::filesystem;

namespace {

// The largest fixture board's files, as the command line names them.
std::vector<std::string> largest_board() {
    std::vector<std::string> files;
    for (const fs::path& f : dova::bench::largest_board_files()) files.push_back(f.string());
    return files;
}

struct started_program {
    started_program() {
        files = largest_board();
        dova::bench::write_flash_layer(folder.path() / "flashes.gbr");
        files.push_back((folder.path() / "flashes.gbr").string());
        // The program runs from a copy of its folder (with the forwarding
        // shim while boardcore.so lacks entries).
        const auto copied = dova::platform::run_program(
            DOVA_PROGRAM_COPY, {DOVA_BIN_DIR, folder.path().string(), DOVA_BOARDCORE_SHIM, DOVA_BOUND_ENTRIES});
        if (!copied.started || copied.exit_code != 0) return;
        started = StartDova(context(), files, "/");
        if (!started.session) return;
        // The files are read at the first tick; the board is on screen when
        // the layer panel holds them and nothing is pending.
        QElapsedTimer clock;
        clock.start();
        CdovaDlg& dlg = started.session->window();
        while (dlg.LayerPanel().count() < int(files.size()) && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        ready = dlg.LayerPanel().count() >= int(files.size());
    }

    startup_context context() {
        return startup_context{
            .program = folder.path(),
            .user_files = folder.path(),
            .records = records,
            .shortcuts = shortcuts,
            .settings = settings,
            .files = settings_store,
            .layer_type_ini = layer_ini,
            .layer_types = layer_types,
            .locale_name = "C",
            .picture = [](const char* name) { return LoadPackImage(name); },
            .trace = [](std::string_view) {},
            .open_files = {},  // opened as queued files, as the program does
            .add_command_handlers = {},
            .end_process = {},
            .load_bom_match_database = {},
            .list_lmd_jobs = {},
            .load_part_display_settings = {},
        };
    }

    dova::platform::temp_folder folder;
    std::vector<std::string> files;
    definition_records records;
    shortcut_tables shortcuts;
    main_settings settings;
    settings_files settings_store{service_folders{folder.path(), folder.path()}};
    CIni layer_ini;
    layer_type_table layer_types;
    start_result started;
    bool ready = false;
};

started_program& program() {
    static started_program p;
    return p;
}

void set_view_counters(benchmark::State& state, const CdovaDlg& dlg) {
    state.counters["view_w"] = dlg.ViewSize().width;
    state.counters["view_h"] = dlg.ViewSize().height;
}

void WheelStepToPaintedFrame(benchmark::State& state) {
    started_program& p = program();
    if (!p.ready) return state.SkipWithError("the program did not start with the board");
    CdovaDlg& dlg = p.started.session->window();
    dova::bench::run_wheel_steps(state, dlg);
    state.counters["layers"] = dlg.LayerPanel().count();
}
BENCHMARK(WheelStepToPaintedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void GerbvPngOfTheSameFiles(benchmark::State& state) {
    started_program& p = program();
    if (!p.ready) return state.SkipWithError("the program did not start with the board");
    const CdovaDlg& dlg = p.started.session->window();
    std::vector<std::string> args = {"-x", "png", "-w",
                                     std::to_string(dlg.ViewSize().width) + "x" + std::to_string(dlg.ViewSize().height),
                                     "-o", (p.folder.path() / "gerbv.png").string()};
    args.insert(args.end(), p.files.begin(), p.files.end());
    for (auto _ : state) {
        const auto r = dova::platform::run_program("gerbv", args);
        if (!r.started || r.exit_code != 0) return state.SkipWithError("gerbv failed");
    }
    set_view_counters(state, dlg);
}
BENCHMARK(GerbvPngOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DOVA_SCREEN_CONFIG);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The session goes before the application object.
    program().started.session.reset();
    return 0;
}
