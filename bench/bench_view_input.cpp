// The main window's side of a wheel step, over the recording boardcore in a
// window of 1920 x 1080 (its view 1664 x 1001 beside the layer panel): routing, the zoom call, the
// picture composed again from a board-like 8-bit canvas and painted. The
// fake draws nothing, so the board's own drawing is not in these figures.
// Also the overlays the tools draw between repaints: one rubber band step
// and a preview of 100 moved objects.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QWheelEvent>

#include <cstdint>
#include <memory>
#include <vector>

#include "fake_boardcore.h"
#include "board_canvas.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "wheel_steps.h"

namespace {

using dova::test::fake_boardcore;

constexpr int side = 1920;

struct window_over_fake {
    window_over_fake() {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        PaintBoardLikeCanvas(canvas, side);
        fake.hand_canvas(&work_token, canvas.get());
        dlg.SetWork(&work_token);
        dlg.board_view()->SetScreenSide(side);
        manager.attach(dlg, dlg.Overlays());
        dlg.AttachTools(&manager);
        dlg.SetWindowReady(true);
        dlg.setGeometry(0, 0, 1920, 1080);
        dlg.show();
        QCoreApplication::processEvents();
        // The client area takes the maximised size before the layout.
        dlg.layout()->activate();
        dlg.LayoutAll();
        fake.work(&work_token).view.scale = 0.001;
        manager.RedrawBoard();
    }
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    dova::test::fake_canvas canvas{side, side};
    CdovaDlg dlg{{&table, 230}};
    dova::tools::tool_manager manager{table, settings};
};

// The window is a widget: it must go before the application object does,
// so main ends it rather than the static destructors after main returns.
std::unique_ptr<window_over_fake>& window_slot() {
    static std::unique_ptr<window_over_fake> w;
    return w;
}

window_over_fake& window() {
    std::unique_ptr<window_over_fake>& w = window_slot();
    if (!w) w = std::make_unique<window_over_fake>();
    return *w;
}

void set_view_counters(benchmark::State& state) {
    state.counters["view_w"] = window().dlg.ViewSize().width;
    state.counters["view_h"] = window().dlg.ViewSize().height;
}

void WheelStepToPaintedFrame(benchmark::State& state) {
    dova::bench::run_wheel_steps(state, window().dlg);
}
BENCHMARK(WheelStepToPaintedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The select tool's step: the last rubber band erased, the next drawn.
void RubberBandStep(benchmark::State& state) {
    view_overlays& o = window().dlg.Overlays();
    int k = 0;
    for (auto _ : state) {
        o.DrawRubberRect({100, 100}, {400 + k, 300 + k});
        o.DrawRubberRect({100, 100}, {401 + k, 301 + k});
        k = (k + 1) % 500;
    }
    set_view_counters(state);
}
BENCHMARK(RubberBandStep)->Unit(benchmark::kMicrosecond);

void EditPreview100(benchmark::State& state) {
    std::vector<host_primitive> entries(100);
    for (int i = 0; i < 100; ++i) {
        host_primitive& p = entries[static_cast<std::size_t>(i)];
        p.kind = 1 + i % 3;
        p.x1 = 0.1 + 0.015 * i;
        p.y1 = 0.2 + 0.005 * i;
        p.x2 = p.x1 + 0.05;
        p.y2 = p.y1 + 0.02;
        p.size = 0.02;
    }
    view_overlays& o = window().dlg.Overlays();
    for (auto _ : state) o.DrawEditPreviewShapes({500, 400}, entries, {0.0, 0.0}, {3, 2});
    set_view_counters(state);
}
BENCHMARK(EditPreview100)->Unit(benchmark::kMillisecond);

// The edit centre's working entries against the same circles drawn
// straight: 10,000 rounds on a grid over the view, copy pen, width 2.
constexpr int edit_rounds = 10000;

std::vector<host_primitive> grid_rounds() {
    std::vector<host_primitive> rounds(edit_rounds);
    for (int i = 0; i < edit_rounds; ++i) {
        host_primitive& p = rounds[static_cast<std::size_t>(i)];
        p.kind = host_kind_round;
        p.x1 = 0.05 + 0.015 * (i % 100);
        p.y1 = 0.05 + 0.009 * (i / 100);
        p.size = 0.008;
    }
    return rounds;
}

void EditCentreRounds10k(benchmark::State& state) {
    const std::vector<host_primitive> rounds = grid_rounds();
    TmpEditObjSet set;
    set.Load(rounds.data(), edit_rounds);
    window_over_fake& w = window();
    for (auto _ : state) DrawEditCentreObjects(set, w.manager, w.dlg.Overlays(), {});
    set_view_counters(state);
}
BENCHMARK(EditCentreRounds10k)->Unit(benchmark::kMillisecond);

void StraightCircles10k(benchmark::State& state) {
    const std::vector<host_primitive> rounds = grid_rounds();
    window_over_fake& w = window();
    view_overlays& o = w.dlg.Overlays();
    for (auto _ : state) {
        const dova::tools::overlay_pen_scope pen(o, {0x00FF00, dova::tools::raster_mode::copy, 2});
        for (const host_primitive& p : rounds) {
            const dova::tools::device_point c = w.manager.to_device(geo_point{p.x1, p.y1});
            const int32_t r = w.table._LtoD(&w.work_token, p.size) / 2;
            o.DrawRubberArc(c, r, 0.0, 180.0);
            o.DrawRubberArc(c, r, 180.0, 180.0);
        }
    }
    set_view_counters(state);
}
BENCHMARK(StraightCircles10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DOVA_SCREEN_CONFIG);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window_slot().reset();
    return 0;
}
