/*
 * Draws the same random shapes twice, once in turn through the plain entries and once from four
 * threads through the thread entries, and requires identical canvas bytes. The shapes are
 * generated once and then copied, so both pictures come from the same data. The shared canvas is
 * prepared by xxa before a thread starts and is read only after all have been joined.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "raster_api.h"

using namespace dova::test;

namespace {

struct job {
    std::vector<std::vector<int32_t>> polygons;  // each with a spare point
    std::vector<std::vector<int32_t>> lines;
    std::vector<raster_arc> wide_arcs;
    std::vector<std::vector<raster_arc>> arc_paths;
};

// Small shapes spread over a large canvas, so that a wrong span shows.
job make_job(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(-20, 1020), near(-40, 40), dia(4, 80);
    std::uniform_real_distribution<double> ang(-180, 360);
    job j;
    for (int i = 0; i < 400; ++i) {
        const int x = pos(rng), y = pos(rng);
        // Three to eight points plus the spare one. The spare gets random values as well, and the
        // count passed later leaves it out.
        std::vector<int32_t> p(2 * (3 + rng() % 6) + 2);
        for (std::size_t k = 0; k < p.size(); k += 2) p[k] = x + near(rng), p[k + 1] = y + near(rng);
        j.polygons.push_back(p);
        j.lines.push_back({x, y, x + near(rng), y + near(rng), x + near(rng), y + near(rng)});
        const double s = ang(rng);
        j.wide_arcs.push_back(arc(x + near(rng), y + near(rng), dia(rng), s, s + ang(rng), 3 + static_cast<int>(rng() % 12)));
        j.arc_paths.push_back({vertex(x + near(rng), y + near(rng)), arc(x, y, dia(rng), s, s + ang(rng))});
    }
    return j;
}

}  // namespace

// Worker threads draw into one canvas at once, each with its own thread
// index; the picture is the one that the plain entries draw in turn.
TEST(RasterThreads, WorkersDrawingAtOnceGiveThePlainPicture) {
    const auto& api = raster();
    constexpr int workers = 4;
    std::vector<job> jobs;
    for (int t = 0; t < workers; ++t) jobs.push_back(make_job(100 + t));

    test_canvas plain(1000, 1000), shared(1000, 1000);
    // Copied before drawing because the entries take non-const pointers and polygon fills write to
    // the spare point. The threads then start from untouched shapes.
    auto plain_jobs = jobs;
    for (auto& j : plain_jobs) {
        for (auto& p : j.polygons) api.solidP(plain, p.data(), static_cast<int32_t>(p.size() / 2 - 1));
        for (auto& l : j.lines) api.solidLineC(plain, l.data(), 3, 9);
        for (auto& a : j.wide_arcs) api.solidonlyarc(plain, &a);
        for (auto& p : j.arc_paths) api.solidarcPol(plain, p.data(), static_cast<int32_t>(p.size()));
    }

    // Thread indices run from 0 to workers - 1, so the test stops here, with no thread running, if
    // fewer are granted.
    ASSERT_EQ(api.xxa(shared, workers), workers);
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread touches only
        // its own job; the canvas is what they share.
        threads.emplace_back([&, t] {
            auto& j = jobs[t];
            for (auto& p : j.polygons) api.xxd(t, shared, p.data(), static_cast<int32_t>(p.size() / 2 - 1));
            for (auto& l : j.lines) api.xxb(t, shared, l.data(), 3, 9);
            for (auto& a : j.wide_arcs) api.solidonlyarc_thread(t, shared, &a);
            for (auto& p : j.arc_paths) api.solidarcPol_thread(t, shared, p.data(), static_cast<int32_t>(p.size()));
        });
    }
    for (auto& th : threads) th.join();
    // Two blank canvases would compare equal, so this makes sure something was drawn.
    EXPECT_GT(plain.count(), 0);
    EXPECT_EQ(plain.bytes(), shared.bytes());
}
