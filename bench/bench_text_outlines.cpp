// Boardcore's text outliner on 1,000 texts of 12 characters against Qt's
// own path of the same texts (QPainterPath::addText and toSubpathPolygons)
// in the same run. The outliner may take at most 3 times as long. Prints
// the medians of 5 runs of each and their ratio; the Google Benchmark
// cases below time the same two steps one text at a time.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "outline_services_app.h"
#include "services/program_texts.h"
#include "tools/text_outlines.h"
#include "ui/gdi_objects.h"
#include "ui/text_path.h"

namespace {

constexpr int text_count = 1000;
constexpr int text_length = 12;
constexpr int runs = 5;
constexpr double allowed_ratio = 3.0;

// Letters, digits and a few signs, as part names and values are; fixed seed.
std::vector<std::string> make_texts() {
    const std::string alphabet = "ABCDEFGHJKLMNPRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789-_.%+";
    std::mt19937 random(116);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> texts(text_count);
    for (std::string& t : texts)
        for (int i = 0; i < text_length; ++i) t += alphabet[pick(random)];
    return texts;
}

QFont outline_font() {
    QFont font(gdi::face_for(std::u16string(initial_text_font_face)));
    font.setPixelSize(gdi::text_path_pixel_size);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::size_t outliner_once(const std::vector<std::string>& texts) {
    std::size_t points = 0;
    for (const std::string& t : texts) {
        const char* one[] = {t.c_str()};
        const geo_point* list = dova::tools::TextOutlineCallback(0.05, one, 1);
        for (std::size_t i = 1; !(list[i].x <= -100 && list[i - 1].x <= -100); ++i) ++points;
    }
    return points;
}

std::size_t qt_once(const std::vector<std::string>& texts, const QFont& font) {
    const qreal ascent = QFontMetricsF(font).ascent();
    std::size_t points = 0;
    for (const std::string& t : texts) {
        QPainterPath path;
        path.addText(QPointF(0.0, ascent), font, QString::fromLatin1(t.c_str()));
        for (const QPolygonF& p : path.toSubpathPolygons()) points += static_cast<std::size_t>(p.size());
    }
    return points;
}

template <class F>
double median_ms(F&& work) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[runs / 2];
}

void BM_OutlinerOneText(benchmark::State& state) {
    const std::vector<std::string> texts = make_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        const char* one[] = {texts[i++ % texts.size()].c_str()};
        benchmark::DoNotOptimize(dova::tools::TextOutlineCallback(0.05, one, 1));
    }
}
BENCHMARK(BM_OutlinerOneText);

void BM_QtPathOneText(benchmark::State& state) {
    const std::vector<std::string> texts = make_texts();
    const QFont font = outline_font();
    const qreal ascent = QFontMetricsF(font).ascent();
    std::size_t i = 0;
    for (auto _ : state) {
        QPainterPath path;
        path.addText(QPointF(0.0, ascent), font, QString::fromLatin1(texts[i++ % texts.size()].c_str()));
        benchmark::DoNotOptimize(path.toSubpathPolygons());
    }
}
BENCHMARK(BM_QtPathOneText);

}  // namespace

int main(int argc, char** argv) {
    const auto app = StartOutlineServices(argc, argv);

    const std::vector<std::string> texts = make_texts();
    const QFont font = outline_font();
    outliner_once(texts);  // the face list and the glyph caches filled once for both
    qt_once(texts, font);
    const double outliner = median_ms([&] { return outliner_once(texts); });
    const double qt = median_ms([&] { return qt_once(texts, font); });
    std::printf("%d texts of %d characters, medians of %d: outliner %.1f ms, Qt path alone %.1f ms, ratio %.2f "
                "(at most %.1f: %s)\n",
                text_count, text_length, runs, outliner, qt, outliner / qt, allowed_ratio,
                outliner / qt <= allowed_ratio ? "met" : "NOT met");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
