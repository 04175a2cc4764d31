// Filling the "$$" placeholders of long texts: a text ten times as long
// with ten times as many placeholders should cost about ten times as much
// (each form is one pass over the text), never the square of it.
#include <benchmark/benchmark.h>

#include <string>

#include "dialogs/annotation/text_placeholders.h"

namespace {

// `units` UTF-16 units holding `count` placeholders, the eighteen forms in
// turn, evenly spread among plain words.
std::u16string text_with_placeholders(std::size_t units, std::size_t count) {
    const auto& forms = PlaceholderForms();
    const std::size_t stride = units / count;
    std::u16string text;
    text.reserve(units);
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view form = forms[i % forms.size()].text;
        text += form;
        while (text.size() < (i + 1) * stride) text.push_back(static_cast<char16_t>(u'a' + text.size() % 26));
    }
    return text;
}

placeholder_values values() {
    placeholder_values v;
    v.area = u"645.1600";
    v.length = v.width = u"300";
    v.thickness = u"0.3";
    v.reference = u"IBN03IOSDEC903";
    v.part_number = u"PCB..NO0.365";
    v.date = u"2026-03-05";
    v.time = u"14:03:09";
    v.job = u"panel7";
    return v;
}

void fill(benchmark::State& state, std::size_t units, std::size_t count) {
    const std::u16string text = text_with_placeholders(units, count);
    const placeholder_values v = values();
    for (auto _ : state) {
        std::u16string t = text;
        FillTextPlaceholders(t, v);
        benchmark::DoNotOptimize(t.data());
    }
}

void BM_Fill100KBWith1000(benchmark::State& state) { fill(state, 100'000, 1'000); }
void BM_Fill1MBWith10000(benchmark::State& state) { fill(state, 1'000'000, 10'000); }

}  // namespace

BENCHMARK(BM_Fill100KBWith1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fill1MBWith10000)->Unit(benchmark::kMicrosecond);
