// The user's first minute: the built program started offscreen (1920 x 1080)
// with every file of the clockblock fixture on its command line, from start
// to its exit after the first paint of the read board (the view report
// hooks), against gerbv's PNG export of the same files at the view's size
// and board window. The two run alternately in each iteration; the manual
// time is dova's, the counter gerbv_ms gerbv's. A first run before the
// figures writes the settings, as on any start after the first, and saves
// the view's picture, whose board window gerbv then renders. The timed runs
// quit at the same point without grabbing and saving the picture
// (DOVA_EXIT_AFTER_PAINT=nograb): that is the check's work, not the
// program's.
// Goal (a figure, not a test): dova at most gerbv's time.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "process/process.h"

namespace fs = std::filesystem;

namespace {

struct program_copy {
    program_copy() {
        // The program runs from a copy of its folder (with the forwarding
        // shim while boardcore.so lacks entries).
        const auto copied = dova::platform::run_program(
            DOVA_PROGRAM_COPY, {DOVA_BIN_DIR, folder.path().string(), DOVA_BOARDCORE_SHIM, DOVA_BOUND_ENTRIES});
        ready = copied.started && copied.exit_code == 0;
        for (const auto& e : fs::directory_iterator(fs::path(DOVA_FIXTURES_DIR) / "gerber/boards/clockblock"))
            if (e.path().extension() == ".gbr" || e.path().extension() == ".drl") files.push_back(e.path().string());
        report = (folder.path() / "view.jsonl").string();
        setenv("DOVA_VIEW_REPORT", report.c_str(), 1);
        setenv("DOVA_EXIT_AFTER_PAINT", "1", 1);
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" DOVA_SCREEN_CONFIG, 1);
    }

    // One start to the exit after the first board paint [s]; 0 on failure.
    double open() const {
        fs::remove(report);
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = dova::platform::run_program((folder.path() / "dova").string(), files);
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - t0;
        return r.started && r.exit_code == 0 ? t.count() : 0.0;
    }

    // gerbv's arguments for the grabbed paint's window; empty without one.
    std::vector<std::string> gerbv_args() const {
        QFile f(QString::fromStdString(report));
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& text : f.readAll().split('\n')) {
            const QJsonObject line = QJsonDocument::fromJson(text).object();
            if (!line.contains(QStringLiteral("grab"))) continue;
            const QJsonObject w = line[QStringLiteral("window")].toObject();
            const QJsonArray v = line[QStringLiteral("visible")].toArray();
            if (w.isEmpty() || v.size() != 2) return {};
            std::vector<std::string> args = {
                "-x", "png", "-B", "0", "-D", std::to_string(w[QStringLiteral("ppi")].toDouble()), "-O",
                std::to_string(w[QStringLiteral("x")].toDouble()) + "x" + std::to_string(w[QStringLiteral("y")].toDouble()),
                "-w", std::to_string(v[0].toInt()) + "x" + std::to_string(v[1].toInt()), "-o",
                (folder.path() / "gerbv.png").string()};
            args.insert(args.end(), files.begin(), files.end());
            return args;
        }
        return {};
    }

    dova::platform::temp_folder folder;
    bool ready = false;
    std::vector<std::string> files;
    std::string report;
};

void OpenClockblockToFirstPaint(benchmark::State& state) {
    program_copy p;
    if (!p.ready) return state.SkipWithError("the program folder could not be copied");
    if (p.open() == 0.0) return state.SkipWithError("dova did not exit 0 after its first paint");
    const std::vector<std::string> gerbv = p.gerbv_args();
    if (gerbv.empty()) return state.SkipWithError("the view report has no board window");
    setenv("DOVA_EXIT_AFTER_PAINT", "nograb", 1);
    double gerbv_total = 0;
    for (auto _ : state) {
        const double dova = p.open();
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = dova::platform::run_program("gerbv", gerbv);
        const std::chrono::duration<double> g = std::chrono::steady_clock::now() - t0;
        if (dova == 0.0 || !r.started || r.exit_code != 0) return state.SkipWithError("dova or gerbv failed");
        state.SetIterationTime(dova);
        gerbv_total += g.count();
    }
    state.counters["gerbv_ms"] = benchmark::Counter(1e3 * gerbv_total / double(state.iterations()));
}
BENCHMARK(OpenClockblockToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
