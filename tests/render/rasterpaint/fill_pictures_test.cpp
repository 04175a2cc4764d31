// The pictures of the even-odd fills, pinned: how the fills keep their
// per-row state may change (for speed and memory under worker threads), the
// pixels may not. Each row draws a seeded set of shapes that cross
// themselves, overlap, leave the canvas on every side and nest, then
// compares a hash of every pixel byte with the one recorded.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <random>
#include <vector>

#include "raster_api.h"

using namespace dova::test;

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The plain entries' picture goes to screenshots/ for a look.
uint64_t picture_hash(const test_canvas& c, unsigned seed, bool thread_entry) {
    if (!thread_entry) {
        std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
        const std::string file = DOVA_SCREENSHOTS_DIR "/rasterpaint_fill_seed" + std::to_string(seed) + ".bmp";
        raster().saveBp(c, file.c_str());
    }
    return fnv1a(c.bytes());
}


// Random rings of 3 to 40 points about a centre; large ones reach past the
// canvas, many edges cross.
std::vector<int32_t> random_ring(std::mt19937& rng, int reach, int most_points = 40) {
    std::uniform_int_distribution<int> centre(-50, 450), off(-reach, reach);
    const int n = 3 + static_cast<int>(rng() % static_cast<unsigned>(most_points - 2));
    const int cx = centre(rng), cy = centre(rng);
    std::vector<int32_t> p(2 * n + 2);
    for (int i = 0; i < n; ++i) p[2 * i] = cx + off(rng), p[2 * i + 1] = cy + off(rng);
    return p;
}

// What a picture is made of: single polygons or sets, how many, and how
// many points a polygon has at most. Polygons of hundreds of edges cross
// each row many times: more spans than a fill keeps listed.
struct picture_plan {
    bool sets = false;
    int shapes = 60;
    int most_points = 40;
};

uint64_t polygons_picture(unsigned seed, picture_plan plan, bool thread_entry) {
    const auto& api = raster();
    std::mt19937 rng(seed);
    test_canvas c(401, 333);
    if (thread_entry) api.xxa(c, 2);
    const bool many_edged = plan.most_points > 40;
    for (int k = 0; k < plan.shapes; ++k) {
        api.setC(c, 0x1f2f3fu * static_cast<uint32_t>(1 + k % 4));
        if (!plan.sets) {
            auto p = random_ring(rng, many_edged ? 250 : k % 3 == 0 ? 300 : 60, plan.most_points);
            const auto n = static_cast<int32_t>(p.size() / 2 - 1);
            thread_entry ? api.xxd(1, c, p.data(), n) : api.solidP(c, p.data(), n);
            continue;
        }
        std::vector<std::vector<int32_t>> rings;
        for (int r = 0, m = 1 + static_cast<int>(rng() % 4); r < m; ++r) rings.push_back(random_ring(rng, 120));
        std::vector<int32_t*> ptrs;
        std::vector<int32_t> counts;
        for (auto& r : rings) ptrs.push_back(r.data()), counts.push_back(static_cast<int32_t>(r.size() / 2 - 1));
        const auto m = static_cast<int32_t>(rings.size());
        thread_entry ? api.xxe(1, c, ptrs.data(), counts.data(), m) : api.solidP_s(c, ptrs.data(), counts.data(), m);
    }
    return picture_hash(c, seed, thread_entry);
}

uint64_t arc_polygons_picture(unsigned seed, bool thread_entry) {
    const auto& api = raster();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(-60, 460), near(-90, 90), dia(2, 260);
    std::uniform_real_distribution<double> ang(-360, 360);
    test_canvas c(401, 333);
    if (thread_entry) api.xxa(c, 3);
    for (int k = 0; k < 80; ++k) {
        api.setC(c, 0x1f2f3fu * static_cast<uint32_t>(1 + k % 4));
        const int x = pos(rng), y = pos(rng);
        std::vector<raster_arc> path;
        for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i) {
            if (rng() % 2) {
                const double s = ang(rng);
                path.push_back(arc(x + near(rng), y + near(rng), dia(rng), s, s + ang(rng)));
            } else {
                path.push_back(vertex(x + near(rng), y + near(rng)));
            }
        }
        const auto n = static_cast<int32_t>(path.size());
        thread_entry ? api.solidarcPol_thread(2, c, path.data(), n) : api.solidarcPol(c, path.data(), n);
    }
    return picture_hash(c, seed, thread_entry);
}

}  // namespace

TEST(FillPictures, EvenOddFillsDrawThePinnedPixels) {
    struct row {
        const char* name;
        uint64_t (*draw)(unsigned, bool);
        unsigned seed;
        uint64_t hash;
    } rows[] = {
        {"polygons", [](unsigned s, bool t) { return polygons_picture(s, {}, t); }, 1, 0x385d92bbdd8a1b8cull},
        {"polygons", [](unsigned s, bool t) { return polygons_picture(s, {}, t); }, 2, 0x696644d4acc7bd05ull},
        {"polygon sets", [](unsigned s, bool t) { return polygons_picture(s, {true}, t); }, 3, 0x17ff71bd9b63164aull},
        {"polygon sets", [](unsigned s, bool t) { return polygons_picture(s, {true}, t); }, 4, 0x25d7c88f3ee1d872ull},
        {"arc polygons", arc_polygons_picture, 5, 0x748030a5a60e313dull},
        {"arc polygons", arc_polygons_picture, 6, 0xd227161e277dfca5ull},
        {"many-edged polygons", [](unsigned s, bool t) { return polygons_picture(s, {false, 6, 600}, t); }, 7,
         0xe9c35716954cb83full},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.name << ", seed " << r.seed);
        const uint64_t plain = r.draw(r.seed, false);
        EXPECT_EQ(r.draw(r.seed, true), plain) << "the thread entry draws another picture";
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(plain));
        EXPECT_EQ(plain, r.hash) << "recorded hash would be " << hex;
    }
}
