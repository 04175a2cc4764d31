// The pad contours of a stencil layer: distinct pads computed once and
// copied to every pad like them, in batches on the worker pool. A program
// of its own: the pool starts here with four workers, and scripts/tsan.sh
// runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "laser_test_support.h"
#include "output/laser/pad_cut_paths.h"
#include "output/laser/stencil_formats.h"
#include "output/laser/stencil_layer_writers.h"
#include "output/polycalc_operations.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;
using namespace laser_test;

namespace {

constexpr double kerf = 0.001, lead_in = 0.002;

class StencilPads : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        worker_thread_count = 4;
        ASSERT_GE(start_worker_pool().slot_count(), 4);
    }
    void TearDown() override { worker_thread_count = 4; }

    stencil_job job{stencil_job_params{}, stencil_format_lmd};
};

// n pads: all alike rectangles, or hexagons of their own size each (their
// kerf offsets go through polycalc on the workers).
Tbase_shapeEx rect_pads(int n, bool distinct) {
    Tbase_shapeEx pads;
    for (int i = 0; i < n; ++i) {
        const geo_point c{0.05 * (i % 40), 0.05 * (i / 40)};
        if (!distinct) {
            pads.add_center_rect(c, 0.02, 0.012);
            continue;
        }
        const double r = 0.01 + 0.001 * i;
        const geo_point hexagon[] = {{c.x + r, c.y},           {c.x + r / 2, c.y + r * 0.8}, {c.x - r / 2, c.y + r * 0.8},
                                     {c.x - r, c.y},           {c.x - r / 2, c.y - r * 0.8}, {c.x + r / 2, c.y - r * 0.8}};
        pads.add_polygon(hexagon, 6);
    }
    return pads;
}

TEST(PadBatchPlan, SharesOfTheUniquePads) {
    struct row {
        int32_t unique, workers;
        std::vector<pad_batch_range> batches;
    };
    const row rows[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {10, 1, {{0, 10}}},
        {10, 0, {{0, 10}}},
        {13, 3, {{0, 6}, {6, 6}, {12, 1}}},
        {100, 8, {{0, 14}, {14, 14}, {28, 14}, {42, 14}, {56, 14}, {70, 14}, {84, 14}, {98, 2}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.unique << " pads, " << r.workers << " workers");
        EXPECT_EQ(plan_pad_batches(r.unique, r.workers), r.batches);
    }
}

TEST_F(StencilPads, IdenticalPadsAreOneUniquePadOnTheCallingThread) {
    const Tbase_shapeEx pads = rect_pads(1000, false);
    const pad_contour_build b = build_pad_contours(pads, lead_in, kerf, job);
    EXPECT_EQ(b.uniques.size(), 1u);
    EXPECT_FALSE(b.on_pool);
    ASSERT_EQ(b.batches.size(), 1u);
    EXPECT_EQ(b.batches[0].ran_on, std::this_thread::get_id());
    ASSERT_EQ(b.contours.size(), 1000u);
    // Each copy is the unique pad's path moved to its pad.
    for (size_t i = 0; i < b.contours.size(); i += 137) {
        const geo_rect box = pads.at(static_cast<int32_t>(i)).get_bounds();
        for (const cut_step& s : b.contours[i]) {
            EXPECT_GT(s.x, box.x1);
            EXPECT_LT(s.x, box.x2);
            EXPECT_GT(s.y, box.y1);
            EXPECT_LT(s.y, box.y2);
        }
    }
    EXPECT_TRUE(job.error_contours.empty());
}

TEST_F(StencilPads, DistinctPadsRunInBatchesOnTheWorkers) {
    struct row {
        int32_t workers;
        std::vector<int32_t> batch_sizes;
    };
    const row rows[] = {{4, {4, 4, 2}}, {1, {10}}};
    const Tbase_shapeEx pads = rect_pads(10, true);
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.workers << " workers");
        worker_thread_count = r.workers;
        const pad_contour_build b = build_pad_contours(pads, lead_in, kerf, job);
        EXPECT_EQ(b.uniques.size(), 10u);
        EXPECT_TRUE(b.on_pool);
        std::vector<int32_t> sizes;
        std::set<std::thread::id> threads;
        for (const pad_path_batch& batch : b.batches) {
            sizes.push_back(batch.count);
            threads.insert(batch.ran_on);
        }
        EXPECT_EQ(sizes, r.batch_sizes);
        EXPECT_EQ(threads.size(), r.batch_sizes.size()) << "one worker per batch";
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
        // What the workers computed is what one pad alone gives.
        for (size_t u = 0; u < b.uniques.size(); ++u) {
            std::vector<cut_path> alone, failures;
            ASSERT_TRUE(pad_cut_paths(pads.at(static_cast<int32_t>(u)), lead_in, alone, failures, kerf));
            ASSERT_EQ(b.contours[u].size(), alone.front().size());
        }
    }
}

TEST_F(StencilPads, ClearPadsAreNotCutAndFailuresAreListedOncePerUniquePad) {
    Tbase_shapeEx pads;
    pads.set_current_tag(-1);
    pads.add_center_rect({0.0, 0.0}, 0.02, 0.012);
    pads.set_current_tag(1);
    // Three copies of a sliver too thin for its lead-in, and one too small
    // for the kerf: four pads, two failures.
    for (int i = 0; i < 3; ++i) {
        const geo_point sliver[] = {{0.1 * i, 0.5}, {0.1 * i + 0.003, 0.5}, {0.1 * i, 0.503}};
        pads.add_polygon(sliver, 3);
    }
    pads.add_center_rect({0.5, 0.5}, 0.0008, 0.0008);
    const pad_contour_build b = build_pad_contours(pads, lead_in, kerf, job);
    EXPECT_EQ(b.placements.size(), 4u) << "the clear pad is not placed";
    EXPECT_EQ(b.uniques.size(), 2u);
    EXPECT_EQ(b.contours.size(), 3u) << "the slivers are still cut; the tiny pad leaves nothing";
    ASSERT_EQ(job.error_contours.size(), 2u);
    // The tiny pad's failure is its own outline.
    for (const cut_step& s : job.error_contours[1])
        EXPECT_NEAR(std::hypot(s.x - 0.5, s.y - 0.5), 0.0004 * std::sqrt(2.0), 1e-9);
}

// Feeds every pad of the list to the index in order and checks that each
// finds the unique pad a scan of all earlier uniques finds. Returns the
// number of uniques.
size_t expect_index_matches_scan(const Tbase_shapeEx& pads) {
    unique_pad_index index;
    std::vector<unique_pad_shape> uniques;
    std::vector<pad_placement> placements;
    std::vector<int32_t> reference_firsts;  // the shape index each unique came from
    for (int32_t i = 0; i < pads.size(); ++i) {
        int32_t want = -1;
        geo_point want_offset{};
        for (size_t u = 0; u < reference_firsts.size(); ++u) {
            const shape_value& first = pads.at(reference_firsts[u]);
            if (pads.at(i).type() == first.type() && pads.at(i).is_moved_copy_of(first, want_offset)) {
                want = static_cast<int32_t>(u);
                break;
            }
        }
        if (want < 0) reference_firsts.push_back(i);
        index.find_equal_unique_shape(pads, i, lead_in, uniques, placements);
        const int32_t expected = want < 0 ? static_cast<int32_t>(reference_firsts.size()) - 1 : want;
        EXPECT_EQ(placements.back().unique, expected) << "shape " << i;
        if (placements.back().unique != expected) break;
    }
    EXPECT_EQ(uniques.size(), reference_firsts.size());
    return uniques.size();
}

// The bucketed search finds the first equal unique pad a scan over all of
// them finds, on a random mix of shapes and near-equal sizes.
TEST_F(StencilPads, UniquePadSearchMatchesAPlainScan) {
    std::mt19937 random(134);
    std::uniform_int_distribution<int> kind(0, 3), size(0, 5), place(0, 999);
    std::uniform_real_distribution<double> jitter(-2e-5, 2e-5);
    Tbase_shapeEx pads;
    for (int i = 0; i < 3000; ++i) {
        const geo_point c{0.01 * place(random), 0.01 * place(random)};
        const double s = 0.01 + 0.0005 * size(random) + (i % 7 == 0 ? jitter(random) : 0.0);
        switch (kind(random)) {
        case 0: pads.add_center_rect(c, s, s / 2); break;
        case 1: pads.add_circle(c, s); break;
        case 2: pads.add_rect({c.x, c.y}, {c.x + s, c.y + s / 3}); break;
        default: {
            const geo_point tri[] = {c, {c.x + s, c.y}, {c.x, c.y + s}};
            pads.add_polygon(tri, 3);
        }
        }
    }
    EXPECT_LT(expect_index_matches_scan(pads), 200u);
}

// A damaged project can hold pads whose sizes are far past any board's (up
// to the largest double). Their size cells must neither overflow the cell
// key nor make alike pads miss each other.
TEST_F(StencilPads, PadsOfDamagedSizesAreMatchedAsAScanMatchesThem) {
    Tbase_shapeEx pads;
    for (const double s : {1e13, 1e16, 1e300, 1e300, 2e300, 1.7e308, 1e16, 1e13}) {
        pads.add_rect({0, 0}, {s, s / 2});
        pads.add_rect({-s, -s}, {0, 0});
        pads.add_center_rect({1, 1}, 0.02, 0.012);
    }
    EXPECT_EQ(expect_index_matches_scan(pads), 11u);
}

}  // namespace
