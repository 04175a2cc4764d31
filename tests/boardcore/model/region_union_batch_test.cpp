// The layer merge hands regions whose one contour gives polycalc one object
// to a shared list instead of a union of their own. Their unions must be
// exactly what the one-region union gives: every shape, tag and kind, for
// every item kind, with and without polarity resolution, in both read modes,
// serially and on the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"
#include "output/calc_switches.h"
#include "output/region_merge.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t round_aperture = 10;
constexpr int32_t rect_aperture = 11;
constexpr int32_t two_part_aperture = 12;  // a circle and a bar: two objects per flash
constexpr int32_t bar_aperture = 13;       // one stroked primitive

void fill_table(gbr_dcode_table& table) {
    table.start(round_aperture, "C");
    table.add_circle(1, 0, 0, 0.06);
    table.commit();
    table.start(rect_aperture, "R");
    table.add_rect(1, 0, 0, 0.06, 0.04);
    table.commit();
    table.start(two_part_aperture, "M");
    table.add_circle(1, 0, 0, 0.05);
    table.add_rect(1, 0.05, 0, 0.08, 0.02);
    table.commit();
    table.start(bar_aperture, "T");
    table.add_track(1, 0.02, -0.04, 0, 0.04, 0);
    table.commit();
}

// Every kind of item at random, a few per square inch, so that most stand
// alone and some overlap; clear_share of them clear.
void fill_items(gbr_layer& layer, int32_t count, double clear_share, uint32_t seed) {
    const double side = std::sqrt(count / 4.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, side), step(-0.15, 0.15), unit(0.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 7);
    gbr_sublayer& s = layer.first_sublayer();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t p = unit(rng) < clear_share ? polarity_clear : polarity_dark;
        const geo_point c{pos(rng), pos(rng)};
        const geo_point d{c.x + step(rng), c.y + step(rng)};
        switch (kind(rng)) {
        case 0: s.add_flash(round_aperture, p, c.x, c.y, 0.0); break;
        case 1: s.add_flash(rect_aperture, p, c.x, c.y, unit(rng) < 0.5 ? 0.0 : 30.0); break;
        case 2: s.add_flash(two_part_aperture, p, c.x, c.y, 0.0); break;
        case 3: s.add_flash(bar_aperture, p, c.x, c.y, 45.0); break;
        case 4: s.add_line(round_aperture, p, c, d); break;
        case 5: s.add_arc(round_aperture, p, c, 0.2, 10.0, 190.0); break;
        case 6: {
            const geo_point tri[] = {c, {c.x + 0.1, c.y}, d};
            s.add_polygon(p, tri, 3);
            break;
        }
        default: {
            const geo_point pts[] = {c, d, {d.x + 0.1, d.y}};
            s.add_polyline(round_aperture, p, pts, 3);
            break;
        }
        }
    }
}

bool same_union(const Tbase_shapeEx& a, const Tbase_shapeEx& b) {
    if (!a.equals(b) || a.tags() != b.tags()) return false;
    for (int32_t i = 0; i < a.size(); ++i)
        if (a.at(i).type() != b.at(i).type()) return false;
    return true;
}

struct batch_case {
    const char* name;
    double clear_share;
    bool read_as_regions;
    int32_t workers;
    int32_t items;
};

TEST(RegionUnionBatch, SingleObjectRegionsUniteAsTheyWouldAlone) {
    ASSERT_EQ(bind_polycalc(), 0);
    const int32_t saved_workers = worker_thread_count.load();
    const bool saved_read = calc_read_as_regions.load();
    worker_pool four(4, 4);
    const batch_case cases[] = {
        {"dark items, serial", 0.0, false, 1, 1500},
        {"dark items, pool", 0.0, false, 4, 1500},
        {"dark items read as regions", 0.0, true, 1, 1500},
        {"clear items resolved, serial", 0.1, false, 1, 1500},
        {"clear items resolved, pool, read as regions", 0.1, true, 4, 1500},
        // More lone regions than a serial merge takes: they are united on
        // the pool before any other union.
        {"many lone regions, serial", 0.1, false, 1, 3000},
        {"many lone regions, pool", 0.1, false, 4, 3000},
        {"many lone regions, pool, read as regions", 0.1, true, 4, 3000},
    };
    for (const batch_case& row : cases) {
        SCOPED_TRACE(row.name);
        calc_read_as_regions = row.read_as_regions;
        gbr_dcode_table table;
        fill_table(table);
        gbr_layer layer("B", &table);
        fill_items(layer, row.items, row.clear_share, 5);

        std::vector<outline_region*> unused;
        ASSERT_TRUE(layer.get_regions(unused));
        region_list alone = layer.forget_regions();
        ASSERT_TRUE(layer.get_regions(unused));
        region_list merged = layer.forget_regions();
        ASSERT_EQ(alone.size(), merged.size());

        size_t single = 0;
        for (const auto& r : alone) {
            if (r->contours.size() == 1) ++single;
            ASSERT_TRUE(merge_outline_region(*r));
        }
        // Both paths are exercised: lone items and overlapping groups.
        EXPECT_GT(single, alone.size() / 2);
        EXPECT_LT(single, alone.size());
        if (row.items > 1500) {
            EXPECT_GT(single, static_cast<size_t>(merge_serial_up_to_shapes));
        }

        worker_thread_count = row.workers;
        ASSERT_TRUE(regions_merge_outlines(merged, [&]() -> worker_pool& { return four; }));
        for (size_t k = 0; k < alone.size(); ++k) {
            EXPECT_TRUE(same_union(alone[k]->union_outline, merged[k]->union_outline))
                << "region " << k << " of " << alone[k]->contours.size() << " contours";
            EXPECT_EQ(alone[k]->contours.tags(), merged[k]->contours.tags()) << "region " << k;
        }
    }
    calc_read_as_regions = saved_read;
    worker_thread_count = saved_workers;
}

}  // namespace
