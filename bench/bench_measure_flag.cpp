// A measurement flag is rebuilt on every mouse move while the label point
// is dragged, mostly with the same value: rebuilding with an unchanged
// label should cost at most a tenth of a build whose label is new (the
// letters come from the cache instead of the outline service). Prints the
// medians of 5 runs of each and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/measure_flag.h"
#include "outline_services_app.h"

namespace {

constexpr int runs = 5;
constexpr int builds = 200;
constexpr double allowed_ratio = 0.1;

dova::tools::measure_flag_input flag_input() {
    dova::tools::measure_flag_input in;
    in.first = {1.0, 1.0};
    in.second = {2.3, 1.7};
    in.label = {1.5, 2.5};
    in.marker_size = 0.02;
    in.tolerance_text = "0.05";
    return in;
}

// Milliseconds for `builds` builds; a new label each time when asked.
double builds_ms(bool new_labels, int& serial) {
    dova::tools::MeasureFlag flag;
    dova::tools::measure_flag_input in = flag_input();
    in.value_text = "12.34";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < builds; ++i) {
        if (new_labels) in.value_text = std::to_string(++serial) + ".00";
        in.label.x += 1e-4;
        flag.Build(in);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = StartOutlineServices(argc, argv);

    int serial = 0;
    builds_ms(true, serial);  // the face list and glyph caches filled once
    std::vector<double> same, fresh;
    for (int r = 0; r < runs; ++r) {
        fresh.push_back(builds_ms(true, serial));
        same.push_back(builds_ms(false, serial));
    }
    const double s = median(same), f = median(fresh);
    std::printf("%d flag builds, medians of %d: unchanged label %.3f ms, new label %.3f ms, ratio %.3f "
                "(at most %.1f: %s)\n",
                builds, runs, s, f, s / f, allowed_ratio, s / f <= allowed_ratio ? "met" : "NOT met");
    return 0;
}
