#include <benchmark/benchmark.h>

#include <string>

#include "text/text.h"

// Layer names and file texts pass through code page 936 conversion often.
static void BM_GbkToUtf16(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "\xB6\xA5\xB2\xE3 layer ";
    for (auto _ : state) benchmark::DoNotOptimize(dova::platform::gbk_to_utf16(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GbkToUtf16)->Arg(1)->Arg(1000);
