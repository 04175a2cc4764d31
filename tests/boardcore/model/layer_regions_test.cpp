// A layer's merged outline, its regions and their unions, through the built
// polycalc: ids and copies, region order and touching shapes, rebuilding,
// the serial and pooled merge paths, and a seeded comparison of the region
// unions with a raster of the items painted in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"

using namespace dova::boardcore;

namespace {

struct polycalc_bound : ::testing::Test {
    void SetUp() override { ASSERT_EQ(bind_polycalc(), 0); }
};

struct box {
    double x1, y1, x2, y2;
};

void add_box(gbr_layer& layer, uint8_t polarity, box b) {
    // The corners run counter-clockwise from (x1, y1), so x1 and y1 are meant to be the smaller
    // values.
    const geo_point p[] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
    layer.first_sublayer().add_polygon(polarity, p, 4);
}

// Outer contours add, holes (negative ids) take away.
double signed_area(const Tbase_shapeEx& outline) {
    double sum = 0.0;
    for (int32_t i = 0; i < outline.size(); ++i) {
        // The magnitude is taken first and the sign comes from the id alone, so the direction in
        // which a contour runs has no influence.
        const double a = std::fabs(outline.at(i).get_area());
        sum += outline.tags()[static_cast<size_t>(i)] < 0 ? -a : a;
    }
    return sum;
}

double union_area(const region_list& regions) {
    double sum = 0.0;
    for (const auto& r : regions) sum += signed_area(r->union_outline);
    return sum;
}

// n regions, each a chain of `shapes` overlapping unit squares, well apart.
region_list chain_regions(const std::vector<int32_t>& shapes) {
    // Regions are built by hand, without a layer, so that the number of shapes in each is known
    // exactly. Row k lies at y = 10k, which leaves a gap of 9 between chains.
    region_list regions;
    for (size_t k = 0; k < shapes.size(); ++k) {
        auto r = std::make_unique<outline_region>();
        const double y = 10.0 * static_cast<double>(k);
        for (int32_t i = 0; i < shapes[k]; ++i) {
            // A step of half a square makes each one overlap the next. A chain of n covers 0.5 *
            // (n - 1) + 1, so 50 squares unite to an area of 25.5.
            const double x = 0.5 * i;
            r->contours.set_current_tag(i + 1);
            r->contours.add_rect({x, y}, {x + 1.0, y + 1.0});
        }
        regions.push_back(std::move(r));
    }
    return regions;
}

// The progress callback is a plain function with no context argument, so what it sees is kept in a
// global; a test has to clear it before use.
std::vector<int32_t> progress_seen;
int32_t record_progress(int32_t percent) {
    progress_seen.push_back(percent);
    return 1;  // go on
}

// Renumbering gives ids 1..n, one per shape, and leaves the shapes where
// they were: the same payloads, lent entries still lent, and the current tag
// at the last id, as a list built anew would have it.
TEST(RenumberIds, NumbersEveryShapeInPlace) {
    struct row {
        const char* name;
        std::vector<int32_t> ids;  // one shape each
        int32_t lent_at;           // -1: none lent
    };
    const row rows[] = {
        {"ids of the merged outline, a hole among them", {7, -3, 12}, -1},
        {"one lone shape", {9}, -1},
        {"a lent entry between owned ones", {4, 4, 5}, 1},
    };
    // The lender stands outside the loop because a list with a lent entry refers to its shape and
    // must not outlive it.
    Tbase_shapeEx lender;
    lender.add_circle({5, 5}, 1);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Tbase_shapeEx list;
        for (size_t i = 0; i < r.ids.size(); ++i) {
            list.set_current_tag(r.ids[i]);
            if (static_cast<int32_t>(i) == r.lent_at)
                list.add_lent(lender.at(0));
            else
                list.add_rect({static_cast<double>(i), 0}, {i + 0.5, 1});
        }
        std::vector<const void*> before;
        // Payload addresses identify the shapes: equal addresses after renumbering mean that they
        // were neither copied nor reallocated.
        for (int32_t i = 0; i < list.size(); ++i) before.push_back(list.at(i).payload());

        renumber_ids(list);
        // The expected ids follow position alone. {7, -3, 12} becomes {1, 2, 3}, so a hole loses
        // its negative sign, and {4, 4, 5} becomes {1, 2, 3}, so a shared id is split up.
        std::vector<int32_t> want(r.ids.size());
        for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<int32_t>(i + 1);
        EXPECT_EQ(list.tags(), want);
        EXPECT_EQ(list.current_tag(), list.size());
        for (int32_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list.at(i).payload(), before[static_cast<size_t>(i)]) << "shape " << i;
            EXPECT_EQ(list.is_lent(i), i == r.lent_at) << "shape " << i;
        }
    }
}

TEST_F(polycalc_bound, MergedOutlineHasRenumberedIdsAndIsHandedOutAsCopies) {
    gbr_layer layer("L", nullptr);
    add_box(layer, polarity_dark, {0, 0, 4, 4});
    add_box(layer, polarity_clear, {1, 1, 3, 3});
    Tbase_shapeEx out;
    ASSERT_TRUE(layer.get_merged_outline(out));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.tags(), (std::vector<int32_t>{1, 2}));
    // Both ids are positive by now, so the 4 taken off for the hole cannot come from the sign of
    // an id. That is why signed_area, which reads ids, is not used on this outline.
    EXPECT_NEAR(out.get_total_area(), 16.0 - 4.0, 1e-6);
    ASSERT_EQ(layer.merged_outline.size(), 2);
    // Different payloads mean that the caller owns its shapes and can change them without touching
    // the layer's cache.
    for (int32_t i = 0; i < 2; ++i) EXPECT_NE(out.at(i).payload(), layer.merged_outline.at(i).payload());
    EXPECT_EQ(layer.item_count(), 2);

    // The regions' union takes the hole back out of the pieces.
    Tbase_shapeEx unions;
    ASSERT_TRUE(layer.collect_region_outlines(unions));
    EXPECT_NEAR(signed_area(unions), 12.0, 1e-6);
}

TEST_F(polycalc_bound, RegionsLargestFirstAndRebuiltOnTheSecondCall) {
    gbr_layer layer("L", nullptr);
    // The smaller box is added first, so finding the area of 4 at the front shows that the order
    // comes from size and not from drawing.
    add_box(layer, polarity_dark, {10, 0, 11, 1});
    add_box(layer, polarity_dark, {0, 0, 2, 2});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<outline_region*> got;
        ASSERT_TRUE(layer.get_regions(got));
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0]->contours.get_total_area(), 4.0, 1e-9);
        EXPECT_NEAR(got[1]->contours.get_total_area(), 1.0, 1e-9);
        // Fetching regions separates the shapes but does not unite them; the unions are filled in
        // by a later merge.
        EXPECT_EQ(got[0]->union_outline.size(), 0);
        EXPECT_EQ(layer.merged_outline.size(), 0);  // the split took its shapes
    }
    // Ownership of the regions passes to the caller, and the layer is left without them.
    const region_list taken = layer.forget_regions();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(layer.regions.empty());
}

TEST_F(polycalc_bound, ShapesSharingAnEdgeAreOneSeparatedRegion) {
    gbr_layer layer("L", nullptr);
    add_box(layer, polarity_dark, {0, 0, 1, 1});
    // The boxes touch along x = 1 without overlapping, while the third starts at x = 5.
    add_box(layer, polarity_dark, {1, 0, 2, 1});
    add_box(layer, polarity_dark, {5, 0, 6, 1});
    ASSERT_TRUE(layer.build_separated_regions());
    ASSERT_EQ(layer.regions.size(), 2u);
    EXPECT_EQ(layer.regions[0]->contours.size(), 2);
    // Regions stand until the next build.
    outline_region* first = layer.regions[0].get();
    // Unlike get_regions, which rebuilds, this call keeps regions that already exist; the
    // unchanged pointer shows it.
    ASSERT_TRUE(layer.build_separated_regions());
    EXPECT_EQ(layer.regions[0].get(), first);
}

// A closed line goes to polycalc as several segments under one tag; the
// separation numbers it once, so the shapes after it keep their regions.
TEST_F(polycalc_bound, StrokesOfSeveralSegmentsLeaveNoShapeOut) {
    gbr_dcode_table table;
    gbr_layer lines("lines", &table);
    // The polylines refer to aperture 10, so a round pen 0.01 wide is committed to the table
    // before they are added.
    table.start(10, "C");
    table.add_circle(1, 0, 0, 0.01);
    table.commit();
    // Five points with the last equal to the first make four segments. The inner ring lies inside
    // the outer one but a full inch from its lines, and strokes do not fill the space between, so
    // the two stay apart.
    const geo_point outer[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    const geo_point inner[] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
    lines.first_sublayer().add_polyline(10, polarity_dark, outer, 5);
    lines.first_sublayer().add_polyline(10, polarity_dark, inner, 5);
    add_box(lines, polarity_dark, {6, 0, 7, 1});
    std::vector<Tbase_shapeEx> each;
    ASSERT_TRUE(lines.collect_region_outlines_each(each));
    EXPECT_EQ(each.size(), 3u) << "two rings apart and a box: three regions";
}

TEST_F(polycalc_bound, CollectionsAreCopiesAndEmptyForAnEmptyLayer) {
    // Polygons use no aperture, so a layer made of them works with a null table.
    gbr_layer empty("E", nullptr);
    std::vector<Tbase_shapeEx> each;
    ASSERT_TRUE(empty.collect_region_outlines_each(each));
    EXPECT_TRUE(each.empty());

    gbr_layer layer("L", nullptr);
    add_box(layer, polarity_dark, {0, 0, 1, 1});
    add_box(layer, polarity_dark, {0.5, 0.5, 1.5, 1.5});  // one region, one contour
    // This box less the clear one leaves 16 - 4 = 12, which puts its region ahead of the first
    // pair, whose union is 1 + 1 - 0.25 = 1.75.
    add_box(layer, polarity_dark, {5, 0, 9, 4});
    add_box(layer, polarity_clear, {6, 1, 8, 3});  // a ring: outer contour and hole
    ASSERT_TRUE(layer.collect_region_outlines_each(each));
    ASSERT_EQ(each.size(), 2u);
    EXPECT_NE(each[0].at(0).payload(), layer.regions[0]->union_outline.at(0).payload());
    EXPECT_NEAR(signed_area(each[0]), 12.0, 1e-6);

    Tbase_shapeEx single, several;
    // Regions are sorted by the contours in their union: the pair becomes one contour and goes to
    // the first list, while the ring brings its outer contour and its hole to the second.
    ASSERT_TRUE(layer.collect_region_outlines_split(single, several));
    EXPECT_EQ(single.size(), 1);
    EXPECT_NEAR(single.get_total_area(), 1.75, 1e-6);
    EXPECT_EQ(several.size(), 2);

    // The scratch outline is shared, so it is filled here to show that the reset hands back that
    // same object emptied, along with clearing the layer's caches.
    scratch_outline().add_circle({0, 0}, 1);
    Tbase_shapeEx& fresh = layer.reset_outline_caches();
    EXPECT_EQ(&fresh, &scratch_outline());
    EXPECT_EQ(fresh.size(), 0);
    EXPECT_TRUE(layer.regions.empty());
    EXPECT_EQ(layer.merged_outline.size(), 0);
}

TEST_F(polycalc_bound, SmallTotalsMergeSeriallyWithProgress) {
    // Ten chains of 50 make 500 shapes, few enough for the merge to finish without asking for a
    // pool.
    region_list regions = chain_regions(std::vector<int32_t>(10, 50));
    progress_seen.clear();
    host_progress_callback = record_progress;
    // The pool is passed as a function so that threads start only on demand. Being called at all
    // is the failure here; the return merely satisfies the signature.
    const bool done = regions_merge_outlines(regions, []() -> worker_pool& {
        ADD_FAILURE() << "pool started for 500 shapes";
        return start_worker_pool();
    });
    // The callback is global, so it is removed before an assertion can leave the test.
    host_progress_callback = nullptr;
    ASSERT_TRUE(done);
    // The ten regions are equal in size, and each finished one adds 10 percent.
    EXPECT_EQ(progress_seen, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    for (const auto& r : regions) {
        ASSERT_EQ(r->union_outline.size(), 1);
        EXPECT_NEAR(signed_area(r->union_outline), 0.5 * 49 + 1.0, 1e-6);
    }
}

TEST_F(polycalc_bound, PoolPathMergesLargeRegionsFirstThenSlices) {
    // 900 shapes alone before the pool; then 4 x 600 in slices on 4 slots.
    region_list regions = chain_regions({600, 900, 600, 600, 600});
    // The pool is made up front, and the function below hands it out and notes the moment at which
    // the merge asks for it.
    worker_pool pool(4, 4);
    bool started = false;
    ASSERT_TRUE(regions_merge_outlines(regions, [&]() -> worker_pool& {
        started = true;
        // At that moment the 900-shape chain, second in the list, must already be united and the
        // first 600-shape chain must not. Large regions are thus finished before the rest is
        // shared out.
        EXPECT_EQ(regions[1]->union_outline.size(), 1);
        EXPECT_EQ(regions[0]->union_outline.size(), 0);
        return pool;
    }));
    EXPECT_TRUE(started);
    for (size_t k = 0; k < regions.size(); ++k) {
        const double shapes = k == 1 ? 900 : 600;
        // The chain formula gives 0.5 * 899 + 1 = 450.5 for the large region and 0.5 * 599 + 1 =
        // 300.5 for the others.
        EXPECT_NEAR(signed_area(regions[k]->union_outline), 0.5 * (shapes - 1) + 1.0, 1e-6) << k;
    }
}

// Random pads (rectangles, some turned 45 degrees) and round-pen traces,
// dark and clear, in a 20 x 20 field.
struct random_layer {
    struct item {
        bool dark;
        bool trace;
        std::vector<geo_point> corners;  // pads: convex, counter-clockwise
        geo_point a, b;                  // traces
    };
    static constexpr double pen = 0.08;
    static constexpr double field = 20.0;
    std::vector<item> items;

    random_layer(uint32_t seed, int32_t count) {
        std::mt19937 rng(seed);
        // Centres keep 0.5 from the border. The furthest reach is a trace with an offset of 0.45
        // plus half the pen, 0.04, so all ink stays inside the field and the raster cuts none off.
        std::uniform_real_distribution<double> pos(0.5, field - 0.5), size(0.05, 0.45), unit(0.0, 1.0);
        for (int32_t i = 0; i < count; ++i) {
            item it;
            // The calls to the generator form one sequence, so adding, removing or moving a draw
            // gives different layers for the same seed.
            it.dark = unit(rng) < 0.8;
            const geo_point c{pos(rng), pos(rng)};
            const double w = size(rng), h = size(rng);
            // About 30 percent are traces. A quarter of the remaining 70 are turned squares, 17.5
            // percent of the whole, which leaves 52.5 percent upright rectangles.
            it.trace = unit(rng) < 0.3;
            if (it.trace) {
                it.a = {c.x - w, c.y - h};
                it.b = {c.x + w, c.y + h * (unit(rng) < 0.5 ? 1 : -1)};
            } else if (unit(rng) < 0.25) {
                // Here w is the distance from the centre to a corner. The order bottom, right,
                // top, left is counter-clockwise, as covers needs.
                it.corners = {{c.x, c.y - w}, {c.x + w, c.y}, {c.x, c.y + w}, {c.x - w, c.y}};
            } else {
                it.corners = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2},
                              {c.x - w / 2, c.y + h / 2}};
            }
            items.push_back(std::move(it));
        }
    }

    void fill(gbr_layer& layer) const {
        // Traces name aperture 10, so the layer's table must already hold a round one of diameter
        // pen under that number.
        gbr_sublayer& s = layer.first_sublayer();
        for (const item& it : items) {
            const uint8_t p = it.dark ? polarity_dark : polarity_clear;
            if (it.trace)
                s.add_line(10, p, it.a, it.b);
            else
                s.add_polygon(p, it.corners.data(), static_cast<int32_t>(it.corners.size()));
        }
    }

    static bool covers(const item& it, geo_point q) {
        if (it.trace) {
            const double dx = it.b.x - it.a.x, dy = it.b.y - it.a.y;
            // t is the nearest point along the trace, clamped to its ends so that the caps come
            // out round. The division cannot be by zero: w is at least 0.05, which makes dx at
            // least 0.1.
            const double t = std::clamp(((q.x - it.a.x) * dx + (q.y - it.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            const double ex = it.a.x + t * dx - q.x, ey = it.a.y + t * dy - q.y;
            // Squared distances are compared, so pen * pen / 4 is the square of the pen's radius:
            // 0.04 * 0.04 = 0.0016.
            return ex * ex + ey * ey <= pen * pen / 4;
        }
        const size_t n = it.corners.size();
        for (size_t i = 0; i < n; ++i) {
            const geo_point u = it.corners[i], v = it.corners[(i + 1) % n];
            // The cross product is negative when the point lies to the right of an edge. With
            // counter-clockwise corners that means outside, and one such edge decides it; points
            // on an edge count as covered.
            if ((v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x) < 0) return false;
        }
        return true;
    }

    // The items painted in order on cells of `cell` inches, clear ones erasing.
    double raster_area(double cell) const {
        // With 0.005 inch cells the field is 4000 cells wide, which makes 16 million one-byte
        // entries.
        const auto n = static_cast<size_t>(field / cell);
        std::vector<uint8_t> grid(n * n, 0);
        for (const item& it : items) {
            double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
            const auto grow = [&](geo_point p, double r) {
                x1 = std::min(x1, p.x - r), y1 = std::min(y1, p.y - r);
                x2 = std::max(x2, p.x + r), y2 = std::max(y2, p.y + r);
            };
            if (it.trace) {
                // Growing by the full pen width instead of its radius leaves a margin; the box
                // merely limits which cells are tested, and covers decides.
                grow(it.a, pen), grow(it.b, pen);
            } else {
                for (geo_point p : it.corners) grow(p, 0);
            }
            // Negative values are raised to 0 before the cast, since converting them to an
            // unsigned type is undefined. The upper limit is exclusive, one cell generous and
            // capped at the grid size.
            const auto lo = [&](double v) { return static_cast<size_t>(std::max(0.0, std::floor(v / cell))); };
            const auto hi = [&](double v) { return std::min(n, static_cast<size_t>(std::ceil(v / cell)) + 1); };
            // A cell is tested at its centre and simply overwritten, so the last item covering it
            // decides whether it is inked, just as when painting in order.
            for (size_t j = lo(y1); j < hi(y2); ++j)
                for (size_t i = lo(x1); i < hi(x2); ++i)
                    if (covers(it, {(static_cast<double>(i) + 0.5) * cell, (static_cast<double>(j) + 0.5) * cell}))
                        grid[j * n + i] = it.dark ? 1 : 0;
        }
        return static_cast<double>(std::count(grid.begin(), grid.end(), 1)) * cell * cell;
    }
};

TEST_F(polycalc_bound, SeededLayersUnionToTheirRasterOnOneAndFourWorkers) {
    // The worker count is a global that the loop changes, so its value is kept to be put back at
    // the end.
    const int32_t saved_workers = worker_thread_count.load();
    worker_pool four(4, 4);
    for (const auto& [seed, count] : std::vector<std::pair<uint32_t, int32_t>>{{1, 200}, {2, 1500}, {3, 3000}}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << count << " items");
        gbr_dcode_table table;
        table.start(10, "C");
        table.add_circle(1, 0, 0, random_layer::pen);
        table.commit();
        gbr_layer layer("R", &table);
        const random_layer items(seed, count);
        items.fill(layer);

        // The regions are built twice because a merge writes its unions into the regions it is
        // given. Each run needs a set of its own, made from the same items.
        std::vector<outline_region*> unused;
        ASSERT_TRUE(layer.get_regions(unused));
        region_list one = layer.forget_regions();
        ASSERT_TRUE(layer.get_regions(unused));
        region_list many = layer.forget_regions();
        ASSERT_EQ(one.size(), many.size());

        // Both runs are offered the same four-slot pool, so the worker count is the one setting
        // that differs between them.
        worker_thread_count = 1;
        ASSERT_TRUE(regions_merge_outlines(one, [&]() -> worker_pool& { return four; }));
        worker_thread_count = 4;
        ASSERT_TRUE(regions_merge_outlines(many, [&]() -> worker_pool& { return four; }));
        // The unions must be equal region by region, not just in total area: the number of workers
        // may influence neither the order of the regions nor their shapes.
        for (size_t k = 0; k < one.size(); ++k)
            EXPECT_TRUE(one[k]->union_outline.equals(many[k]->union_outline)) << "region " << k;

        const double raster = items.raster_area(0.005);
        // Half a percent is allowed because the raster counts whole cells along slanted and round
        // edges, where the union follows the outline.
        EXPECT_NEAR(union_area(many), raster, 0.005 * raster);
    }
    worker_thread_count = saved_workers;
}

}  // namespace
