// Region merging through the built polycalc: a reader's pieces become the
// dark polygons of their resolved polarity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

namespace {

// The area of an arc polygon with its arcs cut into many short chords:
// the kernel's measure flattens coarsely, too coarsely for 1e-6.
double fine_area(const shape_value& shape) {
    std::vector<geo_point> path;
    if (const auto* p = shape.payload_as<shape_polygon>()) path.assign(p->points, p->points + p->count);
    if (const auto* p = shape.payload_as<shape_arc_polygon>()) {
        for (int32_t i = 0; i < p->count; ++i) {
            const arc_vertex& v = p->vertices[i];
            if (v.diameter < 1e-10) {
                path.push_back({v.x, v.y});
                continue;
            }
            constexpr int steps = 20000;
            for (int k = 0; k <= steps; ++k) {
                const double a = (v.start_angle + (v.end_angle - v.start_angle) * k / steps) * M_PI / 180;
                path.push_back({v.x + v.diameter / 2 * std::cos(a), v.y + v.diameter / 2 * std::sin(a)});
            }
        }
    }
    double twice = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const geo_point a = path[i], b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST(GbrSublayerRegion, ClearRoundIsCutOutOfTheDarkSquare) {
    ASSERT_EQ(bind_polycalc(), 0);
    gbr_dcode_table table;
    table.start(10, "C");
    table.add_circle(1, 0, 0, 0.4);
    table.commit();
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 5, 5, 0);  // before the region: stays
    s.open_region();
    EXPECT_EQ(s.region_start, 1);
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.add_polygon(polarity_dark, square, 4);
    s.add_flash(10, polarity_clear, 0.5, 0.5, 0);
    gbr_item* square_item = s.items[1].get();
    s.selected.push_back(square_item);
    s.merge_region_items();

    EXPECT_EQ(s.region_start, -1);
    EXPECT_TRUE(s.selected.empty()) << "merged pieces leave the selection";
    ASSERT_GE(s.items.size(), 2u);
    EXPECT_EQ(s.items[0]->kind(), item_kind_flash);
    double area = 0;
    for (size_t i = 1; i < s.items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* t = dynamic_cast<const gbr_item_trace*>(s.items[i].get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->polarity, polarity_dark) << "hole-free pieces, no clear item";
        EXPECT_EQ(t->tag, 0);
        EXPECT_EQ(t->dcode, nullptr);
        EXPECT_NE(t->bounds.x1, geo_rect_empty.x1);
        area += fine_area(t->shape);
    }
    const double want = 1 - 0.04 * M_PI;
    EXPECT_NEAR(area, want, want * 1e-6);

    // A close without a new open does nothing.
    const size_t n = s.items.size();
    s.merge_region_items();
    EXPECT_EQ(s.items.size(), n);
}

TEST(GbrSublayerRegion, DegeneratePiecesStay) {
    ASSERT_EQ(bind_polycalc(), 0);
    gbr_sublayer s("l", nullptr);
    s.open_region();
    // Pieces without geometry give polycalc nothing (any shape, even of
    // size 0, gives an object once grown by the insert).
    s.add_flash(77, polarity_dark, 0, 0, 0);  // no aperture
    text_record r;
    r.height = 0.1;
    r.text = "T";
    s.add_text(r);
    s.merge_region_items();
    EXPECT_EQ(s.region_start, -1);
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0]->kind(), item_kind_flash);
    EXPECT_EQ(s.items[1]->kind(), item_kind_text);
}

}  // namespace
