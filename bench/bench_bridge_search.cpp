// The IC-pin page's area-ratio search over 100 pads, the pieces cut by the
// built boardcore.so, against one bridge preview of the same pads in the
// same run: the search makes at most 52 previews and takes at most 55
// times one preview. The selection's area and box are the pads' own, as
// boardcore answers them for a selection on the board. Medians of five.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/pads/ic_pin_page_edit.h"
#include "dynlib/dynlib.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"

namespace {

constexpr int side = 10;                       // 10 x 10 pads
constexpr double pitch = 0.2, pad_w = 0.1, pad_h = 0.05;  // [in]

double selected_area(void*, double*) { return side * side * pad_w * pad_h; }
bool selected_box(void*, double* box) {
    box[0] = -pad_w / 2, box[1] = -pad_h / 2;
    box[2] = (side - 1) * pitch + pad_w / 2, box[3] = (side - 1) * pitch + pad_h / 2;
    return true;
}

struct search_world {
    std::string folder = WideToGbk(dova::platform::program_folder().u16string());
    LibraryBindings bindings{folder, [](std::string_view) {}};
    boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    BoardcoreExportTable core;
    TmpEditObjSet objects;
    std::unique_ptr<ic_pin_page_edit> page;

    search_world() {
        if (!bound.library_error.empty()) std::fprintf(stderr, "boardcore: %s\n", bound.library_error.c_str());
        core = bindings.boardcore();
        core._getObjsArea = &selected_area;
        core._EDIT_sellecGetRect = &selected_box;
        std::vector<TmpEditEntry> pads;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                TmpEditEntry e{};
                e.kind = host_kind_rect, e.x1 = i * pitch - pad_w / 2, e.y1 = j * pitch - pad_h / 2;
                e.x2 = e.x1 + pad_w, e.y2 = e.y1 + pad_h;
                pads.push_back(e);
            }
        objects.Load(pads.data(), static_cast<int32_t>(pads.size()));
        pad_page_links links;
        links.core = &core;
        links.objects = &objects;
        page = std::make_unique<ic_pin_page_edit>(links, ic_pin_page_links{});
        page->ratio = "60";
        page->gap_x = "0.01", page->count_x = "1", page->count_y = "0", page->bridge_angle = "auto";
    }
};

search_world& world() {
    static search_world w;
    return w;
}

void BM_AreaRatioSearch(benchmark::State& state) {
    search_world& w = world();
    for (auto _ : state) w.page->FitBridgesToAreaRatio();
    state.counters["previews"] = w.page->search_previews;
    state.counters["pieces"] = static_cast<double>(w.objects.Working().size());
    state.SetLabel("ratio " + w.page->ratio_done);
}

void BM_OneBridgePreview(benchmark::State& state) {
    search_world& w = world();
    for (auto _ : state) w.page->PreviewBridges(0.0);
    state.counters["pieces"] = static_cast<double>(w.objects.Working().size());
}

}  // namespace

BENCHMARK(BM_AreaRatioSearch)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBridgePreview)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
