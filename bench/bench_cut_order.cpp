// Cut order: the stencil layers' partitioned tour of 2e3 and 2e4 cities on
// one worker and on all, the laser program's single tour of 1,000 and
// 4,000 shapes, and the serpentine order of 1e5 and 1e6 points. Medians of
// 5; each tour's length against the nearest-neighbour tour from its first
// city is printed beside it (counter "vs_nn"), and the process's processor
// time of all threads (counter "cpu_s"), which a loaded machine spoils less
// than the wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "output/laser/shape_tour.h"
#include "output/laser/tour_partition.h"
#include "output/serpentine_order.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;

namespace {

std::vector<geo_point> random_points(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    // Density of a stencil: about 100 apertures per square inch.
    const double side = std::sqrt(static_cast<double>(n) / 100.0);
    std::uniform_real_distribution<double> u(0.0, side);
    std::vector<geo_point> p(n);
    for (geo_point& q : p) q = {u(gen), u(gen)};
    return p;
}

// Processor time of every thread of the process so far [s].
double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double closed_length(const std::vector<geo_point>& p, const std::vector<int32_t>& order) {
    double l = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const geo_point a = p[static_cast<size_t>(order[i])], b = p[static_cast<size_t>(order[(i + 1) % order.size()])];
        l += std::hypot(a.x - b.x, a.y - b.y);
    }
    return l;
}

// The greedy tour from point 0, on a grid of cells so that 1e6 points stay
// quick: the nearest unvisited point is searched ring by ring.
double nearest_neighbour_length(const std::vector<geo_point>& p) {
    const size_t n = p.size();
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const geo_point& q : p) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    const int cells = std::max(1, static_cast<int>(std::sqrt(n / 2.0)));
    const double cw = std::max((x1 - x0) / cells, 1e-9), ch = std::max((y1 - y0) / cells, 1e-9);
    std::vector<std::vector<int32_t>> grid(static_cast<size_t>(cells) * cells);
    const auto cell_of = [&](geo_point q) {
        const int cx = std::min(cells - 1, static_cast<int>((q.x - x0) / cw));
        const int cy = std::min(cells - 1, static_cast<int>((q.y - y0) / ch));
        return std::pair{cx, cy};
    };
    for (size_t i = 0; i < n; ++i) {
        const auto [cx, cy] = cell_of(p[i]);
        grid[static_cast<size_t>(cy) * cells + cx].push_back(static_cast<int32_t>(i));
    }
    std::vector<char> seen(n, 0);
    const auto remove = [&](int32_t i) {
        const auto [cx, cy] = cell_of(p[static_cast<size_t>(i)]);
        auto& c = grid[static_cast<size_t>(cy) * cells + cx];
        c.erase(std::find(c.begin(), c.end(), i));
        seen[static_cast<size_t>(i)] = 1;
    };
    int32_t at = 0;
    remove(0);
    double length = 0;
    for (size_t k = 1; k < n; ++k) {
        const geo_point here = p[static_cast<size_t>(at)];
        const auto [cx, cy] = cell_of(here);
        int32_t best = -1;
        double d = HUGE_VAL;
        for (int ring = 0; ring <= cells; ++ring) {
            // Points of ring r are at least (r - 1) cells away.
            if (best >= 0 && (ring - 1) * std::min(cw, ch) > d) break;
            for (int y = cy - ring; y <= cy + ring; ++y)
                for (int x = cx - ring; x <= cx + ring; ++x) {
                    if (x < 0 || y < 0 || x >= cells || y >= cells) continue;
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                    for (int32_t i : grid[static_cast<size_t>(y) * cells + x]) {
                        const double e = std::hypot(p[static_cast<size_t>(i)].x - here.x, p[static_cast<size_t>(i)].y - here.y);
                        if (e < d) d = e, best = i;
                    }
                }
        }
        length += d;
        remove(best);
        at = best;
    }
    return length + std::hypot(p[static_cast<size_t>(at)].x - p[0].x, p[static_cast<size_t>(at)].y - p[0].y);
}

void partitioned(benchmark::State& state, bool all_workers) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<geo_point> p = random_points(n, 3);
    std::vector<tour_city> cities(n);
    for (size_t i = 0; i < n; ++i) cities[i] = {p[i], p[i]};
    const int32_t workers = all_workers ? static_cast<int32_t>(std::thread::hardware_concurrency()) : 1;
    const int32_t earlier = worker_thread_count.exchange(workers);
    std::vector<int32_t> order(n);
    const double cpu = process_cpu_seconds();
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        anneal_tour_partitioned(cities, order, static_cast<int32_t>(n) - 1);
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["cpu_s"] = process_cpu_seconds() - cpu;
    worker_thread_count.store(earlier);
    state.counters["vs_nn"] = closed_length(p, order) / nearest_neighbour_length(p);
    state.counters["workers"] = std::min(workers, start_worker_pool().slot_count());
}

void BM_partitioned_one_worker(benchmark::State& state) { partitioned(state, false); }
void BM_partitioned_all_workers(benchmark::State& state) { partitioned(state, true); }

void BM_single_tour(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<geo_point> p = random_points(n, 5);
    Tbase_shapeEx shapes;
    for (const geo_point& q : p) shapes.add_circle({q.x, q.y + 0.005}, 0.01);  // starts at q
    Tbase_shapeEx ordered;
    geo_point home;
    const double cpu = process_cpu_seconds();
    for (auto _ : state) {
        order_by_tour(shapes, home, ordered);
        benchmark::DoNotOptimize(ordered.size());
    }
    state.counters["cpu_s"] = process_cpu_seconds() - cpu;
    std::vector<geo_point> starts;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < ordered.size(); ++i) {
        geo_point s;
        start_point(ordered.at(i), s);
        starts.push_back(s);
        order.push_back(i);
    }
    state.counters["vs_nn"] = closed_length(starts, order) / nearest_neighbour_length(p);
}

void BM_serpentine(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    // A shuffled, jittered grid of 0.05 in pitch.
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> jitter(-0.005, 0.005);
    std::vector<geo_point> p;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) p.push_back({c * 0.05 + jitter(gen), r * 0.05 + jitter(gen)});
    std::shuffle(p.begin(), p.end(), gen);
    std::vector<point_order_record> records;
    for (auto _ : state) {
        state.PauseTiming();
        records.clear();
        for (size_t i = 0; i < p.size(); ++i) records.push_back({p[i].x, p[i].y, static_cast<int32_t>(i)});
        state.ResumeTiming();
        order_points_serpentine(records, 0, 0, 2, 0.025);
        benchmark::DoNotOptimize(records.data());
    }
    std::vector<int32_t> order;
    for (const point_order_record& r : records) order.push_back(r.index);
    state.counters["vs_nn"] = closed_length(p, order) / nearest_neighbour_length(p);
}

}  // namespace

#define ONE_RUN_EACH ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()
BENCHMARK(BM_partitioned_one_worker)->Arg(2000)->Arg(20000) ONE_RUN_EACH;
BENCHMARK(BM_partitioned_all_workers)->Arg(20000) ONE_RUN_EACH;
BENCHMARK(BM_single_tour)->Arg(1000)->Arg(4000) ONE_RUN_EACH;
BENCHMARK(BM_serpentine)->Arg(100000)->Arg(1000000) ONE_RUN_EACH;

// Medians of 5 runs (aggregates only), unless the command line gives its
// own --benchmark_repetitions.
int main(int argc, char** argv) {
    // The pool's slots are fixed when it starts: start it with one slot per
    // processor, so that the all-workers case can use them.
    const int32_t earlier = worker_thread_count.exchange(static_cast<int32_t>(std::thread::hardware_concurrency()));
    start_worker_pool();
    worker_thread_count.store(earlier);
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (std::none_of(args.begin() + 1, args.end(),
                     [](const char* a) { return std::string_view(a).starts_with("--benchmark_repetitions"); })) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
