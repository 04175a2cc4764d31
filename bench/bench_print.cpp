// Printing a board of many primitives into a PDF file: the print job's
// callbacks replaying flashes, strokes and outlines (a third each) on one
// page at 1:1. The time should grow with the count, not faster.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>

#include <filesystem>
#include <random>
#include <vector>

#include "dialogs/checks/print_job.h"
#include "fs/fs.h"

namespace {

struct replayed_board {
    // Primitive i starts at index 6 * i. The replay steps through by six as well, so a change of
    // this layout must be made in both places.
    std::vector<double> values;  // per primitive: kind, then five numbers
    std::vector<geo_point> square;
};

replayed_board make_board(std::size_t count) {
    std::mt19937 random(154);
    // The ranges keep the primitives' starting points inside the 8 x 10.5 board. The longest
    // stroke from the rightmost start ends at 7.8 + 4 * 0.05 = 8.0, just on the edge.
    std::uniform_real_distribution<double> x(0.2, 7.8), y(0.2, 10.3), size(0.005, 0.05);
    replayed_board b;
    b.values.reserve(count * 6);
    for (std::size_t i = 0; i < count; ++i) {
        b.values.push_back(static_cast<double>(i % 3));
        b.values.push_back(x(random));
        b.values.push_back(y(random));
        b.values.push_back(x(random));
        b.values.push_back(y(random));
        b.values.push_back(size(random));
    }
    return b;
}

QGuiApplication& application() {
    // Qt refers to argc and argv for as long as the application lives, so they are static like the
    // application itself.
    static int argc = 1;
    static char name[] = "bench_print";
    static char* argv[] = {name, nullptr};
    // The platform is picked while the application is constructed, so this has to come first. The
    // offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_PrintToPdf(benchmark::State& state) {
    application();
    const replayed_board board = make_board(static_cast<std::size_t>(state.range(0)));
    const dova::platform::temp_folder folder;
    const QString file = QString::fromStdString((folder.path() / "board.pdf").string());
    print_job_request request;
    request.board = {0, 0, 8, 10.5};
    request.mode = page_one_to_one;
    request.document = u"bench";
    const std::vector<dova::tools::print_frame_point> frames =
        LayOutPages({{8, 10.5}, 0, false, page_one_to_one, 1, request.board}, {}).frames;
    // The board is held by reference and must outlive the printing. The outline's corners sit in
    // one array that the next outline overwrites, so a callback has to use them before it returns.
    const board_drawing_fn replay = [&board](const print_callbacks& cb) {
        cb.layer_colour(0, 0);
        geo_point quad[4];
        for (std::size_t i = 0; i < board.values.size(); i += 6) {
            const double* v = &board.values[i];
            switch (static_cast<int>(v[0])) {
            case 0: cb.round_flash(v[1], v[2], v[5]); break;
            case 1: cb.stroke(v[1], v[2], v[1] + v[5] * 4, v[2] + v[5], v[5] / 4); break;
            default:
                quad[0] = {v[1], v[2]};
                quad[1] = {v[1] + v[5], v[2]};
                quad[2] = {v[1] + v[5], v[2] + v[5]};
                quad[3] = {v[1], v[2] + v[5]};
                cb.filled_outline(quad, 4);
                break;
            }
        }
        cb.layer_end();
    };
    for (auto _ : state) {
        // In millimetres, 215.9 x 279.4 is 8.5 x 11 inches; 6.35 off each side leaves 8 x 10.5,
        // the size of the board.
        auto device = ui::open_pdf_printer(file, 215.9, 279.4, 6.35, 600);
        if (PrintPages(*device, frames, request, replay) != print_job_result::printed) state.SkipWithError("not printed");
        // Destroying the device here, before the size of the file is taken, keeps the closing of
        // the document inside the timing.
        device.reset();
        benchmark::DoNotOptimize(std::filesystem::file_size(folder.path() / "board.pdf"));
    }
    // If the time grows in step with the count, the items per second stay about level from 1e5 to
    // 1e6 primitives.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintToPdf)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
