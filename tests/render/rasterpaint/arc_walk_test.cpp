#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "render/rasterpaint/arc_walk_p.h"

using namespace dova::raster;

// Large circles run only the steps near the rows drawn and near the bounds;
// they must hand over the same points on those rows as the full walk.
TEST(RasterArcWalk, LargeCirclesSkipOnlyStepsThatCannotShow) {
    std::mt19937 rng(8);
    std::uniform_int_distribution<int64_t> dia(2 * walk_every_step_below - 2, 400000);
    std::uniform_real_distribution<double> angle(-400, 400);
    const walk_options options[] = {{start_rule::first_match, false, true},
                                    {start_rule::deferred, false, false},
                                    {start_rule::first_match, true, false}};
    int shown = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int64_t d = dia(rng), r = (d + 1) / 2;
        // A window of 40 rows somewhere across the circle.
        const int64_t cy = std::uniform_int_distribution<int64_t>(-r - 30, r + 30)(rng);
        const row_window rows{cy, 0, 39};
        const double a = angle(rng), b = a + angle(rng);
        for (const auto& opt : options) {
            using visit = std::tuple<int, int64_t, int64_t>;
            std::vector<visit> full, fast;
            walk_plan p1, p2;
            if (!plan_walk(d, a, b, opt, p1)) continue;
            plan_walk(d, a, b, opt, p2);
            run_walk(p1, opt.rule, rows, [&](int k, int64_t dx, int64_t dy) {
                if (cy + dy >= 0 && cy + dy <= 39) full.emplace_back(k, dx, dy);
            }, INT64_MAX);
            run_walk(p2, opt.rule, rows, [&](int k, int64_t dx, int64_t dy) {
                if (cy + dy >= 0 && cy + dy <= 39) fast.emplace_back(k, dx, dy);
            });
 shown += !full.empty();
            ASSERT_EQ(full, fast) << "trial " << trial << " d " << d << " cy " << cy << " angles " << a << " " << b;
        }
    }
    EXPECT_GT(shown, 30) << "too few walks reached the rows to compare";
}
