// The user's first minute: the built program started offscreen (1920 x 1080)
// with every file of one fixture board on its command line (one benchmark
// per board folder), from exec to its exit after the first paint of the read
// board (the view report hooks), against gerbv's PNG export of the same files
// at the view's size and board window. The two run alternately in each of 7
// iterations; the manual time is dova's, and the counters give the medians:
// dova_ms, gerbv_ms and their ratio dova_per_gerbv. A first run before the
// figures writes the settings, as on any start after the first, and saves
// the view's picture, whose board window gerbv then renders. The timed runs
// quit at the same point without grabbing and saving the picture
// (DOVA_EXIT_AFTER_PAINT=nograb): that is the check's work, not the
// program's.
// Goal (a figure, not a test): dova at most half of gerbv's time.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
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
    explicit program_copy(const fs::path& board) {
        // The program runs from a copy of its folder (with the forwarding
        // shim while boardcore.so lacks entries).
        const auto copied = dova::platform::run_program(
            DOVA_PROGRAM_COPY, {DOVA_BIN_DIR, folder.path().string(), DOVA_BOARDCORE_SHIM, DOVA_BOUND_ENTRIES});
        ready = copied.started && copied.exit_code == 0;
        for (const auto& e : fs::directory_iterator(board)) {
            const std::string ext = e.path().extension().string();
            if (e.path().filename() != "LICENSE" && ext != ".json" && ext != ".md") files.push_back(e.path().string());
        }
        std::sort(files.begin(), files.end());
        report = (folder.path() / "view.jsonl").string();
        setenv("DOVA_VIEW_REPORT", report.c_str(), 1);
        // The settings a start writes stay in the copy, not the user's own.
        setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void OpenToFirstPaint(benchmark::State& state, const fs::path& board) {
    program_copy p(board);
    if (!p.ready) return state.SkipWithError("the program folder could not be copied");
    setenv("DOVA_EXIT_AFTER_PAINT", "1", 1);
    if (p.open() == 0.0) return state.SkipWithError("dova did not exit 0 after its first paint");
    const std::vector<std::string> gerbv = p.gerbv_args();
    if (gerbv.empty()) return state.SkipWithError("the view report has no board window");
    setenv("DOVA_EXIT_AFTER_PAINT", "nograb", 1);
    // A second start before the figures: the first one still stores
    // settings it only reads later.
    if (p.open() == 0.0) return state.SkipWithError("dova did not exit 0 after its first paint");
    std::vector<double> dova_s, gerbv_s;
    for (auto _ : state) {
        const double dova = p.open();
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = dova::platform::run_program("gerbv", gerbv);
        const std::chrono::duration<double> g = std::chrono::steady_clock::now() - t0;
        if (dova == 0.0 || !r.started || r.exit_code != 0) return state.SkipWithError("dova or gerbv failed");
        state.SetIterationTime(dova);
        dova_s.push_back(dova);
        gerbv_s.push_back(g.count());
    }
    const double d = median(dova_s), g = median(gerbv_s);
    state.counters["dova_ms"] = 1e3 * d;
    state.counters["gerbv_ms"] = 1e3 * g;
    state.counters["dova_per_gerbv"] = g > 0 ? d / g : 0.0;
}

// One benchmark per fixture board folder, by its name.
const bool registered = [] {
    std::vector<fs::path> boards;
    for (const auto& e : fs::directory_iterator(fs::path(DOVA_FIXTURES_DIR) / "gerber/boards"))
        if (e.is_directory()) boards.push_back(e.path());
    std::sort(boards.begin(), boards.end());
    for (const fs::path& b : boards)
        benchmark::RegisterBenchmark(("OpenToFirstPaint/" + b.filename().string()).c_str(),
                                     [b](benchmark::State& s) { OpenToFirstPaint(s, b); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    return true;
}();

}  // namespace
