// Symbols per second defined from their names: 10^6 names drawn from the
// fixture job's symbol table and from every standard and thermal kind,
// each parsed and sent as an aperture to the recording host, as the
// features reader does with a layer's symbol table.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "odb_aperture.h"
#include "symbol_host.h"

namespace {

using namespace dova::odb;

constexpr int names_per_run = 1000000;
constexpr int names_per_host = 1000;  // the host's record is emptied between batches, like a layer's table

const std::vector<std::string>& symbol_names() {
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> pool = {
            // The Switch Board job's symbols.
            "r1000.00054", "r1100.00034", "r1160.00022", "r1203.20054", "r127", "r19.99996", "r199.9996", "r254",
            "r299.9994", "r700.00114", "r750.00104", "r99.9998", "rect1000.00054x1200.00014",
            "rect1101.60054x1301.60014", "rect1200.00014x1000.00054", "rect1299.99994x299.9994",
            "rect1301.60014x1101.60054", "rect1339.99986x339.99932", "rect2200.00068x1799.99894",
            "rect2403.20068x2003.19894", "rect619.99876x419.99916", "rect823.19876x623.19916", "s1100.00034",
            "s1160.00022", "s599.948", "s599.9988", "s701.5988",
            // Every kind.
            "rect20x10xr2", "rect20x10xr2x13", "rect20x10xc2", "rect20x10xc2x24", "oval20x10", "oval_h20x10",
            "di20x10", "oct30x20x4", "donut_s20x10", "donut_r20x10", "hex_l20x10x3", "hex_s20x10x3", "bfr10",
            "bfs10", "tri20x10", "ths20x10x45x4x2", "thr20x10x45x4x2", "s_ths20x10x45x4x2", "s_tho20x10x45x4x2",
            "sr_ths20x10x45x4x2", "rc_ths30x20x45x4x2x1", "rc_tho30x20x45x4x2x1", "el20x10"};
        std::mt19937 rng(74);
        std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
        std::vector<std::string> drawn;
        drawn.reserve(names_per_run);
        for (int i = 0; i < names_per_run; ++i) drawn.push_back(pool[pick(rng)]);
        return drawn;
    }();
    return names;
}

void BM_DefineSymbols(benchmark::State& state) {
    const std::vector<std::string>& names = symbol_names();
    for (auto _ : state) {
        symbol_host h;
        int32_t count = 0;
        for (int i = 0; i < names_per_run; ++i) {
            odb_symbol symbol;
            const int code = symbol.parse_standard(names[i], 0.001);
            benchmark::DoNotOptimize(emit_standard_symbol(h.state, symbol, code, count));
            if ((i + 1) % names_per_host == 0) h.host.apertures.clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * names_per_run);
}
BENCHMARK(BM_DefineSymbols)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
